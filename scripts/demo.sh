#!/usr/bin/env bash
# Builds everything, then shows tavsd at work through sdtool and the example
# provider module: the providers found, the namespaces of a fresh context, an
# id lookup and a few conversions. TAVSD_BUILD_DIR picks the build folder
# (default: build, the one scripts/test.sh uses).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TAVSD_BUILD_DIR:-build}

missing=()
for command in cmake ninja c++ cc; do
  command -v "$command" >/dev/null 2>&1 || missing+=("$command")
done
if [[ ! -e /usr/include/gtest/gtest.h ]]; then missing+=(googletest); fi
if [[ ! -e /usr/include/expat.h ]]; then missing+=(expat); fi
if ((${#missing[@]})); then
  echo "demo: missing ${missing[*]}; on Debian or Ubuntu:" >&2
  echo "  sudo apt-get install cmake ninja-build g++ libgtest-dev libbenchmark-dev libexpat1-dev pkgconf" >&2
  exit 2
fi

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"$(nproc)"

sdtool=$build/bin/sdtool
palette=http://example.org/ns/palette
# The demo shows the default set-up: the example provider in the folder
# beside libtavhost.so.
unset TAVSD_INSTALL_DIR TAVSD_PROVIDER_PATTERN

show() {
  printf '\n$ sdtool'
  for arg in "$@"; do
    if [[ $arg =~ ^[A-Za-z0-9_./:=@+,-]+$ ]]; then printf ' %s' "$arg"; else printf " '%s'" "$arg"; fi
  done
  printf '\n'
  "$sdtool" "$@" || true
}

show providers
show namespaces
show id "$palette" swatch colour
show parse dateTime 2004-04-12T10:00:00-05:00
show parse duration P1Y2M3DT4H5M6.5S
show parse "{$palette}swatch@colour" '#B7410E'
show parse int 12x
show format date year=2004 month=4 day=12 tz=Z
show check examples/palette-sample.xml
printf '\nsdtool --help lists every command; scripts/test.sh runs every test.\n'
