#!/bin/sh
# Fifty pupils finish the same one-question test in one folder at the same moment:
#   results_concurrency.sh KORVEX
# Twice: the fifty create the results file together; then the file is there, empty (made
# ready by the teacher), and another program holds its lock until all fifty wait for it. The
# file must then hold one header and exactly fifty whole records, one for each pupil, every
# one read by Python's csv module.
set -eu
korvex=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/results_test_plan.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvex-results-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
count=50

# Starts the fifty programs in the current directory; each starts when the file "go" appears.
start_class() {
  pids=""
  i=1
  while [ $i -le $count ]; do
    (
      while [ ! -e go ]; do sleep 0.01; done
      exec "$korvex" --headless --seed "$i" --script pupil.script --pupil "Zoé \"n°$i\", 4B" one
    ) >"out.$i" 2>&1 &
    pids="$pids $!"
    i=$((i + 1))
  done
}

# Waits for the fifty; each must end with status 0 and say nothing.
wait_for_class() {
  failed=0
  for pid in $pids; do wait "$pid" || failed=1; done
  if [ $failed -ne 0 ] || [ -n "$(cat out.*)" ]; then
    cat out.*
    echo "FAIL: a program did not end quietly with status 0"
    exit 1
  fi
}

check_results() {
  python3 - "$count" <<'PYTHON'
import csv, re, sys

count = int(sys.argv[1])
raw = open("ONE.CSV", "rb").read()
assert raw.endswith(b"\r\n"), "the file does not end with CR LF"
lines = raw[:-2].split(b"\r\n")
assert all(b"\r" not in line and b"\n" not in line for line in lines), "a bare CR or LF"
with open("ONE.CSV", newline="", encoding="utf-8", errors="strict") as f:
    rows = list(csv.reader(f, strict=True))
header = rows[0]
assert header[:4] == ["Date", "Élève", "Test", "Exercice 1"], header
assert len(header) == 42, len(header)
assert sum(r == header for r in rows) == 1, "more than one header"
records = rows[1:]
assert len(records) == count, f"{len(records)} records"
date = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
for r in records:
    assert len(r) == 42, r
    assert date.match(r[0]), r
    assert r[2:5] == ["ONE.MAS", "G", "0"], r
    assert r[5] in ("0", "1") and r[6] == "1", r
    assert r[7:39] == [""] * 32, r
    assert r[39] == r[5] and r[40] == "1" and r[41] == ("20" if r[5] == "1" else "0"), r
pupils = sorted(r[1] for r in records)
assert pupils == sorted(f'Zoé "n°{i}", 4B' for i in range(1, count + 1)), pupils
print(f"one header and {count} records")
PYTHON
}

mkdir "$scratch/new" "$scratch/held"
for d in new held; do
  write_one_question_test "$scratch/$d"
  printf 'end\n' >>"$scratch/$d/pupil.script"
done

# The fifty create the file.
cd "$scratch/new"
start_class
sleep 1
: >go
wait_for_class
check_results

# The file is there and empty; another program holds its lock from before the fifty start
# until 1.5 s after, when they all wait for it.
cd "$scratch/held"
: >ONE.CSV
python3 - <<'PYTHON' &
import fcntl, os, time
with open("ONE.CSV", "r+") as f:
    fcntl.lockf(f, fcntl.LOCK_EX)
    open("locked", "w").close()
    while not os.path.exists("go"):
        time.sleep(0.01)
    time.sleep(1.5)
    if os.path.getsize("ONE.CSV") != 0:
        raise SystemExit("written while locked")
PYTHON
holder=$!
while [ ! -e locked ]; do sleep 0.01; done
start_class
sleep 1
: >go
wait "$holder" || { echo "FAIL: the file was written while another program held its lock"; exit 1; }
wait_for_class
check_results
