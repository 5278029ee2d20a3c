#!/usr/bin/env python3
# Writers of one results file that end part-way:
#   results_torn.py KORVEX
# 1. A file-size limit cuts a pupil's record: the program is not ended by SIGXFSZ, takes its
#    record back, ends with status 1 and says why; the file is as it was.
# 2. A storm: 100 rounds of 20 pupils with long names finishing at once, four in five of them
#    sent SIGKILL at a moment within 40 ms of their start (before, while or after they write
#    their record). After one more pupil, Python's csv module reads every record whole, and the
#    record of every program that ended by itself is there.
import csv
import os
import random
import re
import resource
import subprocess
import sys
import tempfile
import time

from one_question_test import write_one_question_test

ROUNDS = 100
WRITERS = 20
NAME_LENGTH = 20000  # a record spans several pages of the file
COLUMNS = 42
DATE = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")


def command(korvex, name):
    return [korvex, "--headless", "--seed", "1", "--script", "pupil.script", "--pupil", name, "one"]


def long_name(tag):
    # Letters only, so that the record holds the name as it is; the tag begins and ends it.
    body = "".join(random.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(NAME_LENGTH))
    return f"{tag}{body}{tag}"


def check_records(path, names, must_have):
    raw = open(path, "rb").read()
    assert raw.endswith(b"\r\n"), "the file does not end with CR LF"
    assert all(b"\r" not in line and b"\n" not in line for line in raw[:-2].split(b"\r\n")), "a bare CR or LF"
    csv.field_size_limit(1 << 24)
    with open(path, newline="", encoding="utf-8", errors="strict") as f:
        rows = list(csv.reader(f, strict=True))
    assert rows[0][:3] == ["Date", "Élève", "Test"] and len(rows[0]) == COLUMNS, rows[0][:3]
    found = set()
    for r in rows[1:]:
        assert len(r) == COLUMNS, f"a record of {len(r)} fields: {r[0][:40]!r}"
        assert DATE.match(r[0]), r[0][:40]
        assert r[1] in names, f"a name that no pupil had: {r[1][:20]!r}...{r[1][-20:]!r}"
        assert r[2:5] == ["ONE.MAS", "G", "0"] and r[7:39] == [""] * 32, r[2:7]
        assert r[1] not in found, "a record twice"
        found.add(r[1])
    missing = must_have - found
    assert not missing, f"{len(missing)} records of programs that ended by themselves are missing"
    return len(rows) - 1


def file_size_limit(korvex, scratch):
    directory = os.path.join(scratch, "limit")
    os.mkdir(directory)
    write_one_question_test(directory)
    first = subprocess.run(command(korvex, "Zoé"), cwd=directory, capture_output=True, timeout=60)
    assert first.returncode == 0, first.stderr
    path = os.path.join(directory, "ONE.CSV")
    before = open(path, "rb").read()
    limit = len(before) + 100  # part of the next record fits

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))

    cut = subprocess.run(command(korvex, long_name("L")), cwd=directory, capture_output=True, timeout=60,
                         preexec_fn=limited)
    assert cut.returncode == 1, f"the cut writer ended with {cut.returncode}"
    assert cut.stderr.decode().endswith(": File too large\n"), cut.stderr
    assert open(path, "rb").read() == before, "the file is not as it was"
    print("a file-size limit: the record taken back, status 1")


def storm(korvex, scratch):
    directory = os.path.join(scratch, "storm")
    os.mkdir(directory)
    write_one_question_test(directory)
    names, finished = set(), set()
    killed = 0
    for round_number in range(ROUNDS):
        writers = []
        for w in range(WRITERS):
            name = long_name(f"<{round_number}.{w}>")
            names.add(name)
            process = subprocess.Popen(command(korvex, name), cwd=directory, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            # Most are killed within 40 ms of their start, the others end by themselves.
            kill_at = time.monotonic() + random.uniform(0, 0.040) if random.random() < 0.8 else None
            writers.append((process, name, kill_at))
        for process, name, kill_at in sorted(writers, key=lambda w: w[2] or float("inf")):
            if kill_at is None:
                continue
            time.sleep(max(0.0, kill_at - time.monotonic()))
            process.kill()
        for process, name, kill_at in writers:
            status = process.wait(timeout=60)
            if status == 0:
                finished.add(name)
            elif status == -9:
                killed += 1
            else:
                raise AssertionError(f"a writer ended with status {status}")
    last = long_name("<last>")
    names.add(last)
    final = subprocess.run(command(korvex, last), cwd=directory, capture_output=True, timeout=60)
    assert final.returncode == 0, final.stderr
    finished.add(last)
    records = check_records(os.path.join(directory, "ONE.CSV"), names, finished)
    print(f"a storm: {ROUNDS * WRITERS} writers, {killed} killed, {len(finished)} ended by themselves, "
          f"{records} whole records")


def main():
    korvex = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="korvex-torn-") as scratch:
        try:
            file_size_limit(korvex, scratch)
            storm(korvex, scratch)
        except AssertionError as e:
            print(f"FAIL: {e}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
