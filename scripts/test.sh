#!/usr/bin/env bash
# Builds the library, its tools and every test, then runs all tests.
# Extra arguments go to the CMake configure step (for example
# -DTAVSD_SANITIZE=address,undefined); TAVSD_BUILD_DIR picks the build folder;
# TAVSD_WERROR=ON makes every warning an error (as CI runs it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TAVSD_BUILD_DIR:-build}
options=()
[[ -n ${TAVSD_WERROR:-} ]] && options+=("-DTAVSD_WERROR=$TAVSD_WERROR")
cmake -S . -B "$build" -G Ninja "${options[@]}" "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
