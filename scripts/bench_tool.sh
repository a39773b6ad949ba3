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
# A second table reads the SAML 2.0 schemas (Debian opensaml-schemas and
# xmltooling-schemas) for `sdtool check --schema` on a generated metadata
# document of TAVSD_TOOL_SAML_MB megabytes (100), beside expat's own
# parse-only time on it (xmlwf) and `xmllint --stream --schema`, with each
# program's peak memory (/usr/bin/time -v); targets: sdtool within 1.5x of
# xmlwf, and at least 1.5x faster than xmllint.
#
# Installs its peers (libxml2-utils for xmllint, hyperfine, expat for xmlwf,
# time, the schema packages) with apt-get when they are missing.
# TAVSD_BENCH_DIR picks the build folder (build-bench); TAVSD_TOOL_VALUES the
# number of values (500000); TAVSD_TOOL_TABLES=saml runs the second table
# alone.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/install_packages.sh
packages=(cmake ninja-build g++ libexpat1-dev libxml2-utils hyperfine python3 expat time opensaml-schemas
          xmltooling-schemas)
install_packages "${packages[@]}"

build=${TAVSD_BENCH_DIR:-build-bench}
values=${TAVSD_TOOL_VALUES:-500000}
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVSD_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target sdtool palette -j"$(nproc)" >/dev/null
sdtool=$(realpath "$build/bin/sdtool")
pin=()
if [[ -n ${TAVSD_BENCH_CPU:-} ]]; then
  pin=(taskset -c "$TAVSD_BENCH_CPU")
fi

if [[ ${TAVSD_TOOL_TABLES:-all} != saml ]]; then
corpus=$build/tool-corpus-$values
if [[ ! -f $corpus/palette.xsd ]]; then
  python3 scripts/generate_tool_corpus.py "$corpus" "$values"
fi
(
cd "$corpus"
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
)
fi

# ---- check --schema of the SAML schemas on a large metadata document ----
mb=${TAVSD_TOOL_SAML_MB:-100}
saml=$(realpath -m "$build/saml-corpus-$mb")
if [[ ! -f $saml/metadata.xml ]]; then
  python3 scripts/generate_saml_metadata.py "$saml" "$mb"
  python3 scripts/generate_saml_metadata.py "$saml/tenth" "$((mb / 10 > 0 ? mb / 10 : 1))"
fi
schemas=(--schema /usr/share/xml/opensaml/saml-schema-metadata-2.0.xsd
         --schema /usr/share/xml/opensaml/saml-schema-assertion-2.0.xsd
         --schema /usr/share/xml/xmltooling/xmldsig-core-schema.xsd
         --schema /usr/share/xml/xmltooling/xenc-schema.xsd)
cd "$saml"
# Every program must agree that the document is valid before it is timed.
xmlwf metadata.xml | (! grep .)
xmllint --noout --nonet --stream --schema saml-driver.xsd metadata.xml 2>/dev/null
"$sdtool" check --strict "${schemas[@]}" metadata.xml >/dev/null

"${pin[@]}" hyperfine -N --warmup 1 --runs 5 --style basic --export-json saml-results.json \
  -n "expat parse only (xmlwf)" "xmlwf metadata.xml" \
  -n "sdtool check --schema" "$sdtool check ${schemas[*]} metadata.xml" \
  -n "xmllint --stream --schema" "xmllint --noout --nonet --stream --schema saml-driver.xsd metadata.xml" \
  --output null >/dev/null

peak() {  # peak resident memory of one run, in MiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {printf "%.1f", $2 / 1024}'
}
peaks=("$(peak xmlwf metadata.xml)" "$(peak "$sdtool" check "${schemas[@]}" metadata.xml)"
       "$(peak xmllint --noout --nonet --stream --schema saml-driver.xsd metadata.xml)"
       "$(peak "$sdtool" check "${schemas[@]}" tenth/metadata.xml)")

python3 - "$(stat -c %s metadata.xml)" "${peaks[@]}" <<'PY'
import json, sys
size = int(sys.argv[1])
peaks = sys.argv[2:5]
results = [(r["command"], min(r["times"])) for r in json.load(open("saml-results.json"))["results"]]
expat = results[0][1]
ours = results[1][1]
peer = results[2][1]
print(f"\nSAML metadata, {size / 1e6:.0f} MB")
print(f"{'row':28} {'s':>7} {'MB/s':>7} {'peak MiB':>9}  target")
targets = ["(parse only)",
           f"{ours / expat:.2f}x expat: " + ("met" if ours <= 1.5 * expat else "NOT met") + " (<= 1.5x)",
           f"{peer / ours:.2f}x slower than ours: " + ("met" if peer >= 1.5 * ours else "NOT met") + " (>= 1.5x)"]
for (name, seconds), memory, target in zip(results, peaks, targets):
    print(f"{name:28} {seconds:7.2f} {size / seconds / 1e6:7.1f} {memory:>9}  {target}")
print(f"sdtool check --schema peak memory on a tenth of the document: {sys.argv[5]} MiB")
PY
