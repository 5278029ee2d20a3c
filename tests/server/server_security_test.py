"""Who may do what on korvex-server, over real HTTP against the real program: other teachers,
pupils, no cookie, cross-site requests, malformed and hostile input, guessing passwords."""

import json
import os
import socket
import tempfile
import sys
import time
import unittest

from server_client import Server, pass_body, plan_numbers

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "build/korvex-server"

# One row of rhythm recognition (A), level 1 shown as 0, 10 questions, coefficient 2.
ONE_ROW = plan_numbers([(1, 1, 10, 2)])


def empty_rows(first):
    return [first] + [(0, 0)] * 8


class ServerRules(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(BINARY)
        cls.server.add_teacher("alice", "alice-password")
        cls.server.add_teacher("bob", "bob-password")
        cls.server.add_teacher("carol", "carol-password")
        cls.server.start()
        cls.alice = cls.server.client()
        assert cls.alice.sign_in("alice", "alice-password").status == 204
        cls.bob = cls.server.client()
        assert cls.bob.sign_in("bob", "bob-password").status == 204
        made = cls.alice.request("POST", "/api/v1/classes", {"name": "4e B"})
        assert made.status == 201, made.body
        cls.class_a = made.json()
        made = cls.alice.request("POST", f"/api/v1/classes/{cls.class_a['id']}/assignments",
                                 {"name": "Rythmes", "plan": ONE_ROW})
        assert made.status == 201, made.body
        cls.assignment_a = made.json()
        made = cls.bob.request("POST", "/api/v1/classes", {"name": "5e A"})
        cls.class_b = made.json()
        made = cls.bob.request("POST", f"/api/v1/classes/{cls.class_b['id']}/assignments",
                               {"name": "Other", "plan": ONE_ROW})
        cls.assignment_b = made.json()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def pupil(self, name="Léa", code=None):
        client = self.server.client()
        got = client.request("POST", "/api/v1/join", {"code": code or self.class_a["code"], "pupil": name})
        self.assertEqual(got.status, 200, got.body)
        return client, got.json()

    def passes_url(self, assignment=None):
        return f"/api/v1/assignments/{(assignment or self.assignment_a)['id']}/passes"

    def results(self, assignment=None):
        got = self.alice.request("GET", f"/api/v1/assignments/{(assignment or self.assignment_a)['id']}/results")
        self.assertEqual(got.status, 200)
        return got.json()

    def test_join_code_is_six_letters_and_digits_shown_in_two_threes(self):
        code = self.class_a["code"]
        self.assertRegex(code, r"^[A-Z0-9]{3}-[A-Z0-9]{3}$")
        client, joined = self.pupil(code=code.replace("-", "").lower())
        self.assertEqual(joined["class"]["id"], self.class_a["id"])
        links = {a["id"]: a["link"] for a in joined["assignments"]}
        self.assertEqual(links[self.assignment_a["id"]], "/a/" + self.assignment_a["id"])
        self.assertNotIn(self.assignment_b["id"], links)

    def test_cookies_are_http_only_strict_and_not_secure_without_tls(self):
        client = self.server.client()
        got = client.sign_in("alice", "alice-password")
        cookie = got.header("Set-Cookie")
        for part in ("HttpOnly", "SameSite=Strict", "Path=/"):
            self.assertIn(part, cookie)
        self.assertNotIn("Secure", cookie)
        token = cookie.split(";")[0].split("=", 1)[1]
        self.assertGreaterEqual(len(token), 43)  # 256 bits in base64

    def test_no_cookie_no_data(self):
        nobody = self.server.client()
        for method, path in [("GET", "/api/v1/classes"), ("GET", f"/api/v1/classes/{self.class_a['id']}"),
                             ("GET", f"/api/v1/assignments/{self.assignment_a['id']}/results"),
                             ("GET", f"/api/v1/assignments/{self.assignment_a['id']}/results.csv"),
                             ("GET", f"/api/v1/assignments/{self.assignment_a['id']}/plan")]:
            with self.subTest(path=path):
                got = nobody.request(method, path)
                self.assertEqual(got.status, 401)
                self.assertIn("error", got.json())
        got = nobody.request("POST", self.passes_url(), pass_body("nocookie-1", empty_rows((2, 20))))
        self.assertEqual(got.status, 401)
        got = nobody.request("POST", "/api/v1/classes", {"name": "x"})
        self.assertEqual(got.status, 401)

    def test_another_teachers_ids_answer_404(self):
        a, c = self.assignment_a["id"], self.class_a["id"]
        for method, path, body in [("GET", f"/api/v1/classes/{c}", None),
                                   ("POST", f"/api/v1/classes/{c}/assignments", {"name": "x", "plan": ONE_ROW}),
                                   ("GET", f"/api/v1/assignments/{a}/results", None),
                                   ("GET", f"/api/v1/assignments/{a}/results.csv", None),
                                   ("GET", f"/api/v1/assignments/{a}/plan", None),
                                   ("DELETE", f"/api/v1/assignments/{a}/passes/aaaaaaaaaaaaaaaa", None)]:
            with self.subTest(path=path, method=method):
                self.assertEqual(self.bob.request(method, path, body).status, 404)
        listed = self.bob.request("GET", "/api/v1/classes").json()["classes"]
        self.assertEqual([x["id"] for x in listed], [self.class_b["id"]])

    def test_a_pupil_cookie_opens_no_teacher_route(self):
        pupil, _ = self.pupil()
        for path in ["/api/v1/classes", f"/api/v1/classes/{self.class_a['id']}",
                     f"/api/v1/assignments/{self.assignment_a['id']}/results"]:
            with self.subTest(path=path):
                self.assertEqual(pupil.request("GET", path).status, 401)
        self.assertEqual(pupil.request("POST", "/api/v1/classes", {"name": "mine"}).status, 401)

    def test_a_pupil_reaches_only_the_plans_of_their_class(self):
        pupil, _ = self.pupil()
        got = pupil.request("GET", f"/api/v1/assignments/{self.assignment_a['id']}/plan")
        self.assertEqual(got.status, 200)
        self.assertEqual(got.json(), {"name": "Rythmes", "plan": ONE_ROW})
        self.assertEqual(pupil.request("GET", f"/api/v1/assignments/{self.assignment_b['id']}/plan").status, 404)
        got = pupil.request("POST", self.passes_url(self.assignment_b), pass_body("other-class-1", empty_rows((2, 20))))
        self.assertEqual(got.status, 404)

    def test_cross_site_changes_are_refused(self):
        evil = {"Origin": "http://evil.example"}
        pupil, _ = self.pupil()
        for client, path, body in [(self.alice, "/api/v1/classes", {"name": "x"}),
                                   (self.server.client(), "/api/v1/session", {"login": "alice", "password": "alice-password"}),
                                   (self.server.client(), "/api/v1/join", {"code": self.class_a["code"], "pupil": "x"}),
                                   (pupil, self.passes_url(), pass_body("crosssite-1", empty_rows((2, 20))))]:
            with self.subTest(path=path):
                self.assertEqual(client.request("POST", path, body, headers=evil).status, 403)
        # A change with a cookie and no Origin at all is refused too.
        self.assertEqual(self.alice.request("POST", "/api/v1/classes", {"name": "x"}, origin=False).status, 403)
        self.assertEqual(pupil.request("POST", self.passes_url(), pass_body("noorigin-1", empty_rows((2, 20))),
                                       origin=False).status, 403)
        self.assertEqual(self.results()["passes"], [p for p in self.results()["passes"]
                                                    if not p["finished_at"].startswith("crosssite")])

    def test_malformed_json_is_400(self):
        pupil, _ = self.pupil()
        for raw in [b"{", b"[]", b"\"text\"", b"{\"name\": \"\xff\"}", b""]:
            with self.subTest(raw=raw):
                got = self.alice.request("POST", "/api/v1/classes", raw=raw, content_type="application/json")
                self.assertEqual(got.status, 400)
                self.assertIn("error", got.json())
        self.assertEqual(pupil.request("POST", self.passes_url(), {"pass_id": "x"}).status, 400)

    def test_a_body_of_10_mb_is_413(self):
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as s:
            s.sendall((f"POST /api/v1/classes HTTP/1.1\r\nHost: 127.0.0.1:{self.server.port}\r\n"
                       f"Origin: {self.server.origin}\r\nContent-Type: application/json\r\n"
                       f"Content-Length: {10 * 1024 * 1024}\r\n\r\n").encode())
            try:
                s.sendall(b"{" + b" " * (1024 * 1024))
            except OSError:
                pass
            answer = s.recv(4096).decode("latin-1")
        self.assertTrue(answer.startswith("HTTP/1.1 413"), answer[:80])
        # The server goes on answering.
        self.assertEqual(self.alice.request("GET", "/api/v1/classes").status, 200)

    def test_a_client_trickling_its_headers_is_cut_and_others_are_answered(self):
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=30) as slow:
            slow.sendall(f"GET /api/v1/classes HTTP/1.1\r\nHost: 127.0.0.1:{self.server.port}\r\n".encode())
            started = time.monotonic()
            cut_after = None
            while time.monotonic() - started < 25:
                try:
                    slow.sendall(b"X")  # one byte of a header every 2 s: never idle for the read timeout
                    slow.settimeout(2)
                    if slow.recv(4096) == b"":
                        cut_after = time.monotonic() - started
                        break
                except socket.timeout:
                    self.assertEqual(self.alice.request("GET", "/api/v1/classes").status, 200)
                except OSError:
                    cut_after = time.monotonic() - started
                    break
        self.assertIsNotNone(cut_after, "the slow client was never cut")
        self.assertLess(cut_after, 14)

    def test_plans_outside_the_editors_ranges_are_422(self):
        url = f"/api/v1/classes/{self.class_a['id']}/assignments"
        cases = {"exercise 8": plan_numbers([(8, 1, 1, 3)]), "level 0": plan_numbers([(1, 0, 1, 3)]),
                 "level 11": plan_numbers([(1, 11, 1, 3)]), "questions 100": plan_numbers([(1, 1, 100, 3)]),
                 "questions -10": plan_numbers([(1, 1, -10, 3)]), "coefficient 0": plan_numbers([(1, 1, 1, 0)]),
                 "coefficient 4": plan_numbers([(1, 1, 1, 4)]), "no exercise": plan_numbers([]),
                 "empty row level 12": plan_numbers([(1, 1, 1, 3), (0, 12, 1, 3)])}
        for name, plan in cases.items():
            with self.subTest(name):
                self.assertEqual(self.alice.request("POST", url, {"name": "bad", "plan": plan}).status, 422)
        for name, plan in {"35 numbers": ONE_ROW[:35], "a text": ONE_ROW[:35] + ["1"], "a fraction": ONE_ROW[:35] + [1.5]}.items():
            with self.subTest(name):
                self.assertIn(self.alice.request("POST", url, {"name": "bad", "plan": plan}).status, (400, 422))
        edges = plan_numbers([(7, 10, 99, 1), (1, 1, -9, 3)])
        self.assertEqual(self.alice.request("POST", url, {"name": "edges", "plan": edges}).status, 201)

    def test_inconsistent_passes_are_422(self):
        pupil, _ = self.pupil()
        cases = {"possible not the plan's": empty_rows((2, 18)), "points over possible": empty_rows((22, 20)),
                 "points not a multiple of the coefficient": empty_rows((3, 20)),
                 "negative points": empty_rows((-2, 20)),
                 "points on an empty row": [(2, 20), (2, 0)] + [(0, 0)] * 7,
                 "possible on an empty row": [(2, 20), (0, 3)] + [(0, 0)] * 7}
        for n, (name, rows) in enumerate(cases.items()):
            with self.subTest(name):
                self.assertEqual(pupil.request("POST", self.passes_url(), pass_body(f"inconsistent-{n}", rows)).status, 422)
        for n, body in enumerate([pass_body("eightrows-1", empty_rows((2, 20))[:8]),
                                  pass_body("badtime-01", empty_rows((2, 20)), finished="yesterday"),
                                  pass_body("bad id with blanks", empty_rows((2, 20)))]):
            with self.subTest(n=n):
                self.assertEqual(pupil.request("POST", self.passes_url(), body).status, 400)

    def test_a_pass_is_graded_as_the_final_screen_does_and_recorded_once(self):
        pupil, joined = self.pupil("Grade Tester")
        got = pupil.request("POST", self.passes_url(), pass_body("grade-test-0001", empty_rows((14, 20))))
        self.assertEqual(got.status, 201, got.body)
        first = got.json()["id"]
        again = pupil.request("POST", self.passes_url(), pass_body("grade-test-0001", empty_rows((14, 20))))
        self.assertEqual((again.status, again.json()["id"]), (200, first))
        other = pupil.request("POST", self.passes_url(), pass_body("grade-test-0001", empty_rows((16, 20))))
        self.assertEqual(other.status, 409)
        mine = [p for p in self.results()["passes"] if p["id"] == first]
        self.assertEqual(len(mine), 1)
        # 7 right answers of 10 at coefficient 2: 14 points of 20, grade 14.
        self.assertEqual((mine[0]["points"], mine[0]["possible"], mine[0]["grade"]), (14, 20, 14))
        self.assertEqual(mine[0]["pupil"], "Grade Tester")

    def test_grades_of_the_final_screens_examples(self):
        url = f"/api/v1/classes/{self.class_a['id']}/assignments"
        # 9 of 12 gives 15, 3 of 24 gives 2 (single-precision factor), 21 of 24 gives 17.
        for n, (coefficient, questions, points, grade) in enumerate([(3, 4, 9, 15), (3, 8, 3, 2), (3, 8, 21, 17), (1, 5, 5, 20)]):
            with self.subTest(points=points, possible=coefficient * questions):
                made = self.alice.request("POST", url, {"name": f"g{n}", "plan": plan_numbers([(7, 3, questions, coefficient)])})
                pupil, _ = self.pupil("Grades")
                url_p = f"/api/v1/assignments/{made.json()['id']}/passes"
                self.assertEqual(pupil.request("POST", url_p, pass_body(f"grades-{n:04d}", empty_rows((points, coefficient * questions)))).status, 201)
                got = self.alice.request("GET", f"/api/v1/assignments/{made.json()['id']}/results").json()
                self.assertEqual(got["passes"][0]["grade"], grade)

    def test_outside_texts_are_kept_exactly_or_refused(self):
        for name in ["O'Brien \"Bob\"", "<script>alert(1)</script>", "Robert'); DROP TABLE passes;--", "Zoë Ünal", "x" * 40]:
            with self.subTest(name=name):
                pupil, joined = self.pupil(name)
                self.assertEqual(joined["pupil"]["name"], name)
        for name in ["", "bell\u0007", "line\nbreak", "tab\tx", "del\u007f", "c1\u0085", "x" * 41, "   "]:
            with self.subTest(name=name):
                got = self.server.client().request("POST", "/api/v1/join", {"code": self.class_a["code"], "pupil": name})
                self.assertEqual(got.status, 422)
        pupils = self.alice.request("GET", f"/api/v1/classes/{self.class_a['id']}").json()["pupils"]
        self.assertIn("Robert'); DROP TABLE passes;--", [p["name"] for p in pupils])
        self.assertEqual(self.alice.request("GET", "/api/v1/classes").status, 200)

    def test_the_teacher_renames_and_merges_pupils(self):
        made = self.alice.request("POST", "/api/v1/classes", {"name": "Merging"}).json()
        assignment = self.alice.request("POST", f"/api/v1/classes/{made['id']}/assignments",
                                        {"name": "M", "plan": ONE_ROW}).json()
        url = f"/api/v1/assignments/{assignment['id']}/passes"
        ids = {}
        for name, points, day in [("Lea", 14, 3), ("Léa B.", 20, 4)]:
            pupil = self.server.client()
            ids[name] = pupil.request("POST", "/api/v1/join", {"code": made["code"], "pupil": name}).json()["pupil"]["id"]
            body = pass_body(f"merge-{points}-pass", empty_rows((points, 20)), finished=f"2027-01-0{day}T10:00:00+01:00")
            self.assertEqual(pupil.request("POST", url, body).status, 201)
        # A false start's name: the teacher merges one pupil into the other, and renames them.
        self.assertEqual(self.bob.request("POST", f"/api/v1/pupils/{ids['Lea']}/merge", {"into": ids["Léa B."]}).status, 404)
        self.assertEqual(self.alice.request("POST", f"/api/v1/pupils/{ids['Lea']}", {"name": "Léa B."}).status, 409)
        self.assertEqual(self.alice.request("POST", f"/api/v1/pupils/{ids['Lea']}/merge", {"into": ids["Léa B."]}).status, 204)
        self.assertEqual(self.alice.request("POST", f"/api/v1/pupils/{ids['Léa B.']}", {"name": "Léa Bernard"}).status, 204)
        got = self.alice.request("GET", f"/api/v1/assignments/{assignment['id']}/results").json()
        self.assertEqual([(p["pupil"], p["grade"]) for p in got["passes"]], [("Léa Bernard", 14), ("Léa Bernard", 20)])
        self.assertEqual([(p["name"], p["first"], p["best"]) for p in got["pupils"]], [("Léa Bernard", 14, 20)])
        other_class = self.alice.request("POST", "/api/v1/classes", {"name": "Elsewhere"}).json()
        pupil = self.server.client()
        elsewhere = pupil.request("POST", "/api/v1/join", {"code": other_class["code"], "pupil": "X"}).json()["pupil"]["id"]
        self.assertEqual(self.alice.request("POST", f"/api/v1/pupils/{elsewhere}/merge", {"into": ids["Léa B."]}).status, 422)

    def test_a_wrong_join_code_is_404(self):
        got = self.server.client().request("POST", "/api/v1/join", {"code": "ZZZ-ZZZ" if self.class_a["code"] != "ZZZ-ZZZ" else "YYY-YYY", "pupil": "x"})
        self.assertEqual(got.status, 404)

    def test_signing_out_ends_the_session(self):
        client = self.server.client()
        self.assertEqual(client.sign_in("alice", "alice-password").status, 204)
        token = dict(client.cookies)
        self.assertEqual(client.request("DELETE", "/api/v1/session").status, 204)
        client.cookies = token
        self.assertEqual(client.request("GET", "/api/v1/classes").status, 401)

    def test_pages_allow_no_inline_script(self):
        got = self.alice.request("GET", "/api/v1/classes")
        policy = got.header("Content-Security-Policy")
        script = [d for d in policy.split(";") if d.strip().startswith("script-src")]
        self.assertTrue(all("unsafe-inline" not in d for d in script))
        self.assertIn("default-src", policy)

    def test_the_log_has_one_line_a_request_without_secrets(self):
        pupil, _ = self.pupil("Secret Name")
        pupil.request("POST", self.passes_url(), pass_body("logcheck-0001", empty_rows((2, 20))))
        time.sleep(0.2)
        log = self.server.log_text()
        for secret in ["Secret Name", "alice-password", pupil.cookies.get("korvex_pupil"), "korvex_teacher="]:
            self.assertNotIn(secret, log)
        self.assertRegex(log, r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ POST /api/v1/assignments/\w+/passes 201 [\d.]+ ms")


class PupilsLink(unittest.TestCase):
    def test_the_link_is_the_korvex_page_with_its_files_beside_it(self):
        site = tempfile.TemporaryDirectory(prefix="korvex-site-")
        with open(os.path.join(site.name, "index.html"), "w") as f:
            f.write('<!DOCTYPE html><script src="korvex.js"></script>')
        with open(os.path.join(site.name, "korvex.js"), "w") as f:
            f.write("// the page")
        server = Server(BINARY, site=site.name)
        try:
            server.add_teacher("t", "t-password")
            server.start()
            teacher = server.client()
            teacher.sign_in("t", "t-password")
            made = teacher.request("POST", "/api/v1/classes", {"name": "C"}).json()
            link = teacher.request("POST", f"/api/v1/classes/{made['id']}/assignments",
                                   {"name": "A", "plan": ONE_ROW}).json()["link"]
            pupil = server.client()
            for path, body in [(link, b'<!DOCTYPE html><script src="korvex.js"></script>'), ("/", None),
                               (link.rsplit("/", 1)[0] + "/korvex.js", b"// the page"), ("/korvex.js", b"// the page")]:
                with self.subTest(path=path):
                    got = pupil.request("GET", path)
                    self.assertEqual(got.status, 200)
                    if body:
                        self.assertEqual(got.body, body)
                    self.assertNotIn("'unsafe-inline'", [d for d in got.header("Content-Security-Policy").split(";")
                                                         if "script-src" in d][0])
            self.assertEqual(pupil.request("GET", "/a/nosuchassignment00").status, 404)
        finally:
            server.close()
            site.cleanup()


class SigninSlowdown(unittest.TestCase):
    def setUp(self):
        self.server = Server(BINARY)
        self.server.add_teacher("carol", "carol-password")
        self.server.add_teacher("dave", "dave-password")
        self.server.start()

    def tearDown(self):
        self.server.close()

    def test_fifty_wrong_passwords_slow_the_login_and_the_address_down_and_tell_nothing(self):
        # An unknown login answers exactly as a wrong password does.
        unknown = self.server.client().sign_in("nobody-here", "x")
        wrong = self.server.client().sign_in("dave", "not-daves")
        self.assertEqual((unknown.status, unknown.body), (401, wrong.body))
        client = self.server.client()
        statuses = [client.sign_in("carol", f"wrong-{n}").status for n in range(50)]
        self.assertEqual(statuses[:3], [401] * 3)
        self.assertGreaterEqual(statuses.count(429), 44)
        # The right password waits too, while the login is slowed down, and so does another
        # login from the same address.
        for login, password in [("carol", "carol-password"), ("dave", "dave-password")]:
            with self.subTest(login=login):
                got = client.sign_in(login, password)
                self.assertEqual(got.status, 429)
                self.assertGreater(int(got.header("Retry-After")), 0)
                self.assertIn("error", got.json())


if __name__ == "__main__":
    unittest.main()
