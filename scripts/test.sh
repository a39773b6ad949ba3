#!/usr/bin/env bash
# Builds the library, its tools and every test, then runs all tests.
# Extra arguments go to the CMake configure step (for example
# -DTAVSD_SANITIZE=address,undefined); TAVSD_BUILD_DIR picks the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TAVSD_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
