"""Moving a school's data between korvex-server's two stores, as the real program: export
from SQLite, import into PostgreSQL, and back; every count and every assignment's results CSV
the same before and after, the teachers' passwords still theirs. The teacher commands on
PostgreSQL, and a password on the command line refused."""

import os
import subprocess
import sys
import tempfile
import unittest

import postgresql_cluster
from server_client import Server, pass_body, plan_numbers

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "build/korvex-server"
NAMES = ["Léa", "O'Brien", "x\"); DROP TABLE passes; --", "<script>alert(1)</script>", "Zoë, 5e", "Ägir"]


def run(*args, stdin="", env=None):
    return subprocess.run([BINARY, *args], input=stdin, text=True, capture_output=True, timeout=120, env=env)


def csvs(server, teacher, assignments):
    got = {}
    for a in assignments:
        for lang in ("fr", "en", "de"):
            answer = teacher.request("GET", f"/api/v1/assignments/{a}/results.csv?lang={lang}")
            assert answer.status == 200, answer.body
            got[(a, lang)] = answer.body
    return got


class Transfer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cluster = postgresql_cluster.shared()
        cls.env = cls.cluster.environment()

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="korvex-transfer-")
        self.addCleanup(self.scratch.cleanup)

    def path(self, name):
        return os.path.join(self.scratch.name, name)

    def fill(self, server):
        """Two teachers, three classes, assignments and passes of several pupils."""
        server.add_teacher("alice", "alice-password")
        server.add_teacher("bob", "bob-password")
        server.start()
        assignments = {}
        for login, classes in (("alice", 2), ("bob", 1)):
            teacher = server.client()
            self.assertEqual(teacher.sign_in(login, f"{login}-password").status, 204)
            assignments[login] = []
            for c in range(classes):
                made = teacher.request("POST", "/api/v1/classes", {"name": f"{login} {c}"}).json()
                for k in range(2):
                    got = teacher.request("POST", f"/api/v1/classes/{made['id']}/assignments",
                                          {"name": f"Test {k}", "plan": plan_numbers([(1, 1, 10, 2), (2, 3, 5, 1)])})
                    self.assertEqual(got.status, 201, got.body)
                    assignments[login].append(got.json()["id"])
                for n, name in enumerate(NAMES):
                    pupil = server.client()
                    self.assertEqual(pupil.request("POST", "/api/v1/join", {"code": made["code"], "pupil": name}).status, 200)
                    for a in assignments[login][-2:]:
                        for k in range(n % 3 + 1):
                            body = pass_body(f"{a}-{n}-{k}", [(2 * ((n + k) % 11), 20), ((n * k) % 6, 5)] + [(0, 0)] * 7,
                                             finished=f"2027-01-0{k + 4}T1{n}:15:0{k}+01:00")
                            got = pupil.request("POST", f"/api/v1/assignments/{a}/passes", body)
                            self.assertEqual(got.status, 201, got.body)
        return assignments

    def results(self, server, assignments):
        got = {}
        for login, ids in assignments.items():
            teacher = server.client()
            self.assertEqual(teacher.sign_in(login, f"{login}-password").status, 204)
            got.update(csvs(server, teacher, ids))
        return got

    def test_sqlite_to_postgresql_and_back_keeps_every_count_and_csv(self):
        source = Server(BINARY, data=self.path("sqlite"))
        self.addCleanup(source.close)
        assignments = self.fill(source)
        before = self.results(source, assignments)
        source.stop()

        exported = run("--data", source.data, "export", self.path("school.jsonl"))
        self.assertEqual(exported.returncode, 0, exported.stderr)
        counts = exported.stdout.strip().removeprefix("exported ")
        self.assertEqual(counts, "2 teachers, 3 classes, 18 pupils, 6 assignments, 72 passes")

        url = self.cluster.new_database()
        imported = run("--database", url, "import", self.path("school.jsonl"), env=self.env)
        self.assertEqual(imported.returncode, 0, imported.stderr)
        self.assertEqual(imported.stdout.strip(), "imported " + counts)
        on_postgresql = Server(BINARY, database=url, environment=self.env)
        self.addCleanup(on_postgresql.close)
        on_postgresql.start()
        self.assertEqual(self.results(on_postgresql, assignments), before)
        on_postgresql.stop()

        again = run("--database", url, "export", self.path("again.jsonl"), env=self.env)
        self.assertEqual(again.returncode, 0, again.stderr)
        back = run("--data", self.path("back"), "import", self.path("again.jsonl"))
        self.assertEqual(back.stdout.strip(), "imported " + counts, back.stderr)
        returned = Server(BINARY, data=self.path("back"))
        self.addCleanup(returned.close)
        returned.start()
        self.assertEqual(self.results(returned, assignments), before)

        # Into a database that holds a school already: refused, and nothing is added.
        refused = run("--database", url, "import", self.path("school.jsonl"), env=self.env)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("not empty", refused.stderr)
        self.assertEqual(run("--database", url, "list-teachers", env=self.env).stdout, "alice\tschool\tteacher\nbob\tschool\tteacher\n")

    def test_a_file_cut_short_is_refused(self):
        source = Server(BINARY, data=self.path("sqlite"))
        self.addCleanup(source.close)
        self.fill(source)
        source.stop()
        self.assertEqual(run("--data", source.data, "export", self.path("school.jsonl")).returncode, 0)
        with open(self.path("school.jsonl"), "rb") as f:
            whole = f.read()
        with open(self.path("cut.jsonl"), "wb") as f:
            f.write(whole[: len(whole) * 2 // 3])
        url = self.cluster.new_database()
        cut = run("--database", url, "import", self.path("cut.jsonl"), env=self.env)
        self.assertEqual(cut.returncode, 1)
        self.assertIn("cannot import", cut.stderr)
        self.assertEqual(run("--database", url, "import", "/dev/zero", env=self.env).returncode, 1)

    def test_teacher_commands_on_postgresql_and_no_password_on_the_command_line(self):
        url = self.cluster.new_database()
        self.assertEqual(run("--database", url, "add-teacher", "zoe", stdin="first-password\n", env=self.env).returncode, 0)
        self.assertEqual(run("--database", url, "add-teacher", "zoe", stdin="other-password\n", env=self.env).returncode, 1)
        self.assertEqual(run("--database", url, "list-teachers", env=self.env).stdout, "zoe\tschool\tteacher\n")
        self.assertEqual(run("--database", url, "passwd", "zoe", stdin="second-password\n", env=self.env).returncode, 0)
        self.assertEqual(run("--database", url, "remove-teacher", "zoe", env=self.env).returncode, 0)
        self.assertEqual(run("--database", url, "list-teachers", env=self.env).stdout, "")
        # Without the password file, the database refuses the connection.
        without = {k: v for k, v in self.env.items() if k != "PGPASSFILE"}
        without["HOME"] = self.scratch.name
        self.assertEqual(run("--database", url, "list-teachers", env=without).returncode, 1)
        with_password = url.replace(f"{self.cluster.role}@", f"{self.cluster.role}:{self.cluster.password}@")
        for args in (["--database", with_password, "list-teachers"],
                     ["--database", url + "?password=" + self.cluster.password, "list-teachers"],
                     ["--database", f"host=127.0.0.1 dbname=x password={self.cluster.password}", "list-teachers"],
                     ["--database", url, "--data", self.path("d"), "list-teachers"],
                     ["--database", url, "backup", self.path("copy")]):
            done = run(*args, env=self.env)
            self.assertEqual(done.returncode, 2, args)
            self.assertEqual(len(done.stderr.splitlines()), 1)
            self.assertNotIn(self.cluster.password, done.stderr)
        self.assertFalse(os.path.exists(self.path("copy")))


if __name__ == "__main__":
    unittest.main()
