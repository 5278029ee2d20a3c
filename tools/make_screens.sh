#!/usr/bin/env bash
# tools/make_screens.sh [OUTDIR]: takes the screenshots of docs/ (or OUTDIR) with the headless
# runner: each docs/screens/NAME.script is run by build/korvex from a scratch directory and its
# shots land in OUTDIR. A script's first lines may name its options: "# seed: N" (1 when
# absent), "# english" (config.KVX present), "# language: fr|en|de|es|it|nl" (given as --lang),
# "# test file: NAME" (copied from docs/screens and named on the command line).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${KORVEX:-$root/build/korvex}
out=$(cd "${1:-$root/docs}" && pwd)
for script in "$root"/docs/screens/*.script; do
  scratch=$(mktemp -d)
  seed=$(sed -n 's/^# seed: *//p' "$script" | head -1)
  tail=$(sed -n 's/^# test file: *//p' "$script" | head -1)
  language=$(sed -n 's/^# language: *//p' "$script" | head -1)
  grep -q '^# english' "$script" && touch "$scratch/config.KVX"
  [ -n "$tail" ] && cp "$root/docs/screens/$tail" "$scratch/"
  (cd "$scratch" && "$program" --headless --seed "${seed:-1}" ${language:+--lang "$language"} --script "$script" --shots "$out" ${tail:+"${tail%.*}"})
  rm -rf "$scratch"
done
