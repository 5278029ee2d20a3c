"""Two schools on one korvex-server, each with two teachers and an administrator, against the
real program: who may do what with every class, assignment, pass, pupil and teacher account,
as one table of actor x resource x action -> status, and the administrator's pages."""

import re
import sys
import unittest
import urllib.parse

from server_client import Server, pass_body, plan_numbers

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "build/korvex-server"
FORM = "application/x-www-form-urlencoded"
ONE_ROW = plan_numbers([(1, 1, 10, 2)])
PASS_ROWS = [(14, 20)] + [(0, 0)] * 8

# school: (its administrator, its two teachers)
SCHOOLS = {"Nord": ("nadia", ["alice", "anna"]), "Sud": ("sam", ["bob", "bea"])}


def form(**fields):
    return urllib.parse.urlencode(fields).encode()


def password(login):
    return f"{login}-password"


# Who asks, as seen from a resource of one school: its class's own teacher, the other teacher
# of that school, the school's administrator, the other school's teacher and administrator,
# and no one signed in.
OWNER, COLLEAGUE, ADMIN, OTHER_TEACHER, OTHER_ADMIN, NOBODY = (
    "owner", "colleague", "admin", "other teacher", "other admin", "nobody")

# (resource, action) -> expected status for each actor. A class, an assignment, a pass and a
# pupil belong to the owner's class; "teacher" is a teacher account of the school.
READ = {OWNER: 200, COLLEAGUE: 404, ADMIN: 200, OTHER_TEACHER: 404, OTHER_ADMIN: 404, NOBODY: 401}
CHANGE_API = {OWNER: None, COLLEAGUE: 404, ADMIN: 403, OTHER_TEACHER: 404, OTHER_ADMIN: 404, NOBODY: 401}
MANAGE = {OWNER: 404, COLLEAGUE: 404, ADMIN: 303, OTHER_TEACHER: 404, OTHER_ADMIN: 404, NOBODY: 401}
TABLE = [
    ("class", "GET /api/v1/classes/{class}", READ),
    ("class", "GET /teacher/classes/{class}", READ),
    ("class", "POST /api/v1/classes/{class}/assignments", dict(CHANGE_API, owner=201)),
    ("class", "POST /teacher/classes/{class}/assignments (form)", dict(CHANGE_API, owner=303)),
    ("assignment", "GET /api/v1/assignments/{assignment}/results", READ),
    ("assignment", "GET /api/v1/assignments/{assignment}/results.csv", READ),
    ("assignment", "GET /api/v1/assignments/{assignment}/plan", READ),
    ("assignment", "GET /teacher/assignments/{assignment}", READ),
    ("assignment", "GET /teacher/assignments/{assignment}/results.csv", READ),
    ("pass", "GET /teacher/assignments/{assignment}/passes/{pass}/remove", dict(CHANGE_API, owner=200)),
    ("pass", "DELETE /api/v1/assignments/{assignment}/passes/{pass}", dict(CHANGE_API, owner=204)),
    ("pass", "POST /teacher/assignments/{assignment}/passes/{pass}/remove (form)", dict(CHANGE_API, owner=303)),
    ("pupil", "GET /teacher/assignments/{assignment}/pupils/{pupil}", READ),
    ("pupil", "POST /api/v1/pupils/{pupil}", dict(CHANGE_API, owner=204)),
    ("pupil", "POST /teacher/pupils/{pupil}/rename (form)", dict(CHANGE_API, owner=303)),
    ("teacher", "POST /teacher/teachers/{teacher}/password (form)", MANAGE),
    ("teacher", "GET /teacher/teachers/{teacher}/remove", dict(MANAGE, admin=200)),
    ("teacher", "POST /teacher/teachers/{teacher}/remove (form)", MANAGE),
    ("administrator", "POST /teacher/teachers/{administrator}/password (form)", dict(MANAGE, admin=404)),
    ("administrator", "POST /teacher/teachers/{administrator}/remove (form)", dict(MANAGE, admin=404)),
]


class Schools(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(BINARY)
        for school, (admin, teachers) in SCHOOLS.items():
            assert cls.server.command("add-school", school).returncode == 0
            done = cls.server.command("add-admin", admin, "--school", school, stdin=password(admin) + "\n")
            assert done.returncode == 0, done.stderr
            for login in teachers:
                done = cls.server.command("add-teacher", login, "--school", school, stdin=password(login) + "\n")
                assert done.returncode == 0, done.stderr
        cls.server.start()
        cls.clients = {}
        for admin, teachers in SCHOOLS.values():
            for login in [admin, *teachers]:
                cls.clients[login] = cls.signed_in(login)
        cls.clients[None] = cls.server.client()
        # Each school's first teacher has a class with an assignment, a pupil and a pass.
        cls.made = {}
        for school, (admin, teachers) in SCHOOLS.items():
            owner = cls.clients[teachers[0]]
            made = owner.request("POST", "/api/v1/classes", {"name": f"4e {school}"})
            assert made.status == 201, made.body
            class_id = made.json()["id"]
            made = owner.request("POST", f"/api/v1/classes/{class_id}/assignments", {"name": "Rythmes", "plan": ONE_ROW})
            assert made.status == 201, made.body
            assignment = made.json()
            pupil = cls.server.client()
            joined = pupil.request("POST", "/api/v1/join", {"code": cls.class_code(owner, class_id),
                                                            "pupil": f"Léa {school}"})
            assert joined.status == 200, joined.body
            cls.made[school] = {"class": class_id, "assignment": assignment["id"], "pupil_client": pupil,
                                "pupil": joined.json()["pupil"]["id"], "pupil_name": f"Léa {school}",
                                # Made by the command just before the teacher's: the id before.
                                "administrator": str(int(cls.account_id(teachers[0])) - 1)}
        cls.counter = 0

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    @classmethod
    def signed_in(cls, login):
        client = cls.server.client()
        got = client.sign_in(login, password(login))
        assert got.status == 204, (login, got.status, got.body)
        return client

    @staticmethod
    def class_code(owner, class_id):
        return owner.request("GET", f"/api/v1/classes/{class_id}").json()["code"]

    @classmethod
    def account_id(cls, login):
        """A teacher's id, as their administrator's page links it."""
        for admin, teachers in SCHOOLS.values():
            page = cls.clients[admin].request("GET", "/teacher?lang=en").body.decode()
            found = re.search(r'<td>' + re.escape(login) + r'</td>.*?/teacher/teachers/(\d+)/password', page)
            if found:
                return found.group(1)
        return None

    def new_pass(self, school):
        Schools.counter += 1
        made = self.made[school]
        got = made["pupil_client"].request("POST", f"/api/v1/assignments/{made['assignment']}/passes",
                                           pass_body(f"school-pass-{Schools.counter:04d}", PASS_ROWS))
        self.assertEqual(got.status, 201, got.body)
        return got.json()["id"]

    def new_teacher(self, school):
        """A teacher account of the school, made by its administrator from the web."""
        Schools.counter += 1
        login = f"temp{Schools.counter}"
        got = self.clients[SCHOOLS[school][0]].request("POST", "/teacher/teachers", content_type=FORM,
                                                       raw=form(login=login, password=password(login)))
        self.assertEqual(got.status, 303, got.body)
        return self.account_id(login)

    def actor(self, who, school):
        """The login that plays the part, for a resource of the school."""
        other = "Sud" if school == "Nord" else "Nord"
        admin, teachers = SCHOOLS[school]
        other_admin, other_teachers = SCHOOLS[other]
        return {OWNER: teachers[0], COLLEAGUE: teachers[1], ADMIN: admin, OTHER_TEACHER: other_teachers[0],
                OTHER_ADMIN: other_admin, NOBODY: None}[who]

    def ask(self, client, action, school, resource):
        made = self.made[school]
        ids = {"class": made["class"], "assignment": made["assignment"], "pupil": made["pupil"],
               "administrator": made["administrator"]}
        if resource == "pass":
            ids["pass"] = self.new_pass(school)
        if resource == "teacher":
            ids["teacher"] = self.new_teacher(school)
        method, path = action.split(" ", 2)[:2]
        path = path.format(**ids)
        if action.endswith("(form)"):
            fields = {"name": made["pupil_name"], "password": "a-new-password"}
            if "/assignments" in path and "/classes/" in path:
                fields = {"name": "Form", **{f"{k}{r}": v for r in range(1, 10)
                                             for k, v in (("exercise", 1 if r == 1 else 0), ("level", 0),
                                                          ("questions", 10), ("coefficient", 2))}}
            return client.request(method, path, raw=form(**fields), content_type=FORM)
        body = None
        if method == "POST" and path.endswith("/assignments"):
            body = {"name": "More", "plan": ONE_ROW}
        elif method == "POST":
            body = {"name": made["pupil_name"]}
        return client.request(method, path, body)

    def test_who_may_do_what_across_two_schools(self):
        for school in SCHOOLS:
            for resource, action, expected in TABLE:
                for who, status in expected.items():
                    with self.subTest(school=school, action=action, actor=who):
                        got = self.ask(self.clients[self.actor(who, school)], action, school, resource)
                        self.assertEqual(got.status, status, got.body[:200])

    def test_each_account_lists_only_the_classes_it_may_see(self):
        for school, (admin, teachers) in SCHOOLS.items():
            own = {self.made[school]["class"]}
            for login, expected in [(admin, own), (teachers[0], own), (teachers[1], set())]:
                with self.subTest(login=login):
                    got = self.clients[login].request("GET", "/api/v1/classes")
                    self.assertEqual(got.status, 200)
                    self.assertEqual({c["id"] for c in got.json()["classes"]}, expected)

    def test_an_administrator_makes_no_class(self):
        got = self.clients["nadia"].request("POST", "/api/v1/classes", {"name": "5e"})
        self.assertEqual(got.status, 403)
        got = self.clients["nadia"].request("POST", "/teacher/classes", raw=form(name="5e"), content_type=FORM)
        self.assertEqual(got.status, 403)

    def test_the_school_page_in_three_languages_without_script(self):
        for lang, heading in [("fr", "<h1>École: Nord</h1>"), ("en", "<h1>School: Nord</h1>"),
                              ("de", "<h1>Schule: Nord</h1>")]:
            with self.subTest(lang=lang):
                got = self.clients["nadia"].request("GET", f"/teacher?lang={lang}")
                self.assertEqual(got.status, 200)
                page = got.body.decode()
                self.assertIn(heading, page)
                self.assertNotIn("<script", page)
                self.assertIn("4e Nord", page)
                self.assertNotIn("4e Sud", page)
                self.assertIn("<td>alice</td>", page)
                self.assertNotIn("<td>bob</td>", page)
                self.assertNotIn("<td>nadia</td>", page)  # an administrator is managed from the command line
        # The administrator reads a class without its forms, and results without removing.
        page = self.clients["nadia"].request("GET", f"/teacher/classes/{self.made['Nord']['class']}").body.decode()
        self.assertIn("Léa Nord", page)
        self.assertNotIn('action="/teacher/classes/', page)
        self.assertNotIn('action="/teacher/pupils/', page)
        self.new_pass("Nord")
        page = self.clients["nadia"].request("GET", f"/teacher/assignments/{self.made['Nord']['assignment']}").body.decode()
        self.assertIn("Léa Nord", page)
        self.assertNotIn("/remove", page)

    def test_the_administrator_adds_resets_and_removes_a_teacher(self):
        nadia = self.clients["nadia"]
        for fields, status in [({"login": "tom", "password": "short"}, 422),
                               ({"login": " tom", "password": "tom-password"}, 422),
                               ({"login": "bob", "password": "tom-password"}, 409),  # taken in another school
                               ({"login": "tom", "password": "tom-password"}, 303)]:
            with self.subTest(fields=fields):
                got = nadia.request("POST", "/teacher/teachers", raw=form(**fields), content_type=FORM)
                self.assertEqual(got.status, status, got.body[:200])
        tom = self.signed_in("tom")
        made = tom.request("POST", "/api/v1/classes", {"name": "6e"})
        self.assertEqual(made.status, 201)
        tom_id = self.account_id("tom")
        # A form from another site, or without the session's token, changes nothing.
        got = nadia.request("POST", f"/teacher/teachers/{tom_id}/password", raw=form(password="other-password"),
                            content_type=FORM, headers={"Origin": "http://evil.example"})
        self.assertEqual(got.status, 403)
        got = nadia.request("POST", f"/teacher/teachers/{tom_id}/password", raw=form(password="other-password"),
                            content_type=FORM, origin=False)
        self.assertEqual(got.status, 403)
        self.assertEqual(tom.request("GET", "/api/v1/classes").status, 200)
        # A new password ends the old one's sessions.
        got = nadia.request("POST", f"/teacher/teachers/{tom_id}/password", raw=form(password="other-password"),
                            content_type=FORM)
        self.assertEqual(got.status, 303)
        self.assertEqual(tom.request("GET", "/api/v1/classes").status, 401)
        self.assertEqual(self.server.client().sign_in("tom", "tom-password").status, 401)
        tom = self.server.client()
        self.assertEqual(tom.sign_in("tom", "other-password").status, 204)
        # Removed after the confirmation page: their classes go with them.
        page = nadia.request("GET", f"/teacher/teachers/{tom_id}/remove?lang=en").body.decode()
        self.assertIn("Remove this teacher?", page)
        got = nadia.request("POST", f"/teacher/teachers/{tom_id}/remove", raw=form(), content_type=FORM)
        self.assertEqual(got.status, 303)
        self.assertEqual(tom.request("GET", "/api/v1/classes").status, 401)
        self.assertEqual(nadia.request("GET", f"/api/v1/classes/{made.json()['id']}").status, 404)
        self.assertEqual(self.server.command("list-teachers").stdout.count("tom\t"), 0)


if __name__ == "__main__":
    unittest.main()
