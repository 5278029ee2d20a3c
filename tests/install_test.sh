#!/bin/sh
# Installs the build tree into a scratch prefix and checks what was installed.
set -eu
build=$1
program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in bin/korvex bin/korvex-image share/applications/korvex.desktop \
         share/icons/hicolor/48x48/apps/korvex.png share/icons/hicolor/256x256/apps/korvex.png; do
  [ -f "$scratch/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
n=1
while [ $n -le 35 ]; do
  [ -f "$scratch/prefix/share/korvex/KORVEX$n.KVX" ] || { echo "not installed: KORVEX$n.KVX"; exit 1; }
  n=$((n + 1))
done
mkdir "$scratch/run" "$scratch/build-run"
printf 'wait 0.1\nshot title.png\nend\n' >"$scratch/title.script"
(cd "$scratch/run" && "$scratch/prefix/bin/korvex" --headless --seed 1 --script ../title.script)
(cd "$scratch/build-run" && "$program" --headless --seed 1 --script ../title.script)
cmp "$scratch/run/title.png" "$scratch/build-run/title.png" || { echo "the installed program shows another title screen"; exit 1; }
"$scratch/prefix/bin/korvex-image" "$scratch/prefix/share/korvex/KORVEX1.KVX" "$scratch/logo.png"
echo "installed program finds its pictures"
