"""A client of korvex-server for the tests: starts the real program on a free loopback port
with a data folder of its own (or, with KORVEX_TEST_STORE=postgresql, a new database of its own
in the test fixture's PostgreSQL cluster), and talks HTTP to it as a browser or a script would."""

import http.client
import json
import os
import socket
import subprocess
import tempfile
import time

import postgresql_cluster


def on_postgresql():
    return os.environ.get("KORVEX_TEST_STORE") == "postgresql"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, binary, data=None, site=None, extra=(), database=None, environment=None):
        self.binary = binary
        self.scratch = tempfile.TemporaryDirectory(prefix="korvex-server-test-")
        self.data = data or os.path.join(self.scratch.name, "data")
        self.database = database
        self.environment = environment
        if database is None and data is None and on_postgresql():
            cluster = postgresql_cluster.shared()
            self.database = cluster.new_database()
            self.environment = cluster.environment()
        self.site = site
        self.extra = list(extra)
        self.port = free_port()
        self.origin = f"http://127.0.0.1:{self.port}"
        self.process = None
        self.log_path = os.path.join(self.scratch.name, "log")

    def store_args(self):
        return ["--database", self.database] if self.database else ["--data", self.data]

    def command(self, *args, stdin=""):
        return subprocess.run([self.binary, *self.store_args(), *args], input=stdin, text=True,
                              capture_output=True, timeout=60, env=self.environment)

    def add_teacher(self, login, password):
        done = self.command("add-teacher", login, stdin=password + "\n")
        assert done.returncode == 0, done.stderr

    def start(self):
        args = [self.binary, *self.store_args(), "--listen", f"127.0.0.1:{self.port}", *self.extra]
        if self.site:
            args += ["--site", self.site]
        self.log = open(self.log_path, "ab")
        self.process = subprocess.Popen(args, stderr=self.log, stdout=subprocess.DEVNULL, env=self.environment)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                    return self
            except OSError:
                if self.process.poll() is not None:
                    raise RuntimeError("korvex-server ended at start: " + self.log_text())
                time.sleep(0.05)
        raise RuntimeError("korvex-server did not listen")

    def stop(self, signal=None):
        if self.process and self.process.poll() is None:
            if signal is None:
                self.process.terminate()
            else:
                self.process.send_signal(signal)
            self.process.wait(timeout=15)
        if self.process:
            self.log.close()
        return self.process.returncode if self.process else None

    def kill(self):
        self.process.kill()
        self.process.wait(timeout=15)
        self.log.close()

    def log_text(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def client(self):
        return Client(self.port, self.origin)

    def close(self):
        self.stop()
        self.scratch.cleanup()


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body)

    def header(self, name):
        return self.headers.get(name.lower())


class Client:
    """One browser profile: keeps its own cookies, sends its server's Origin on changes."""

    def __init__(self, port, origin):
        self.port = port
        self.origin = origin
        self.cookies = {}

    def request(self, method, path, body=None, headers=None, origin=True, raw=None, content_type=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        sent = dict(headers or {})
        if self.cookies:
            sent.setdefault("Cookie", "; ".join(f"{k}={v}" for k, v in self.cookies.items()))
        if origin and method not in ("GET", "HEAD"):
            sent.setdefault("Origin", self.origin)
        data = raw
        if body is not None:
            data = json.dumps(body).encode()
            sent.setdefault("Content-Type", "application/json")
        if content_type:
            sent["Content-Type"] = content_type
        try:
            connection.request(method, path, body=data, headers=sent)
            response = connection.getresponse()
            payload = response.read()
        finally:
            connection.close()
        headers_got = {}
        for k, v in response.getheaders():
            headers_got.setdefault(k.lower(), v)
            if k.lower() == "set-cookie":
                pair = v.split(";", 1)[0]
                name, _, value = pair.partition("=")
                if "Max-Age=0" in v or value == "":
                    self.cookies.pop(name, None)
                else:
                    self.cookies[name] = value
        return Answer(response.status, headers_got, payload)

    def sign_in(self, login, password):
        return self.request("POST", "/api/v1/session", {"login": login, "password": password})


def plan_numbers(rows):
    """36 numbers from up to nine (exercise, level, questions, coefficient) rows."""
    numbers = []
    for r in range(9):
        numbers += list(rows[r]) if r < len(rows) else [0, 1, 1, 3]
    return numbers


def pass_body(pass_id, rows, finished="2027-01-03T10:15:00+01:00"):
    return {"pass_id": pass_id, "finished_at": finished,
            "rows": [{"points": p, "possible": q} for p, q in rows]}
