#!/usr/bin/env bash
# Fails when a C or C++ file of the tree is not as clang-format (.clang-format)
# writes it, and names each such file with the first lines of its diff.
#   scripts/check_format.sh          check (CI runs it)
#   scripts/check_format.sh --fix    rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
fix=""
[[ ${1:-} == --fix ]] && fix=1

mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp' ':!:fuzz/corpus/**')
unformatted=0
for file in "${files[@]}"; do
  if [[ -n $fix ]]; then
    "$format" -i "$file"
  elif ! "$format" "$file" | cmp -s - "$file"; then
    echo "not formatted: $file"
    "$format" "$file" | diff -u "$file" - | sed -n '3,12p' || true
    unformatted=$((unformatted + 1))
  fi
done
if ((unformatted)); then
  echo "$unformatted of ${#files[@]} files differ from clang-format's layout (scripts/check_format.sh --fix rewrites them)"
  exit 1
fi
[[ -n $fix ]] || echo "format: ${#files[@]} files as clang-format writes them"
