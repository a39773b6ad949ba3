#!/usr/bin/env bash
# Builds the library, its tools and every test, then runs all tests.
#
# First installs the Debian packages of scripts/packages/test.txt that are
# missing (as root, or through sudo when it needs no password); where it
# cannot, it names them with the apt-get command and stops before building.
# TAVSD_SKIP_PACKAGES=1 skips that step (packages managed another way);
# TAVSD_PACKAGES_DRY_RUN=1 prints what it would install and goes on.
#
# Extra arguments go to the CMake configure step (for example
# -DTAVSD_SANITIZE=address,undefined); TAVSD_BUILD_DIR picks the build folder
# (build); TAVSD_WERROR=ON makes every warning an error (as CI runs it).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install_packages.sh
install_package_list test
install_test_locale

build=${TAVSD_BUILD_DIR:-build}
options=()
[[ -n ${TAVSD_WERROR:-} ]] && options+=("-DTAVSD_WERROR=$TAVSD_WERROR")
cmake -S . -B "$build" -G Ninja "${options[@]}" "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
