"""Several korvex-server processes on one PostgreSQL database, as the real programs: three
processes on three loopback ports, 1,000 pupils whose every request goes to any of them at
random. Every pass is recorded once and the results CSV is the one a single process gives;
PostgreSQL stopped for 5 s during the load gives only 503s meanwhile and the servers recover
by themselves (as does a server started while PostgreSQL is away); one process killed with
kill -9 during the load leaves the others serving while the pupils resend. The test starts a PostgreSQL cluster of its own, since it stops it."""

import concurrent.futures
import http.client
import random
import sys
import threading
import time
import unittest

import postgresql_cluster
from server_client import Server, pass_body, plan_numbers

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "build/korvex-server"
PUPILS = 1000
PASSES = 2  # each pupil's
ROWS = [(2, 2)] + [(0, 0)] * 8  # one right answer of one question, coefficient 2
GIVE_UP_S = 90


def finished_at(index):
    """A finishing time of its own for every pass, so that the CSV's order is the same each run."""
    seconds = 8 * 3600 + index
    return f"2027-01-04T{seconds // 3600:02d}:{seconds // 60 % 60:02d}:{seconds % 60:02d}+01:00"


class Load:
    """Pupils who join and post their passes through any of the servers, each request to one
    chosen at random; what was not acknowledged is sent again (to any of them) until it is."""

    def __init__(self, servers, code, assignment, spread_s=0.0):
        self.servers = servers
        self.code = code
        self.url = f"/api/v1/assignments/{assignment}/passes"
        self.spread_s = spread_s
        self.lock = threading.Lock()
        self.statuses = {}  # status (or "no answer") -> count
        self.served_after = {}  # server index -> successes after mark_time
        self.mark_time = None
        self.acknowledged = {}  # pass_id -> server id

    def note(self, status, index):
        with self.lock:
            self.statuses[status] = self.statuses.get(status, 0) + 1
            if status in (200, 201) and self.mark_time is not None and time.monotonic() > self.mark_time:
                self.served_after[index] = self.served_after.get(index, 0) + 1

    def send(self, rng, client_of, method, path, body):
        """One request, sent again to any server until it is answered 200 or 201."""
        deadline = time.monotonic() + GIVE_UP_S
        while time.monotonic() < deadline:
            index = rng.randrange(len(self.servers))
            client = client_of(index)
            try:
                got = client.request(method, path, body)
                status = got.status
            except (OSError, http.client.HTTPException):
                got, status = None, "no answer"
            self.note(status, index)
            if status in (200, 201):
                return got
            time.sleep(rng.uniform(0.05, 0.2))
        raise AssertionError(f"{method} {path} never acknowledged")

    def pupil(self, n, start):
        rng = random.Random(n)
        delay = start + self.spread_s * n / PUPILS - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        cookies = {}

        def client_of(index):
            # One browser: its cookies go to whichever server it reaches.
            client = self.servers[index].client()
            client.cookies = cookies
            return client

        self.send(rng, client_of, "POST", "/api/v1/join", {"code": self.code, "pupil": f"Pupil {n:04d}"})
        for k in range(PASSES):
            pass_id = f"pupil-{n:04d}-pass-{k}"
            got = self.send(rng, client_of, "POST", self.url, pass_body(pass_id, ROWS, finished_at(n * PASSES + k)))
            with self.lock:
                self.acknowledged[pass_id] = got.json()["id"]

    def run(self, workers=100):
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            for future in [pool.submit(self.pupil, n, start) for n in range(PUPILS)]:
                future.result()


class Service:
    """A class and its assignment made through the first server; the teacher's session then
    reaches the others as well."""

    def __init__(self, servers):
        self.servers = servers
        servers[0].add_teacher("teacher", "teacher-password")
        for s in servers:
            s.start()
        self.teacher = servers[0].client()
        assert self.teacher.sign_in("teacher", "teacher-password").status == 204
        made = self.teacher.request("POST", "/api/v1/classes", {"name": "All the schools"}).json()
        self.code = made["code"]
        other = servers[-1].client()
        other.cookies = self.teacher.cookies
        got = other.request("POST", f"/api/v1/classes/{made['id']}/assignments",
                            {"name": "Morning", "plan": plan_numbers([(1, 1, 1, 2)])})
        assert got.status == 201, got.body
        self.assignment = got.json()["id"]

    def results(self, index=0):
        client = self.servers[index].client()
        client.cookies = self.teacher.cookies
        return client.request("GET", f"/api/v1/assignments/{self.assignment}/results").json()

    def csv(self, index=0):
        client = self.servers[index].client()
        client.cookies = self.teacher.cookies
        got = client.request("GET", f"/api/v1/assignments/{self.assignment}/results.csv?lang=en")
        assert got.status == 200
        return got.body


class SeveralProcesses(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cluster = postgresql_cluster.own()

    @classmethod
    def tearDownClass(cls):
        cls.cluster.remove()

    def servers(self, count):
        url = self.cluster.new_database()
        made = [Server(BINARY, database=url, environment=self.cluster.environment()) for _ in range(count)]
        self.addCleanup(lambda: [s.close() for s in made])
        return made

    def check_every_pass_once(self, service, load):
        print(f"{self.id()}: answers {load.statuses}, successes after the mark {load.served_after}",
              file=sys.stderr)
        got = service.results()
        ids = [p["id"] for p in got["passes"]]
        self.assertEqual(len(ids), PUPILS * PASSES)
        self.assertEqual(len(set(ids)), len(ids))
        self.assertEqual(set(ids), set(load.acknowledged.values()))

    def test_three_processes_record_every_pass_once_and_give_one_processs_csv(self):
        one = Service(self.servers(1))
        single = Load(one.servers, one.code, one.assignment)
        single.run()
        three = Service(self.servers(3))
        load = Load(three.servers, three.code, three.assignment)
        load.run()
        self.assertEqual(set(load.statuses), {200, 201}, load.statuses)
        self.check_every_pass_once(three, load)
        # Any of them answers alike, and as the single process does.
        csv = three.csv(0)
        self.assertEqual(three.csv(1), csv)
        self.assertEqual(three.csv(2), csv)
        self.assertEqual(one.csv(), csv)
        self.assertEqual(csv.count(b"\n"), PUPILS * PASSES + 1)

    def test_postgresql_stopped_for_5_s_gives_only_503s_and_the_servers_recover(self):
        service = Service(self.servers(3))
        load = Load(service.servers, service.code, service.assignment, spread_s=10)
        running = threading.Thread(target=load.run)
        running.start()
        time.sleep(2)
        self.cluster.stop(mode="immediate")
        time.sleep(5)
        self.cluster.start()
        running.join()
        self.assertEqual(set(load.statuses) - {200, 201, 503}, set(), load.statuses)
        self.assertGreater(load.statuses.get(503, 0), 0, "the outage was not seen")
        for s in service.servers:
            self.assertIsNone(s.process.poll(), "a server ended")
        self.check_every_pass_once(service, load)

    def test_one_process_killed_leaves_the_others_serving_and_the_pupils_resend(self):
        service = Service(self.servers(3))
        load = Load(service.servers, service.code, service.assignment, spread_s=6)
        running = threading.Thread(target=load.run)
        running.start()
        time.sleep(2)
        service.servers[1].kill()
        load.mark_time = time.monotonic()
        running.join()
        self.assertEqual(set(load.statuses) - {200, 201, 503, "no answer"}, set(), load.statuses)
        self.assertGreater(load.statuses.get("no answer", 0), 0, "nobody met the killed server")
        self.assertGreater(load.served_after.get(0, 0), 100)
        self.assertGreater(load.served_after.get(2, 0), 100)
        self.assertEqual(load.served_after.get(1, 0), 0)
        self.check_every_pass_once(service, load)

    def test_a_server_started_while_postgresql_is_away_serves_once_it_is_there(self):
        [server] = self.servers(1)
        server.add_teacher("teacher", "teacher-password")
        self.cluster.stop()
        try:
            server.start()
            teacher = server.client()
            self.assertEqual(teacher.sign_in("teacher", "teacher-password").status, 503)
        finally:
            self.cluster.start()
        deadline = time.monotonic() + 30
        while teacher.sign_in("teacher", "teacher-password").status == 503 and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertIn("korvex_teacher", teacher.cookies)
        self.assertEqual(teacher.request("POST", "/api/v1/classes", {"name": "Late"}).status, 201)
        self.assertIsNone(server.process.poll())


if __name__ == "__main__":
    unittest.main()
