"""korvex-server under faults, as the real program: kill -9 while 200 pupils post passes, 20
times over (every acknowledged pass is there after the restart, and resends are never
doubled); a database folder that cannot be written (503 and one log line)."""

import concurrent.futures
import http.client
import os
import random
import signal
import subprocess
import sys
import threading
import time
import unittest

from server_client import Server, on_postgresql, pass_body, plan_numbers

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "build/korvex-server"
PUPILS = 200
ROUNDS = 20
ROWS = [(2, 2)] + [(0, 0)] * 8  # one right answer of one question, coefficient 2


def post(pupil, url, pass_id):
    try:
        got = pupil.request("POST", url, pass_body(pass_id, ROWS))
        return got.status, (got.json().get("id") if got.status in (200, 201) else None)
    except (OSError, http.client.HTTPException):
        return None, None  # killed before it answered: not acknowledged


class KillNine(unittest.TestCase):
    def test_every_acknowledged_pass_survives_kill_9_and_resends_are_not_doubled(self):
        server = Server(BINARY)
        try:
            server.add_teacher("teacher", "teacher-password")
            server.start()
            teacher = server.client()
            self.assertEqual(teacher.sign_in("teacher", "teacher-password").status, 204)
            made = teacher.request("POST", "/api/v1/classes", {"name": "Class"}).json()
            assignment = teacher.request("POST", f"/api/v1/classes/{made['id']}/assignments",
                                         {"name": "One", "plan": plan_numbers([(1, 1, 1, 2)])}).json()
            url = f"/api/v1/assignments/{assignment['id']}/passes"
            pupils = []
            for n in range(PUPILS):
                pupil = server.client()
                self.assertEqual(pupil.request("POST", "/api/v1/join", {"code": made["code"], "pupil": f"P{n}"}).status, 200)
                pupils.append(pupil)
            acknowledged = {}  # pass_id -> server id
            sent = set()
            rng = random.Random(22)
            with concurrent.futures.ThreadPoolExecutor(max_workers=64) as pool:
                for round_ in range(ROUNDS):
                    ids = [f"r{round_:02d}-p{n:03d}-pass" for n in range(PUPILS)]
                    sent.update(ids)
                    futures = {pool.submit(post, pupils[n], url, ids[n]): ids[n] for n in range(PUPILS)}
                    time.sleep(rng.uniform(0.02, 0.3))
                    server.process.kill()
                    server.process.wait()
                    for future, pass_id in futures.items():
                        status, pass_server_id = future.result()
                        if status in (200, 201):
                            acknowledged[pass_id] = pass_server_id
                    server.log.close()
                    server.start()
                    got = teacher.request("GET", f"/api/v1/assignments/{assignment['id']}/results").json()
                    stored = {p["id"] for p in got["passes"]}
                    lost = [p for p, i in acknowledged.items() if i not in stored]
                    self.assertEqual(lost, [], f"round {round_}: acknowledged passes lost")
                    self.assertEqual(len(got["passes"]), len(stored))
                # Every pupil sends again what was not acknowledged, and some of what was.
                again = list(sent)
                results = list(pool.map(lambda pid: (pid, post(pupils[int(pid[5:8])], url, pid)), again))
            for pass_id, (status, server_id) in results:
                self.assertIn(status, (200, 201))
                if pass_id in acknowledged:
                    self.assertEqual((status, server_id), (200, acknowledged[pass_id]))
            got = teacher.request("GET", f"/api/v1/assignments/{assignment['id']}/results").json()
            self.assertEqual(len(got["passes"]), len(sent))
            check = subprocess.run(["sqlite3", os.path.join(server.data, "korvex-server.db"), "PRAGMA integrity_check"],
                                   capture_output=True, text=True) if _have("sqlite3") and not server.database else None
            if check:
                self.assertEqual(check.stdout.strip(), "ok")
        finally:
            server.close()


def _have(tool):
    return any(os.access(os.path.join(d, tool), os.X_OK) for d in os.environ.get("PATH", "").split(":"))


@unittest.skipIf(on_postgresql(), "a data folder is SQLite's")
class UnwritableFolder(unittest.TestCase):
    def test_a_database_that_cannot_be_opened_answers_503_with_one_log_line(self):
        server = Server(BINARY)
        try:
            # A data folder that is a file: nothing can be made in it, whoever runs the test.
            os.makedirs(os.path.dirname(server.data), exist_ok=True)
            with open(server.data, "w") as f:
                f.write("not a folder")
            server.start()
            client = server.client()
            for _ in range(3):
                got = client.sign_in("teacher", "x")
                self.assertEqual(got.status, 503)
                self.assertIn("error", got.json())
            got = client.request("POST", "/api/v1/join", {"code": "AAA-AAA", "pupil": "x"})
            self.assertEqual(got.status, 503)
            time.sleep(0.2)
            server.stop()
            lines = [l for l in server.log_text().splitlines() if "unavailable" in l]
            self.assertEqual(len(lines), 1, server.log_text())
            with open(server.data) as f:
                self.assertEqual(f.read(), "not a folder")
        finally:
            server.close()

    def test_a_read_only_database_answers_503_and_loses_nothing(self):
        if os.geteuid() == 0:
            self.skipTest("root writes read-only files")
        server = Server(BINARY)
        try:
            server.add_teacher("teacher", "teacher-password")
            server.start()
            teacher = server.client()
            teacher.sign_in("teacher", "teacher-password")
            self.assertEqual(teacher.request("POST", "/api/v1/classes", {"name": "Kept"}).status, 201)
            server.stop()
            db = os.path.join(server.data, "korvex-server.db")
            os.chmod(db, 0o400)
            os.chmod(server.data, 0o500)
            server.start()
            self.assertEqual(teacher.request("POST", "/api/v1/classes", {"name": "New"}).status, 503)
            server.stop()
            os.chmod(server.data, 0o700)
            os.chmod(db, 0o600)
            server.start()
            names = [c["name"] for c in teacher.request("GET", "/api/v1/classes").json()["classes"]]
            self.assertEqual(names, ["Kept"])
        finally:
            os.chmod(server.data, 0o700)
            server.close()


if __name__ == "__main__":
    unittest.main()
