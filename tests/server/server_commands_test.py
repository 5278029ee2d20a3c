"""korvex-server's command line as an administrator uses it, with the real program: teacher
accounts (a password asked twice on a terminal), bad command lines, the data folder, backup
while serving, the stop signals, TLS and the warning for a network address without it."""

import http.client
import json
import os
import pty
import select
import signal
import sqlite3
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

from server_client import Server, free_port

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "build/korvex-server"


def run(*args, stdin="", env=None):
    return subprocess.run([BINARY, *args], input=stdin, text=True, capture_output=True, timeout=60, env=env)


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="korvex-server-cli-")
        self.data = os.path.join(self.scratch.name, "data")

    def tearDown(self):
        self.scratch.cleanup()

    def test_a_bad_command_line_is_status_2_and_one_line(self):
        for args in [["--bogus"], ["--listen", "8080"], ["--listen", "127.0.0.1:0"], ["--listen", "127.0.0.1:70000"],
                     ["--data"], ["add-teacher"], ["--tls-cert", "c.pem"], ["frobnicate"],
                     ["list-teachers", "--listen", "127.0.0.1:9000"], ["backup"], ["add-school"],
                     ["add-teacher", "x", "--school"], ["list-schools", "--school", "Nord"]]:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertTrue(done.stderr.startswith("korvex-server: "))

    def test_teacher_accounts(self):
        self.assertEqual(run("--data", self.data, "add-teacher", "zoe", stdin="first-password\n").returncode, 0)
        self.assertEqual(os.stat(self.data).st_mode & 0o777, 0o700)
        self.assertEqual(run("--data", self.data, "add-teacher", "zoe", stdin="other-password\n").returncode, 1)
        self.assertEqual(run("--data", self.data, "add-teacher", "amy", stdin="short\n").returncode, 1)
        self.assertEqual(run("--data", self.data, "add-teacher", "amy", stdin="amy-password\n").returncode, 0)
        self.assertEqual(run("--data", self.data, "list-teachers").stdout, "amy\tschool\tteacher\nzoe\tschool\tteacher\n")
        self.assertEqual(run("--data", self.data, "passwd", "zoe", stdin="second-password\n").returncode, 0)
        self.assertEqual(run("--data", self.data, "passwd", "nobody", stdin="second-password\n").returncode, 1)
        server = Server(BINARY, data=self.data).start()
        try:
            self.assertEqual(server.client().sign_in("zoe", "first-password").status, 401)
            self.assertEqual(server.client().sign_in("zoe", "second-password").status, 204)
        finally:
            server.stop()
        with sqlite3.connect(os.path.join(self.data, "korvex-server.db")) as db:
            hashes = [h for (h,) in db.execute("SELECT password_hash FROM teachers")]
        self.assertTrue(all(h.startswith("$argon2id$") for h in hashes))
        self.assertFalse(any("password" in h for h in hashes))
        self.assertEqual(run("--data", self.data, "remove-teacher", "zoe").returncode, 0)
        self.assertEqual(run("--data", self.data, "remove-teacher", "zoe").returncode, 1)
        self.assertEqual(run("--data", self.data, "list-teachers").stdout, "amy\tschool\tteacher\n")

    def test_schools_and_their_accounts(self):
        def status(*args, stdin="a-password\n"):
            return run("--data", self.data, *args, stdin=stdin).returncode
        # A first account on a service without schools makes one.
        self.assertEqual(status("add-teacher", "first"), 0)
        self.assertEqual(run("--data", self.data, "list-schools").stdout, "school\n")
        for name, expected in [("Nord", 0), ("Sud", 0), ("Nord", 1), (" Nord", 1), ("a\tb", 1)]:
            with self.subTest(school=name):
                self.assertEqual(status("add-school", name), expected)
        self.assertEqual(run("--data", self.data, "list-schools").stdout, "Nord\nSud\nschool\n")
        # With several schools an account names its own.
        done = run("--data", self.data, "add-teacher", "zoe", stdin="a-password\n")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
        self.assertEqual(status("add-teacher", "zoe", "--school", "Nord"), 0)
        self.assertEqual(status("add-admin", "amy", "--school", "Sud"), 0)
        self.assertEqual(status("add-teacher", "max", "--school", "Ouest"), 1)
        self.assertEqual(status("add-admin", "zoe", "--school", "Sud"), 1)  # one login across the service
        self.assertEqual(run("--data", self.data, "list-teachers").stdout,
                         "amy\tSud\tadmin\nfirst\tschool\tteacher\nzoe\tNord\tteacher\n")

    def passwords_on_a_terminal(self, first, second):
        main, side = pty.openpty()
        process = subprocess.Popen([BINARY, "--data", self.data, "add-teacher", "tty"], stdin=side, stdout=side,
                                   stderr=side)
        os.close(side)
        seen = b""
        for answer in (first, second):
            while b"assword" not in seen.split(b"\n")[-1]:
                # (Bounded: a prompt that never comes is a failure, not a hang.)
                ready, _, _ = select.select([main], [], [], 30)
                self.assertTrue(ready, "no password prompt after: %r" % seen)
                seen += os.read(main, 1024)
            os.write(main, answer.encode() + b"\n")
            seen += b"\n"
        status = process.wait(timeout=60)
        try:
            while True:
                seen += os.read(main, 1024)
        except OSError:
            pass
        os.close(main)
        return status, seen.decode(errors="replace")

    def test_a_terminal_is_asked_the_password_twice_without_echo(self):
        status, seen = self.passwords_on_a_terminal("tty-password-1", "tty-password-2")
        self.assertEqual(status, 1)
        self.assertIn("differ", seen)
        status, seen = self.passwords_on_a_terminal("tty-password-1", "tty-password-1")
        self.assertEqual(status, 0, seen)
        self.assertNotIn("tty-password-1", seen)
        self.assertEqual(run("--data", self.data, "list-teachers").stdout, "tty\tschool\tteacher\n")

    def test_the_default_data_folder_is_under_xdg_data_home(self):
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.scratch.name, "xdg"))
        self.assertEqual(run("add-teacher", "x", stdin="x-password\n", env=env).returncode, 0)
        self.assertTrue(os.path.exists(os.path.join(self.scratch.name, "xdg", "korvex-server", "korvex-server.db")))

    def test_a_backup_while_serving_is_a_whole_database(self):
        server = Server(BINARY, data=self.data)
        server.add_teacher("t", "t-password")
        server.start()
        try:
            client = server.client()
            client.sign_in("t", "t-password")
            for n in range(20):
                self.assertEqual(client.request("POST", "/api/v1/classes", {"name": f"C{n}"}).status, 201)
            copy = os.path.join(self.scratch.name, "copy.db")
            done = run("--data", self.data, "backup", copy)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(client.request("POST", "/api/v1/classes", {"name": "after"}).status, 201)
        finally:
            server.stop()
        with sqlite3.connect(copy) as db:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok")
            self.assertEqual(db.execute("SELECT count(*) FROM classes").fetchone()[0], 20)
        self.assertEqual([f for f in os.listdir(self.scratch.name) if f.startswith("copy.db.")], [])

    def test_sigterm_and_sigint_stop_with_status_0(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig):
                server = Server(BINARY, data=self.data).start()
                self.assertEqual(server.client().request("GET", "/api/v1/classes").status, 401)
                started = time.monotonic()
                self.assertEqual(server.stop(sig), 0)
                self.assertLess(time.monotonic() - started, 6)
                self.assertIn("korvex-server: stopped", server.log_text())

    def test_a_second_server_on_the_same_port_is_refused(self):
        # Two servers sharing a port would share its connections, and their data folders.
        server = Server(BINARY, data=self.data).start()
        try:
            other = os.path.join(self.scratch.name, "other")
            done = subprocess.run([BINARY, "--data", other, "--listen", f"127.0.0.1:{server.port}"],
                                  capture_output=True, text=True, timeout=10)
            self.assertEqual(done.returncode, 1)
            self.assertIn("cannot listen", done.stderr)
        finally:
            server.stop()

    def test_a_network_address_without_tls_warns_once(self):
        port = free_port()
        process = subprocess.Popen([BINARY, "--data", self.data, "--listen", f"0.0.0.0:{port}"],
                                   stderr=subprocess.PIPE, text=True)
        try:
            first = process.stderr.readline()
        finally:
            process.terminate()
            rest = process.communicate(timeout=15)[1]
        self.assertIn("warning", first)
        self.assertIn("TLS", first)
        self.assertNotIn("warning", rest)

    def test_tls_serves_https_with_secure_cookies(self):
        cert, key = os.path.join(self.scratch.name, "cert.pem"), os.path.join(self.scratch.name, "key.pem")
        made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                               "-days", "1", "-subj", "/CN=127.0.0.1"], capture_output=True)
        if made.returncode != 0:
            self.skipTest("openssl cannot make a certificate")
        server = Server(BINARY, data=self.data, extra=["--tls-cert", cert, "--tls-key", key])
        server.add_teacher("t", "t-password")
        server.start()
        try:
            context = ssl.create_default_context(cafile=cert)
            context.check_hostname = False
            connection = http.client.HTTPSConnection("127.0.0.1", server.port, context=context, timeout=10)
            connection.request("POST", "/api/v1/session", body=json.dumps({"login": "t", "password": "t-password"}),
                               headers={"Origin": f"https://127.0.0.1:{server.port}"})
            answer = connection.getresponse()
            answer.read()
            self.assertEqual(answer.status, 204)
            self.assertIn("; Secure", answer.getheader("Set-Cookie"))
        finally:
            server.stop()
        self.assertNotIn("warning", server.log_text())
        done = run("--data", self.data, "--listen", f"127.0.0.1:{free_port()}", "--tls-cert", cert, "--tls-key", cert)
        self.assertEqual(done.returncode, 1)


if __name__ == "__main__":
    unittest.main()
