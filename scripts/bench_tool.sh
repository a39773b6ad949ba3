#!/usr/bin/env bash
# The bulk rows of sdtool beside xmllint: the same 500,000 values of mixed
# types, as TYPE<TAB>TEXT lines for `sdtool parse --batch` and as the
# attributes of one document for `sdtool check` and `xmllint --schema` (with
# an XML Schema that gives each attribute the same type). Whole runs of each
# program are timed with hyperfine; the table gives µs per value and
# xmllint / ours, with the target (ours at least 2x faster) met or not.
#
#   scripts/bench_tool.sh            (scripts/bench.sh runs it after its own rows)
#
# Installs its peers (libxml2-utils for xmllint, hyperfine) with apt-get when
# they are missing. TAVSD_BENCH_DIR picks the build folder (build-bench);
# TAVSD_TOOL_VALUES the number of values (500000).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install_packages.sh
packages=(cmake ninja-build g++ libexpat1-dev libxml2-utils hyperfine python3)
install_packages "${packages[@]}"

build=${TAVSD_BENCH_DIR:-build-bench}
values=${TAVSD_TOOL_VALUES:-500000}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVSD_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target sdtool palette -j"$(nproc)" >/dev/null

corpus=$build/tool-corpus-$values
if [[ ! -f $corpus/palette.xsd ]]; then
  python3 scripts/generate_tool_corpus.py "$corpus" "$values"
fi
sdtool=$(realpath "$build/bin/sdtool")
cd "$corpus"

pin=()
if [[ -n ${TAVSD_BENCH_CPU:-} ]]; then
  pin=(taskset -c "$TAVSD_BENCH_CPU")
fi
# Every program must agree that the corpus is valid before it is timed.
xmllint --noout --schema palette.xsd palette.xml 2>/dev/null
"$sdtool" check palette.xml >/dev/null
"$sdtool" parse --batch values.tsv >/dev/null

"${pin[@]}" hyperfine -N --warmup 2 --runs 10 --style basic --export-json results.json \
  -n "xmllint --schema" "xmllint --noout --schema palette.xsd palette.xml" \
  -n "sdtool parse --batch" "$sdtool parse --batch values.tsv" \
  -n "sdtool parse --batch --json" "$sdtool parse --batch --json values.tsv" \
  -n "sdtool check" "$sdtool check palette.xml" \
  -n "sdtool check --values" "$sdtool check --values palette.xml" \
  --output null >/dev/null

python3 - "$values" <<'PY'
import json, sys
values = int(sys.argv[1])
results = {r["command"]: r for r in json.load(open("results.json"))["results"]}
# The fastest run of each: the least disturbed by other work on the machine.
best = {name: min(r["times"]) for name, r in results.items()}
peer = best["xmllint --schema"]
print(f"\n{'row':30} {'ms':>8} {'µs/value':>9} {'xmllint/ours':>13}  target")
for name, seconds in best.items():
    per_value = seconds * 1e6 / values
    if name == "xmllint --schema":
        print(f"{name:30} {seconds * 1e3:8.1f} {per_value:9.3f} {'':>13}  (peer)")
        continue
    ratio = peer / seconds
    goal = "" if "--json" in name or "--values" in name else ("  >= 2x: met" if ratio >= 2 else "  >= 2x: NOT met")
    print(f"{name:30} {seconds * 1e3:8.1f} {per_value:9.3f} {ratio:12.2f}x{goal}")
PY
