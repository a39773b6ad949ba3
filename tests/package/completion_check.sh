#!/usr/bin/env bash
# completion_check.sh COMPLETION-FILE: prints what the sdtool completion
# offers for a few command lines, one line each.
source "$1"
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
