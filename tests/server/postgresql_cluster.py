"""A throwaway PostgreSQL cluster for the tests: initdb into a unique temporary folder as an
unprivileged user (as `nobody` when the tests run as root, since PostgreSQL refuses root), its
Unix socket in that folder and a free loopback port whose connections need the role's password
(from a password file, as korvex-server takes it). Stopped and removed at the end.

    postgresql_cluster.py start STATE   starts one and writes where it is to STATE (JSON)
    postgresql_cluster.py stop STATE    stops it and removes its folder

Where no PostgreSQL is installed, start writes {"installed": false}: the tests that need it
skip, and fail instead when KORVEX_REQUIRE_POSTGRESQL=1."""

import glob
import json
import os
import pwd
import secrets
import shutil
import socket
import subprocess
import sys
import tempfile

ROLE = "korvex"
SKIP = 77


def bin_dir():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"),
                   key=lambda p: int(p.split("/")[4]) if p.split("/")[4].isdigit() else 0)
    if found:
        return os.path.dirname(found[-1])
    initdb = shutil.which("initdb")
    return os.path.dirname(initdb) if initdb else None


def required():
    return os.environ.get("KORVEX_REQUIRE_POSTGRESQL") == "1"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    """One cluster: its folder, port and password file; start() and stop() may be called again
    (to make the database go away for a while)."""

    def __init__(self, state=None):
        if state:
            self.__dict__.update(state)
            return
        self.installed = True
        self.bin = bin_dir()
        self.dir = tempfile.mkdtemp(prefix="korvex-pg-")
        self.port = free_port()
        self.role = ROLE
        self.password = secrets.token_hex(16)
        self.runas = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            os.chown(self.dir, user.pw_uid, user.pw_gid)
            self.runas = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups", "--"]
        self.pgpass = os.path.join(self.dir, "pgpass")
        descriptor = os.open(self.pgpass, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        with os.fdopen(descriptor, "w") as f:
            f.write(f"127.0.0.1:{self.port}:*:{self.role}:{self.password}\n")
        self.initdb()

    def state(self):
        return dict(self.__dict__)

    def tool(self, name, *args, check=True):
        return subprocess.run([*self.runas, os.path.join(self.bin, name), *args], check=check,
                              capture_output=True, text=True, timeout=120, cwd=self.dir)

    def initdb(self):
        pwfile = os.path.join(self.dir, "pwfile")
        with open(pwfile, "w") as f:
            f.write(self.password + "\n")
        if self.runas:
            os.chown(pwfile, pwd.getpwnam("nobody").pw_uid, -1)
        done = self.tool("initdb", "-D", os.path.join(self.dir, "data"), "-U", self.role, f"--pwfile={pwfile}",
                         "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C.UTF-8",
                         "--no-sync", check=False)
        os.unlink(pwfile)
        if done.returncode != 0:
            raise RuntimeError("initdb failed: " + done.stdout + done.stderr)

    def start(self):
        options = (f"-k {self.dir} -p {self.port} -c listen_addresses=127.0.0.1 -c max_connections=300 "
                   "-c shared_buffers=64MB")
        done = self.tool("pg_ctl", "-D", os.path.join(self.dir, "data"), "-o", options,
                         "-l", os.path.join(self.dir, "log"), "-w", "-t", "60", "start", check=False)
        if done.returncode != 0:
            raise RuntimeError("pg_ctl start failed: " + done.stdout + done.stderr + self.log())
        return self

    def stop(self, mode="fast"):
        self.tool("pg_ctl", "-D", os.path.join(self.dir, "data"), "-m", mode, "-w", "-t", "60", "stop", check=False)

    def remove(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def log(self):
        try:
            with open(os.path.join(self.dir, "log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def psql(self, database, sql):
        return subprocess.run([os.path.join(self.bin, "psql"), "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                               "-h", self.dir, "-p", str(self.port), "-U", self.role, "-d", database, "-c", sql],
                              check=True, capture_output=True, text=True, timeout=120).stdout

    def new_database(self):
        """A new empty database, and the URL korvex-server reaches it by (over TCP, with the
        password from the password file)."""
        name = "korvex_" + secrets.token_hex(6)
        self.psql("postgres", f"CREATE DATABASE {name}")
        return self.url(name)

    def url(self, name):
        return f"postgresql://{self.role}@127.0.0.1:{self.port}/{name}"

    def environment(self):
        return {**os.environ, "PGPASSFILE": self.pgpass}


def shared():
    """The cluster the test fixture started (KORVEX_TEST_POSTGRESQL_STATE), or None where no
    PostgreSQL is installed; exits with the skip status when there is none and none is required."""
    path = os.environ.get("KORVEX_TEST_POSTGRESQL_STATE")
    state = None
    if path and os.path.exists(path):
        with open(path) as f:
            state = json.load(f)
    if not state or not state.get("installed"):
        print("no PostgreSQL cluster" + (" (KORVEX_REQUIRE_POSTGRESQL=1: failing)" if required() else ": skipped"))
        sys.exit(1 if required() else SKIP)
    return Cluster(state)


def own():
    """A cluster of the caller's own, started; exits with the skip status where no PostgreSQL
    is installed (unless it is required)."""
    if not bin_dir():
        print("no PostgreSQL installed" + (" (KORVEX_REQUIRE_POSTGRESQL=1: failing)" if required() else ": skipped"))
        sys.exit(1 if required() else SKIP)
    return Cluster().start()


def write_state(path, state):
    temporary = path + ".tmp-" + secrets.token_hex(4)
    with open(temporary, "x") as f:
        json.dump(state, f)
    os.replace(temporary, path)


def main(command, path):
    if command == "start":
        if not bin_dir():
            write_state(path, {"installed": False})
            print("no PostgreSQL installed: its tests skip")
            return 0
        cluster = Cluster()
        try:
            cluster.start()
        except Exception:
            cluster.remove()
            raise
        write_state(path, cluster.state())
        print(f"PostgreSQL at 127.0.0.1:{cluster.port}, folder {cluster.dir}")
        return 0
    if command == "stop":
        if os.path.exists(path):
            with open(path) as f:
                state = json.load(f)
            if state.get("installed"):
                Cluster(state).remove()
            os.unlink(path)
        return 0
    print("usage: postgresql_cluster.py start|stop STATE", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]) if len(sys.argv) == 3 else main("", ""))
