#!/usr/bin/env bash
# Benchmarks tavsd against the peers a user would otherwise pick (the
# standard library, fast_float, {fmt}, Abseil, double-conversion, libxml2,
# Xerces-C), in one process per processor level, and ends each with one
# table: ns per conversion and ours / fastest peer per row on three corpora
# (small: 4,096 texts a type, repeated; repeating: 65,536 short common texts
# drawn with repetition; large: 1,000,000 distinct shuffled texts a type),
# with each row's floors beside it and the targets judged on the repeating
# and the large corpus. Making the large corpus takes about half a minute a
# run.
#
#   scripts/bench.sh                      the whole run (median of 5)
#   scripts/bench.sh --benchmark_filter=double   extra arguments go to the program
#
# Then scripts/bench_tool.sh adds the sdtool rows (parse --batch and check
# against xmllint --schema on the same 500,000 values).
#
# Each whole run (no extra arguments) also draws the best level's table as a
# chart, docs/bench-chart.svg, shown in the README (with gnuplot); a filtered
# run draws it into the build folder instead.
#
# Installs the bench-only dependencies with apt-get when they are missing.
# TAVSD_BENCH_DIR picks the build folder (build-bench), TAVSD_BENCH_JOBS the
# build's parallel jobs (every core). The numbers are steadiest on an idle
# machine; TAVSD_BENCH_CPU pins the run to one core.
#
# The converters choose their readings by the processor level (plain, sse2
# or avx512; see the README). The program runs once per level, with
# TAVSD_MAX_LEVEL set to it: by default every level this machine runs,
# highest first; TAVSD_BENCH_LEVELS picks a list ("avx512 sse2"). A summary
# of the targets met at each level ends the run. The targets are the
# machine's best level's; at sse2 no target row may be behind its fastest
# peer.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install_packages.sh
packages=(cmake ninja-build g++ pkgconf libbenchmark-dev libexpat1-dev libxml2-dev libxerces-c-dev libfast-float-dev
  libfmt-dev libabsl-dev libdouble-conversion-dev gnuplot-nox)
install_packages "${packages[@]}"

build=${TAVSD_BENCH_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVSD_BUILD_BENCH=ON -DTAVSD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tavsd_bench -j"${TAVSD_BENCH_JOBS:-$(nproc)}"

pin=()
if [[ -n ${TAVSD_BENCH_CPU:-} ]]; then
  pin=(taskset -c "$TAVSD_BENCH_CPU")
fi
chart=docs/bench-chart.svg
(($#)) && chart=$build/bench-chart.svg
run() {
  "${pin[@]}" "$build/bin/tavsd_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_color=false "$@"
}
best=$("$build/bin/tavsd_bench" --list_levels)
best=${best%% *}
levels=${TAVSD_BENCH_LEVELS:-$("$build/bin/tavsd_bench" --list_levels)}
for level in $levels; do
  if [[ $level == "$best" ]]; then
    TAVSD_MAX_LEVEL=$level run --table_csv="$build/bench-table.csv" "$@" | tee "$build/bench-$level.txt"
  else
    TAVSD_MAX_LEVEL=$level run "$@" | tee "$build/bench-$level.txt"
  fi
done
echo
echo "targets met per processor level:"
for level in $levels; do
  grep '^summary:' "$build/bench-$level.txt" || echo "summary: level $level: no table"
done
if [[ " $levels " == *" $best "* ]]; then
  # The chart: the best level's rows measured against a peer (not against
  # our own baselines), labelled with the peer's name.
  awk -F, 'NR > 1 && $3 != "" && $6 != "" && $4 !~ /^ours/ { printf "%s (vs %s)\t%s\t%s\n", $1, $4, $3, $6 }' \
    "$build/bench-table.csv" >"$build/bench-chart.tsv"
  gnuplot -e "data='$build/bench-chart.tsv'; output='$chart'" scripts/bench_chart.gp
  echo "chart: $chart (level $best)"
fi

# The sdtool bulk rows beside xmllint, in a table of their own
# (TAVSD_BENCH_TOOL=0 skips them).
if [[ ${TAVSD_BENCH_TOOL:-1} != 0 ]]; then
  TAVSD_BENCH_DIR="$build" scripts/bench_tool.sh
fi
