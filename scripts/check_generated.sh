#!/usr/bin/env bash
# Regenerates every committed table from its generator (scripts/generators/)
# into a temporary file and fails if the committed header differs: a table
# edited by hand, or a generator changed without its table.
#
#   scripts/check_generated.sh            check every table
#
# To update a table after changing its generator, run the generator with the
# header as its one argument (each generator's opening note says what it
# writes), e.g. python3 scripts/generators/real_parser_powers.py datatypes/real_parser_powers.h
set -euo pipefail
cd "$(dirname "$0")/.."

# generator                                      the header it writes
tables=(
  scripts/generators/shortest_digits_powers.py   host/shortest_digits_powers.h
  scripts/generators/real_parser_powers.py       datatypes/real_parser_powers.h
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
for ((i = 0; i < ${#tables[@]}; i += 2)); do
  generator=${tables[i]}
  header=${tables[i + 1]}
  fresh=$scratch/$(basename "$header")
  if ! python3 "$generator" "$fresh"; then
    echo "FAILED: $generator did not write $header" >&2
    failed=1
  elif ! cmp -s "$fresh" "$header"; then
    echo "FAILED: $header differs from what $generator writes:" >&2
    diff -u "$header" "$fresh" | head -20 >&2 || true
    failed=1
  else
    echo "ok: $header"
  fi
done
exit "$failed"
