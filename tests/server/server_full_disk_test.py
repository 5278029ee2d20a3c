"""korvex-server on a full disk (a small tmpfs, in a mount namespace of its own): passes are
answered 503 while nothing can be written, every pass acknowledged before is kept, the
database stays whole, and the server writes again once there is room. Exits 77 (skipped)
where no tmpfs can be mounted."""

import os
import sqlite3
import subprocess
import sys
import tempfile

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/korvex-server")
HERE = os.path.dirname(os.path.abspath(__file__))


def in_own_namespace():
    if os.environ.get("KORVEX_FULL_DISK_NAMESPACE") == "1":
        return
    env = dict(os.environ, KORVEX_FULL_DISK_NAMESPACE="1")
    probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
    if probe.returncode != 0:
        print("SKIP: no mount namespace can be made here")
        sys.exit(77)
    sys.exit(subprocess.run(["unshare", "-m", sys.executable, os.path.abspath(__file__), BINARY], env=env).returncode)


def main():
    in_own_namespace()
    sys.path.insert(0, HERE)
    from server_client import Server, pass_body, plan_numbers

    disk = tempfile.mkdtemp(prefix="korvex-server-full-")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", disk], capture_output=True).returncode != 0:
        print("SKIP: no tmpfs can be mounted here")
        return 77
    server = Server(BINARY, data=os.path.join(disk, "data"))
    failures = []
    try:
        server.add_teacher("teacher", "teacher-password")
        server.start()
        teacher = server.client()
        assert teacher.sign_in("teacher", "teacher-password").status == 204
        made = teacher.request("POST", "/api/v1/classes", {"name": "Full"}).json()
        assignment = teacher.request("POST", f"/api/v1/classes/{made['id']}/assignments",
                                     {"name": "One", "plan": plan_numbers([(1, 1, 1, 2)])}).json()
        url = f"/api/v1/assignments/{assignment['id']}/passes"
        pupil = server.client()
        assert pupil.request("POST", "/api/v1/join", {"code": made["code"], "pupil": "P" * 40}).status == 200
        rows = [(2, 2)] + [(0, 0)] * 8
        acknowledged = set()
        for n in range(5):
            got = pupil.request("POST", url, pass_body(f"before-full-{n}", rows))
            assert got.status == 201, got.body
            acknowledged.add(got.json()["id"])
        # Unbuffered: what a write could not put on the disk is not flushed again at close.
        with open(os.path.join(disk, "filler"), "wb", buffering=0) as filler:
            try:
                while True:
                    filler.write(b"\0" * 65536)
            except OSError:
                pass
        statuses = []
        for n in range(300):
            got = pupil.request("POST", url, pass_body(f"while-full-{n:03d}", rows))
            statuses.append(got.status)
            if got.status == 201:
                acknowledged.add(got.json()["id"])
            if got.status == 503:
                break
        if 503 not in statuses:
            failures.append(f"no 503 on a full disk: {sorted(set(statuses))}")
        if any(s not in (201, 503) for s in statuses):
            failures.append(f"answers other than 201 and 503: {sorted(set(statuses))}")
        os.remove(os.path.join(disk, "filler"))
        got = pupil.request("POST", url, pass_body("after-room", rows))
        if got.status != 201:
            failures.append(f"no 201 once there is room again: {got.status}")
        else:
            acknowledged.add(got.json()["id"])
        stored = {p["id"] for p in teacher.request("GET", f"/api/v1/assignments/{assignment['id']}/results").json()["passes"]}
        if not acknowledged <= stored:
            failures.append(f"acknowledged passes lost: {sorted(acknowledged - stored)}")
        server.stop()
        unavailable = [l for l in server.log_text().splitlines() if "unavailable" in l]
        if len(unavailable) != 1:
            failures.append(f"{len(unavailable)} lines tell the database's failure")
        with sqlite3.connect(os.path.join(disk, "data", "korvex-server.db")) as db:
            check = db.execute("PRAGMA integrity_check").fetchone()[0]
        if check != "ok":
            failures.append(f"integrity_check: {check}")
    except Exception as e:  # the run's own failure, told with the others
        failures.append(repr(e) + "\n" + server.log_text()[-2000:])
    finally:
        server.close()
        subprocess.run(["umount", "-l", disk])
        os.rmdir(disk)
    for f in failures:
        print("FAIL:", f)
    print("1 passed, 0 failed" if not failures else "0 passed, 1 failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
