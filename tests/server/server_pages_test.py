"""The teacher's pages of korvex-server, as a browser without script uses them, against the
real program: forms and their tokens, escaping, languages, the plan form and .MAS upload,
results, CSV, removing a pass after a confirmation."""

import html
import re
import sys
import unittest
import urllib.parse

from server_client import Server, pass_body, plan_numbers

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "build/korvex-server"
FORM = "application/x-www-form-urlencoded"


def form(**fields):
    return urllib.parse.urlencode(fields).encode()


def mas_file(rows):
    """A test file as the editor writes it: "KVX" and nine lines of four numbers, each after its
    sign position, the first three padded to 14 characters, CR LF."""
    lines = ["KVX"]
    for r in range(9):
        numbers = rows[r] if r < len(rows) else (0, 1, 1, 3)
        fields = [("-" if n < 0 else " ") + str(abs(n)) + " " for n in numbers]
        lines.append("".join(f.ljust(14) for f in fields[:3]) + fields[3])
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def multipart(fields, files):
    boundary = "korvexboundary7391"
    out = b""
    for name, value in fields.items():
        out += f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"\r\n\r\n{value}\r\n".encode()
    for name, (filename, content) in files.items():
        out += (f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"; filename=\"{filename}\"\r\n"
                f"Content-Type: application/octet-stream\r\n\r\n").encode() + content + b"\r\n"
    out += f"--{boundary}--\r\n".encode()
    return out, f"multipart/form-data; boundary={boundary}"


def form_token(page):
    found = re.search(r'name="form_token" value="([^"]+)"', page)
    return html.unescape(found.group(1)) if found else None


class TeacherPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(BINARY)
        cls.server.add_teacher("alice", "alice-password")
        cls.server.add_teacher("bob", "bob-password")
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def signed_in(self, login="alice"):
        client = self.server.client()
        got = client.request("POST", "/teacher/sign-in", raw=form(login=login, password=f"{login}-password"),
                             content_type=FORM)
        self.assertEqual((got.status, got.header("Location")), (303, "/teacher"))
        return client

    def new_class(self, client, name):
        got = client.request("POST", "/teacher/classes", raw=form(name=name), content_type=FORM)
        self.assertEqual(got.status, 303)
        return got.header("Location")

    def plan_form(self, name, rows):
        fields = {"name": name}
        for r in range(9):
            exercise, level, questions, coefficient = rows[r] if r < len(rows) else (0, 0, 1, 3)
            fields.update({f"exercise{r + 1}": exercise, f"level{r + 1}": level, f"questions{r + 1}": questions,
                           f"coefficient{r + 1}": coefficient})
        return form(**fields)

    def test_the_sign_in_page_and_a_wrong_password(self):
        client = self.server.client()
        page = client.request("GET", "/teacher?lang=en")
        self.assertEqual(page.status, 401)
        self.assertIn('name="password"', page.body.decode())
        got = client.request("POST", "/teacher/sign-in?lang=en", raw=form(login="alice", password="nope"), content_type=FORM)
        self.assertEqual(got.status, 401)
        self.assertIn("Wrong login or password.", got.body.decode())

    def test_the_pages_carry_a_policy_without_inline_script_and_no_script(self):
        client = self.signed_in()
        location = self.new_class(client, "Policy")
        for path in ["/teacher", location]:
            got = client.request("GET", path)
            policy = got.header("Content-Security-Policy")
            self.assertNotIn("unsafe-inline", policy)
            self.assertIn("default-src 'none'", policy)
            self.assertNotIn("<script", got.body.decode().lower())

    def test_outside_texts_are_escaped_in_the_pages(self):
        client = self.signed_in()
        location = self.new_class(client, "<script>alert('x')</script> & \"co\"")
        page = client.request("GET", location).body.decode()
        self.assertNotIn("<script>alert", page)
        self.assertIn("&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt; &amp; &quot;co&quot;", page)
        self.assertEqual(client.request("POST", location + "/assignments", raw=self.plan_form("<b>T</b>", [(1, 0, 1, 3)]),
                                        content_type=FORM).status, 303)
        class_id = location.rsplit("/", 1)[1]
        assignment = client.request("GET", f"/api/v1/classes/{class_id}").json()["assignments"][0]
        pupil = self.server.client()
        code = client.request("GET", f"/api/v1/classes/{class_id}").json()["code"]
        pupil.request("POST", "/api/v1/join", {"code": code, "pupil": "<img src=x onerror=alert(1)>"})
        pupil.request("POST", f"/api/v1/assignments/{assignment['id']}/passes", pass_body("escape-pass-1", [(3, 3)] + [(0, 0)] * 8))
        results = client.request("GET", f"/teacher/assignments/{assignment['id']}").body.decode()
        self.assertNotIn("<img src=x", results)
        self.assertIn("&lt;img src=x onerror=alert(1)&gt;", results)
        self.assertIn("&lt;b&gt;T&lt;/b&gt;", results)
        self.assertIn("<svg", results)

    def test_forms_need_this_servers_origin_or_the_form_token(self):
        client = self.signed_in()
        home = client.request("GET", "/teacher").body.decode()
        token = form_token(home)
        self.assertTrue(token)
        # No Origin and no token: refused. A foreign Origin, even with the token: refused.
        got = client.request("POST", "/teacher/classes", raw=form(name="x"), content_type=FORM, origin=False)
        self.assertEqual(got.status, 403)
        got = client.request("POST", "/teacher/classes", raw=form(name="x", form_token=token), content_type=FORM,
                             headers={"Origin": "http://evil.example"})
        self.assertEqual(got.status, 403)
        got = client.request("POST", "/teacher/classes", raw=form(name="x", form_token="wrong" + token),
                             content_type=FORM, origin=False)
        self.assertEqual(got.status, 403)
        # The token alone (a browser that sends no Origin) is enough.
        got = client.request("POST", "/teacher/classes", raw=form(name="By token", form_token=token), content_type=FORM,
                             origin=False)
        self.assertEqual(got.status, 303)

    def test_pupils_are_renamed_and_merged_from_the_class_page(self):
        client = self.signed_in()
        location = self.new_class(client, "Names")
        class_id = location.rsplit("/", 1)[1]
        code = client.request("GET", f"/api/v1/classes/{class_id}").json()["code"]
        for name in ["Tom", "Tom S"]:
            self.server.client().request("POST", "/api/v1/join", {"code": code, "pupil": name})
        pupils = {p["name"]: p["id"] for p in client.request("GET", f"/api/v1/classes/{class_id}").json()["pupils"]}
        page = client.request("GET", location).body.decode()
        self.assertIn(f'action="/teacher/pupils/{pupils["Tom"]}/merge"', page)
        token = form_token(page)
        got = client.request("POST", f"/teacher/pupils/{pupils['Tom']}/merge", raw=form(into=pupils["Tom S"], form_token=token),
                             content_type=FORM, origin=False)
        self.assertEqual((got.status, got.header("Location")), (303, location))
        got = client.request("POST", f"/teacher/pupils/{pupils['Tom S']}/rename", raw=form(name="Tom <S>", form_token=token),
                             content_type=FORM, origin=False)
        self.assertEqual(got.status, 303)
        names = [p["name"] for p in client.request("GET", f"/api/v1/classes/{class_id}").json()["pupils"]]
        self.assertEqual(names, ["Tom <S>"])
        self.assertIn("Tom &lt;S&gt;", client.request("GET", location).body.decode())

    def test_another_teachers_pages_answer_404(self):
        alice = self.signed_in()
        location = self.new_class(alice, "Alice's")
        class_id = location.rsplit("/", 1)[1]
        alice.request("POST", location + "/assignments", raw=self.plan_form("A", [(2, 3, 5, 1)]), content_type=FORM)
        assignment = alice.request("GET", f"/api/v1/classes/{class_id}").json()["assignments"][0]["id"]
        bob = self.signed_in("bob")
        for path in [location, f"/teacher/assignments/{assignment}", f"/teacher/assignments/{assignment}/results.csv",
                     f"/teacher/assignments/{assignment}/passes/aaaaaaaaaaaaaaaa/remove"]:
            with self.subTest(path=path):
                self.assertEqual(bob.request("GET", path).status, 404)
        got = bob.request("POST", location + "/assignments", raw=self.plan_form("B", [(2, 3, 5, 1)]), content_type=FORM)
        self.assertEqual(got.status, 404)

    def test_the_plan_form_and_a_mas_file_make_the_same_plan(self):
        client = self.signed_in()
        location = self.new_class(client, "Plans")
        class_id = location.rsplit("/", 1)[1]
        # Rows 2 and 5 filled; the form shows levels 0..9, the plan keeps 1..10.
        rows_form = [(0, 0, 1, 3), (7, 2, 10, 2), (0, 0, 1, 3), (0, 0, 1, 3), (3, 9, -2, 1)]
        got = client.request("POST", location + "/assignments", raw=self.plan_form("By form", rows_form), content_type=FORM)
        self.assertEqual(got.status, 303)
        rows_file = [(0, 1, 1, 3), (7, 3, 10, 2), (0, 1, 1, 3), (0, 1, 1, 3), (3, 10, -2, 1)]
        body, kind = multipart({"name": "By file"}, {"file": ("WEEK3.MAS", mas_file(rows_file))})
        got = client.request("POST", location + "/assignment-file", raw=body, content_type=kind)
        self.assertEqual(got.status, 303, got.body)
        made = client.request("GET", f"/api/v1/classes/{class_id}").json()["assignments"]
        plans = [client.request("GET", f"/api/v1/assignments/{a['id']}/plan").json() for a in made]
        self.assertEqual([p["name"] for p in plans], ["By form", "By file"])
        self.assertEqual(plans[0]["plan"], plan_numbers(rows_file))
        self.assertEqual(plans[1]["plan"], plan_numbers(rows_file))

    def test_plans_outside_the_ranges_and_broken_files_are_refused(self):
        client = self.signed_in()
        location = self.new_class(client, "Refusals")
        for rows in [[(8, 0, 1, 3)], [(1, 10, 1, 3)], [(1, 0, 100, 3)], [(1, 0, 1, 4)], []]:
            with self.subTest(rows=rows):
                got = client.request("POST", location + "/assignments", raw=self.plan_form("Bad", rows), content_type=FORM)
                self.assertEqual(got.status, 422)
        for content in [b"", b"NOT A TEST\r\n", mas_file([(1, 1, 1, 3)])[:100]]:
            with self.subTest(content=content[:20]):
                body, kind = multipart({"name": "Bad file"}, {"file": ("BAD.MAS", content)})
                self.assertEqual(client.request("POST", location + "/assignment-file", raw=body, content_type=kind).status, 422)

    def test_languages_by_the_browser_and_by_lang(self):
        client = self.signed_in()
        for headers, path, word in [({"Accept-Language": "de-DE,de;q=0.9"}, "/teacher", "Meine Klassen"),
                                    ({"Accept-Language": "en-GB"}, "/teacher", "My classes"),
                                    ({"Accept-Language": "pt-BR, ja"}, "/teacher", "Mes classes"),
                                    ({"Accept-Language": "es-ES, it"}, "/teacher", "Mis clases"),
                                    ({"Accept-Language": "pt, it-CH;q=0.8"}, "/teacher", "Le mie classi"),
                                    ({"Accept-Language": "nl-BE"}, "/teacher", "Mijn klassen"),
                                    ({"Accept-Language": "nld, NL"}, "/teacher", "Mijn klassen"),
                                    ({"Accept-Language": "de"}, "/teacher?lang=ES", "Mis clases"),
                                    ({}, "/teacher?lang=it", "Le mie classi"),
                                    ({"Accept-Language": "de"}, "/teacher?lang=en", "My classes"),
                                    ({}, "/teacher?lang=fr", "Mes classes")]:
            with self.subTest(path=path, headers=headers):
                self.assertIn(word, client.request("GET", path, headers=headers).body.decode())

    def test_results_csv_and_removing_a_pass_after_a_confirmation(self):
        client = self.signed_in()
        location = self.new_class(client, "Results")
        class_id = location.rsplit("/", 1)[1]
        client.request("POST", location + "/assignments", raw=self.plan_form("Semaine 3", [(7, 2, 10, 2)]), content_type=FORM)
        info = client.request("GET", f"/api/v1/classes/{class_id}").json()
        assignment = info["assignments"][0]["id"]
        pupil = self.server.client()
        pupil.request("POST", "/api/v1/join", {"assignment": assignment, "pupil": "Léa, \"L\""})
        url = f"/api/v1/assignments/{assignment}/passes"
        first = pupil.request("POST", url, pass_body("results-pass-1", [(14, 20)] + [(0, 0)] * 8)).json()["id"]
        pupil.request("POST", url, pass_body("results-pass-2", [(20, 20)] + [(0, 0)] * 8,
                                             finished="2027-01-04T09:00:00+01:00"))
        page_path = f"/teacher/assignments/{assignment}?lang=en"
        page = client.request("GET", page_path).body.decode()
        self.assertIn("<svg", page)
        # The links of the page lead to the pass's removal and the pupil's page, as a browser resolves them.
        links = [urllib.parse.urljoin(page_path, html.unescape(h)) for h in re.findall(r'href="([^"]+)"', page)]
        self.assertIn(f"/teacher/assignments/{assignment}/passes/{first}/remove?lang=en", links)
        pupil_links = [l for l in links if "/pupils/" in l]
        self.assertEqual(len(pupil_links), 1)
        self.assertEqual(client.request("GET", pupil_links[0]).status, 200)
        csv = client.request("GET", f"/teacher/assignments/{assignment}/results.csv?lang=en")
        self.assertEqual(csv.header("Content-Type"), "text/csv; charset=utf-8")
        self.assertIn('filename="Semaine 3.CSV"', csv.header("Content-Disposition"))
        lines = csv.body.decode().split("\r\n")
        self.assertEqual(lines[-1], "")
        self.assertEqual(len(lines[0].split(",")), 3 + 4 * 9 + 3)
        self.assertEqual(lines[1], '2027-01-03T10:15:00+01:00,"Léa, ""L""",Semaine 3.MAS,G,2,14,20' + "," * 32 + ",14,20,14")
        self.assertNotEqual(lines[0], client.request("GET", f"/teacher/assignments/{assignment}/results.csv?lang=de").body.decode().split("\r\n")[0])
        confirm = client.request("GET", f"/teacher/assignments/{assignment}/passes/{first}/remove")
        self.assertEqual(confirm.status, 200)
        self.assertEqual(len(client.request("GET", f"/api/v1/assignments/{assignment}/results").json()["passes"]), 2)
        got = client.request("POST", f"/teacher/assignments/{assignment}/passes/{first}/remove",
                             raw=form(form_token=form_token(confirm.body.decode())), content_type=FORM, origin=False)
        self.assertEqual((got.status, got.header("Location")), (303, f"/teacher/assignments/{assignment}"))
        left = client.request("GET", f"/api/v1/assignments/{assignment}/results").json()
        self.assertEqual([p["grade"] for p in left["passes"]], [20])
        self.assertEqual(left["pupils"][0]["first"], 20)
        pupil_page = client.request("GET", f"/teacher/assignments/{assignment}/pupils/{left['pupils'][0]['id']}")
        self.assertEqual(pupil_page.status, 200)
        self.assertIn("<polyline", pupil_page.body.decode())


if __name__ == "__main__":
    unittest.main()
