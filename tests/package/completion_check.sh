#!/usr/bin/env bash
# completion_check.sh COMPLETION-FILE: prints what the sdtool completion
# offers for a few command lines, one line each. The file cases run in a
# folder of their own: a document, a text file and a subfolder.
source "$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir docs
touch docs/inside.xml palette.xml archive.xml.gz lines.txt schema.xsd
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _sdtool
  echo "$*: ${COMPREPLY[*]}"
}
complete_line sdtool pa
complete_line sdtool --json parse dateT
complete_line sdtool parse --b
complete_line sdtool help na
complete_line sdtool --capacity 16 format unsignedS
complete_line sdtool parse int 1
complete_line sdtool help c
complete_line sdtool help he
complete_line sdtool check --va
complete_line sdtool parse --va
complete_line sdtool check ''
complete_line sdtool --json check palette.xml d
complete_line sdtool check -
complete_line sdtool parse --batch l
complete_line sdtool parse --batch -
complete_line sdtool parse --batch lines.txt ''
complete_line sdtool parse --batch - ''
complete_line sdtool check --no
complete_line sdtool check --max-depth 5 p
complete_line sdtool check --max-tag-bytes ''
complete_line sdtool sc
complete_line sdtool check --schema ''
complete_line sdtool check --schema schema.xsd --st
complete_line sdtool check --schema schema.xsd ''
