#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ on their checked-in corpora.
#
# Build the targets first (clang):
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTAVSD_BUILD_FUZZ=ON -DTAVSD_BUILD_TESTS=OFF
#   cmake --build build-fuzz
#
# Short run (CI): every target for a bounded time, several at once:
#   scripts/fuzz.sh --build build-fuzz --seconds 20
# Long campaign: 10 million executions for each parser and formatter
# target and 1 million for the provider-record target, each target spread
# over --jobs worker processes (default: every core):
#   scripts/fuzz.sh --build build-fuzz --long [--jobs 15]
#
# Other options: --targets "a b" to run only some targets; --runs N and
# --record-runs N to change the long campaign's counts.
#
# New inputs go to <build>/fuzz-work/<target> (the checked-in corpus is only
# read); a failing input is left in <build>/fuzz-artifacts/<target>/ and the
# script exits non-zero. Commit such an input to fuzz/corpus/<target>/ as a
# regression case once it is understood.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=20
long=0
jobs=$(nproc)
runs=10000000
record_runs=1000000
targets="parse_scalars_fuzzer parse_real_fuzzer parse_date_fuzzer parse_time_fuzzer parse_datetime_fuzzer
         parse_duration_fuzzer format_fuzzer shortest_digits_fuzzer provider_records_fuzzer xsd_pattern_fuzzer"

while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --long) long=1; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --record-runs) record_runs=$2; shift 2 ;;
    --targets) targets=$2; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

[[ -d "$build" ]] || { echo "no build folder $build" >&2; exit 2; }
# Absolute paths: the long campaign runs its workers from a log folder.
root=$(pwd)
build=$(cd "$build" && pwd)

dictionary_of() {
  case "$1" in
    parse_scalars_fuzzer) echo "$root/fuzz/dict/scalars.dict" ;;
    parse_real_fuzzer) echo "$root/fuzz/dict/real.dict" ;;
    parse_date_fuzzer | parse_time_fuzzer | parse_datetime_fuzzer | parse_duration_fuzzer)
      echo "$root/fuzz/dict/temporal.dict" ;;
    shortest_digits_fuzzer) echo "$root/fuzz/dict/digits.dict" ;;
    *) echo "" ;;
  esac
}

# Options common to every run: the dictionary, where failures go, and limits
# that turn a hang or a runaway allocation into a reported failure.
common_options() {
  local target=$1 dict
  dict=$(dictionary_of "$target")
  mkdir -p "$build/fuzz-artifacts/$target" "$build/fuzz-work/$target"
  echo "-artifact_prefix=$build/fuzz-artifacts/$target/ -timeout=10 -rss_limit_mb=2048 -print_final_stats=1" \
       "${dict:+-dict=$dict}"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

for target in $targets; do
  [[ -x "$build/bin/$target" ]] || { echo "missing $build/bin/$target: build the fuzz targets first" >&2; exit 2; }
done

logs="$build/fuzz-logs"
rm -rf "$logs"
mkdir -p "$logs"
failed=0

if ((long == 0)); then
  # Short runs, as many at once as there are cores.
  pids=()
  names=()
  for target in $targets; do
    # shellcheck disable=SC2046
    "$build/bin/$target" $(common_options "$target") -max_total_time="$seconds" \
      "$build/fuzz-work/$target" "$root/fuzz/corpus/$target" >"$logs/$target.log" 2>&1 &
    pids+=($!)
    names+=("$target")
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  done
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/${names[$i]}.log" | tail -1)
    printf '%-26s %-7s %12s executions\n' "${names[$i]}" "$status" "${executions:-?}"
    [[ $status == ok ]] || tail -40 "$logs/${names[$i]}.log"
  done
else
  # The long campaign: one target at a time over every worker.
  for target in $targets; do
    total=$runs
    [[ $target == provider_records_fuzzer ]] && total=$record_runs
    per_job=$(((total + jobs - 1) / jobs))
    mkdir -p "$logs/$target"
    # shellcheck disable=SC2046
    if (cd "$logs/$target" && "$build/bin/$target" $(common_options "$target") \
          -jobs="$jobs" -workers="$jobs" -runs="$per_job" \
          "$build/fuzz-work/$target" "$root/fuzz/corpus/$target" >campaign.log 2>&1); then
      status=ok
    else
      status=FAILED
    fi
    executions=$(cat "$logs/$target"/fuzz-*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
                 awk '{ sum += $1 } END { print sum + 0 }')
    if ls "$build/fuzz-artifacts/$target"/crash-* "$build/fuzz-artifacts/$target"/leak-* \
          "$build/fuzz-artifacts/$target"/timeout-* "$build/fuzz-artifacts/$target"/oom-* >/dev/null 2>&1; then
      status=FAILED
    fi
    [[ $status == ok ]] || failed=1
    printf '%-26s %-7s %12s executions in %s jobs\n' "$target" "$status" "$executions" "$jobs"
  done
fi

if ((failed)); then
  echo "fuzzing found a failure: inputs in $build/fuzz-artifacts/, logs in $logs/" >&2
  exit 1
fi
echo "fuzzing found nothing"
