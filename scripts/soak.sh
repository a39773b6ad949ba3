#!/usr/bin/env bash
# The soak: tests/soak/soak.cpp run for minutes. Many threads mix init
# cycles over an install folder of real providers, registration and
# deregistration of modules they dlopen and dlclose themselves, contexts,
# queries and code-58/59 conversions, and one thread forks children that
# make an init cycle each; the run must stay clean, keep moving,
# and end with the host heap at its starting count.
#
#   scripts/soak.sh                       10 minutes, 8 threads, plain build
#   scripts/soak.sh --minutes 30 --threads 12
#   scripts/soak.sh --tsan --minutes 10   under ThreadSanitizer
#   scripts/soak.sh --asan                under AddressSanitizer + UBSan
#
# TAVSD_SOAK_DIR picks the build folder (build-soak, build-soak-tsan,
# build-soak-asan). Exit status: the soak's (0 clean, 1 findings).
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=10
threads=8
seed=$((RANDOM))
sanitize=""
suffix=""
while (($#)); do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --tsan) sanitize=thread; suffix=-tsan; shift ;;
    --asan) sanitize=address,undefined; suffix=-asan; shift ;;
    *) echo "usage: scripts/soak.sh [--minutes N] [--threads T] [--seed S] [--tsan|--asan]" >&2; exit 2 ;;
  esac
done

build=${TAVSD_SOAK_DIR:-build-soak$suffix}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${sanitize:+-DTAVSD_SANITIZE=$sanitize} >/dev/null
cmake --build "$build" --target tavsd_soak -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))"
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
exec "$build/bin/tavsd_soak" --seconds "$((minutes * 60))" --threads "$threads" --seed "$seed"
