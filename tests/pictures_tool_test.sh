#!/bin/sh
# korvex-pictures writes each picture through a temporary file of its own: a link planted
# under the old fixed temporary name leads nowhere, and a FIFO there does not hold it up.
set -eu
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "keep me" >"$work/victim"
mkdir "$work/out"
ln -s "$work/victim" "$work/out/KORVEX1.KVX.tmp"
mkfifo "$work/out/KORVEX2.KVX.tmp"
timeout 20 "$tool" "$work/out"
[ "$(cat "$work/victim")" = "keep me" ] || { echo "the planted link was written through" >&2; exit 1; }
for n in 1 2 27 29 35; do
  [ -s "$work/out/KORVEX$n.KVX" ] && [ ! -L "$work/out/KORVEX$n.KVX" ] || { echo "KORVEX$n.KVX not written" >&2; exit 1; }
done
leftovers=$(find "$work/out" -name '.*' -type f | wc -l)
[ "$leftovers" -eq 0 ] || { echo "temporary files left behind" >&2; exit 1; }
