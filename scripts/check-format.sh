#!/usr/bin/env bash
# scripts/check-format.sh [FILE...]: fails when a C++ file of the tree (every tracked *.h, *.cpp
# and *.cc, or the files named) is not as clang-format formats it with .clang-format, printing
# where it differs. clang-format -i FILE formats one.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "check-format: clang-format is not installed (Debian's clang-format)" >&2
  exit 2
}
if [ $# -eq 0 ]; then
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp' '*.cc')
else
  files=("$@")
fi
if ! "$format" --style=file --dry-run --Werror "${files[@]}"; then
  echo "check-format: files above are not formatted (clang-format -i FILE formats one)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
