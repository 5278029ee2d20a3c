#!/bin/sh
# A pupil finishes a test in a folder on a full disk (a small tmpfs, in a mount namespace of
# its own):
#   results_full_disk.sh KORVEX
# The final screen still shows and says that the result was not recorded, QUIT still ends the
# program, with status 1, and stderr names the file and the reason. Exits 77 (skipped) where no tmpfs can be
# mounted.
set -eu
korvex=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/korvex-full-XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/full"
if ! unshare -m sh -c "mount -t tmpfs -o size=64k tmpfs '$dir/full'" 2>/dev/null; then
  echo "SKIP: no tmpfs can be mounted here"
  exit 77
fi
. "$here/results_test_plan.sh"
write_one_question_test "$dir"
printf 'text final.txt\nclick 50 330\nwait 1\ntext after.txt\n' >>"$dir/pupil.script"

status=0
unshare -m sh -c '
  set -eu
  dir=$1 korvex=$2
  mount -t tmpfs -o size=64k tmpfs "$dir/full"
  cp "$dir/ONE.MAS" "$dir/full/"
  dd if=/dev/zero of="$dir/full/filler" bs=1k count=1024 2>/dev/null || true
  cd "$dir/full"
  ended=0
  "$korvex" --headless --seed 1 --script ../pupil.script --shots .. --pupil Zoé one 2>../stderr || ended=$?
  echo $ended >../ended
  ls -la >../listing
  [ ! -s ONE.CSV ] || { echo "FAIL: ONE.CSV holds $(wc -c <ONE.CSV) bytes"; exit 1; }
' sh "$dir" "$korvex" || status=$?
[ $status -eq 0 ] || { cat "$dir/stderr" "$dir/listing" 2>/dev/null; echo "FAIL: status $status"; exit 1; }
grep -q 'Résultat non enregistré' "$dir/final.txt" || { cat "$dir/final.txt"; echo "FAIL: no line on the final screen"; exit 1; }
grep -q '0   /   1' "$dir/final.txt" || { cat "$dir/final.txt"; echo "FAIL: no totals on the final screen"; exit 1; }
[ "$(cat "$dir/ended")" = 1 ] || { echo "FAIL: the program ended with status $(cat "$dir/ended"), not 1"; exit 1; }
[ ! -e "$dir/after.txt" ] || { echo "FAIL: QUIT did not end the program"; exit 1; }
[ "$(cat "$dir/stderr")" = "korvex: result not recorded in ./ONE.CSV: No space left on device" ] ||
  { cat "$dir/stderr"; echo "FAIL: stderr"; exit 1; }
echo "the final screen says that the result was not recorded"
