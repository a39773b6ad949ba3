#!/usr/bin/env bash
# The Debian packages a fresh machine lacks, installed with apt-get.
#
# Sourced by the scripts that need them:
#   install_packages NAME...          the named packages
#   install_package_list LIST         those of scripts/packages/LIST.txt
# Either installs what is not installed yet, as root or through sudo when it
# needs no password, and says which. Where it cannot (no root, no such sudo),
# it names what is missing with the exact apt-get command and returns 1.
# TAVSD_SKIP_PACKAGES=1 skips the step (for machines whose packages are
# managed otherwise); TAVSD_PACKAGES_DRY_RUN=1 only says what it would do.
#
# Run on its own, it does the same for lists named on the command line:
#   scripts/install_packages.sh [--dry-run] test|demo...

# Prints the names of scripts/packages/LIST.txt, one a line.
package_list() {
  local file
  file="$(dirname "${BASH_SOURCE[0]}")/packages/$1.txt"
  if [[ ! -f $file ]]; then
    echo "install_packages: no package list $file" >&2
    return 1
  fi
  sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$file"
}

install_packages() {
  if [[ ${TAVSD_SKIP_PACKAGES:-0} != 0 ]]; then
    return 0
  fi
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "install_packages: not a Debian system; make sure these are installed: $*" >&2
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  if [[ ${TAVSD_PACKAGES_DRY_RUN:-0} != 0 ]]; then
    echo "would install: ${missing[*]}"
    echo "  apt-get update && apt-get install -y ${missing[*]}"
    return 0
  fi
  local sudo_prefix=()
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1 || ! sudo -n true 2>/dev/null; then
      echo "missing Debian packages: ${missing[*]}" >&2
      if command -v sudo >/dev/null 2>&1; then
        echo "install them, then run this again:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
      else
        # No sudo on this machine: the command is for a root shell.
        echo "install them as root (this machine has no sudo), then run this again:" >&2
        echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
      fi
      echo "(or set TAVSD_SKIP_PACKAGES=1 if you provide them another way)" >&2
      return 1
    fi
    sudo_prefix=(sudo -n)
  fi
  echo "installing: ${missing[*]}"
  "${sudo_prefix[@]}" apt-get update -qq
  # Without a pty dpkg prints no progress meter into logs and terminals.
  DEBIAN_FRONTEND=noninteractive "${sudo_prefix[@]}" apt-get install -y -qq -o Dpkg::Use-Pty=0 "${missing[@]}"
}

# The locale tests compare against a decimal-comma locale; without it they
# are skipped. Made when it can be (as root or through sudo), like a package.
install_test_locale() {
  [[ ${TAVSD_SKIP_PACKAGES:-0} == 0 ]] || return 0
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  command -v localedef >/dev/null 2>&1 || return 0
  if [[ ${TAVSD_PACKAGES_DRY_RUN:-0} != 0 ]]; then
    echo "would make the locale de_DE.UTF-8: localedef -i de_DE -f UTF-8 de_DE.UTF-8"
  elif [[ $(id -u) -eq 0 ]]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo -n localedef -i de_DE -f UTF-8 de_DE.UTF-8
  else
    echo "note: no de_DE.UTF-8 locale, so the locale tests are skipped" \
         "(sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 makes it)" >&2
  fi
}

install_package_list() {
  local names
  names=$(package_list "$1") || return 1
  # shellcheck disable=SC2086  # one name a line, no spaces in names
  install_packages $names
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -euo pipefail
  if [[ ${1:-} == --dry-run ]]; then
    export TAVSD_PACKAGES_DRY_RUN=1
    shift
  fi
  if (($# == 0)); then
    echo "usage: scripts/install_packages.sh [--dry-run] LIST... (lists: scripts/packages/*.txt)" >&2
    exit 2
  fi
  for list in "$@"; do
    install_package_list "$list"
  done
fi
