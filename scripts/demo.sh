#!/usr/bin/env bash
# Builds what the tour needs (the library, sdtool, the example provider and
# the XSD provider; no tests), then shows tavsd at work through sdtool: the providers found,
# the namespaces of a fresh context, an id lookup and a few conversions.
#
# First installs the Debian packages of scripts/packages/demo.txt that are
# missing, as scripts/test.sh does (TAVSD_SKIP_PACKAGES=1 skips that step).
# TAVSD_BUILD_DIR picks the build folder (default: build-demo, apart from the
# build/ of scripts/test.sh, which has the tests on).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TAVSD_BUILD_DIR:-build-demo}

source scripts/install_packages.sh
install_package_list demo

cmake -S . -B "$build" -G Ninja -DTAVSD_BUILD_TESTS=OFF
cmake --build "$build" --target tavsd sdtool palette xsd -j"$(nproc)"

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
show check --schema examples/schemas examples/inventory-sample.xml

bin=$(cd "$build/bin" && pwd)
printf '\nTo run sdtool yourself, put its folder on PATH (or call %s/sdtool):\n' "$bin"
printf '  export PATH="%s:$PATH"\n' "$bin"
printf 'sdtool --help lists every command; scripts/test.sh runs every test.\n'
