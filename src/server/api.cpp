// The JSON API: /api/v1/... for the teacher's tools and the pupil's page.

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "server/app.h"
#include "server/outside_text.h"
#include "server/pass_rules.h"
#include "server/results_view.h"
#include "server/routes.h"
#include "server/secrets.h"
#include "server/teaching.h"

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// Parsing with false as the last argument reports bad JSON as a discarded value instead of an
// exception. Arrays, numbers and null parse well but are refused too, because the handlers look up
// members by name. On nullopt the 400 is already in res, so the caller just returns; the other
// helpers here that take res keep the same rule.
std::optional<json> jsonBody(const Request& req, Response& res) {
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        sendError(res, 400, "the body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

// A missing field or one of another type gives 400; a text that checkedText turns down gives 422.
// least is 1 unless the caller says otherwise, so by default a text must not be empty.
std::optional<std::string> textField(const json& body, const char* name, size_t most, Response& res,
                                     size_t least = 1) {
    const auto it = body.find(name);
    if (it == body.end() || !it->is_string()) {
        sendError(res, 400, std::string("\"") + name + "\" must be a text");
        return std::nullopt;
    }
    // The caller gets what checkedText returns, not the raw field, so that is the form that
    // reaches the store.
    std::optional<std::string> text = checkedText(it->get_ref<const std::string&>(), least, most);
    if (!text)
        sendError(res, 422,
                  std::string("\"") + name + "\" must be " + std::to_string(least) + " to " + std::to_string(most) +
                      " characters of UTF-8 without control characters");
    return text;
}

// A teacher's request; a changing one must also come from this server's own pages.
std::optional<TeacherCaller> teacherFor(App& app, const Request& req, Response& res, bool changes) {
    std::optional<TeacherCaller> teacher = teacherOf(app, req);
    if (!teacher) {
        sendError(res, 401, "sign in first");
        return std::nullopt;
    }
    // Reading needs the session alone. A change needs this check as well, because the browser may
    // attach the cookie to a request that a page elsewhere has started.
    if (changes && !sameOrigin(req)) {
        sendError(res, 403, "a change must come from this server's pages");
        return std::nullopt;
    }
    return teacher;
}

// A class the caller reaches: for a change, their own; else 404 (403 for an administrator
// who may only read it).
std::optional<SchoolClass> reachedClass(App& app, const TeacherCaller& teacher, const std::string& id, bool changes,
                                        Response& res) {
    std::optional<SchoolClass> c = app.store.findClass(id);
    // An unknown id counts as Reach::None, so a class that does not exist and one that the caller
    // may not see get the same 404, and the answer does not tell which it was.
    const Reach reach = c ? classReach(app, teacher, *c) : Reach::None;
    if (reach == Reach::None) {
        sendError(res, 404, "no such class");
        return std::nullopt;
    }
    // Reach::None has been dealt with above, so whoever fails this test may read the class, and a
    // 403 gives away nothing new.
    if (changes && reach != Reach::Change) {
        sendError(res, 403, "an administrator reads the school's classes and changes none");
        return std::nullopt;
    }
    return c;
}

// An assignment has no access rule of its own: the caller's reach is that of the class it belongs
// to.
std::optional<Assignment> reachedAssignment(App& app, const TeacherCaller& teacher, const std::string& id,
                                            bool changes, Response& res) {
    std::optional<Assignment> a = app.store.findAssignment(id);
    if (!a) {
        sendError(res, 404, "no such assignment");
        return std::nullopt;
    }
    if (!reachedClass(app, teacher, a->classId, changes, res)) {
        // reachedClass has already answered with "no such class". That 404 is sent again in the
        // words used for an unknown assignment, so the two cases look alike; a 403 stays as it is.
        if (res.status == 404) sendError(res, 404, "no such assignment");
        return std::nullopt;
    }
    return a;
}

// The rows are laid end to end, four numbers each: value k of row r stands at 4 * r + k. The
// coefficient (k = 3) of the third row (r = 2) is at index 11.
json planJson(const TestPlan& plan) {
    json numbers = json::array();
    for (const TestRow& r : plan.rows)
        for (int v : {r.exercise, r.level, r.questionCount, r.coefficient}) numbers.push_back(v);
    return numbers;
}

json assignmentJson(const Assignment& a) {
    // The link is a path without a host, and assignmentLink answers it.
    return {{"id", a.id}, {"name", a.name}, {"link", "/a/" + a.id}};
}

json classJson(const SchoolClass& c) {
    return {{"id", c.id}, {"name", c.name}, {"code", shownJoinCode(c.code)}};
}

void signIn(App& app, const Request& req, Response& res) {
    // A sign-in has no session to check yet, but without this test a page of another site could
    // sign the browser in to an account of that page's choosing.
    if (crossSite(req)) return sendError(res, 403, "a sign-in must come from this server's pages");
    const std::optional<json> body = jsonBody(req, res);
    if (!body) return;
    const auto login = body->find("login"), password = body->find("password");
    if (login == body->end() || !login->is_string() || password == body->end() || !password->is_string())
        return sendError(res, 400, "\"login\" and \"password\" must be texts");
    const SigninOutcome outcome = trySignIn(app, req, *login, *password);
    // The wait is looked at before the token, so a caller who has to wait gets 429 with the number
    // of seconds and not the 401 for a wrong password.
    if (outcome.wait_s > 0) {
        res.set_header("Retry-After", std::to_string(outcome.wait_s));
        return sendError(res, 429, "too many failed sign-ins: wait a while");
    }
    // One message covers an unknown login and a wrong password, so it does not reveal which logins
    // exist.
    if (outcome.token.empty()) return sendError(res, 401, "wrong login or password");
    res.status = 204;
    res.set_header("Set-Cookie", sessionCookie(req, kTeacherCookie, outcome.token, -1));
}

void signOut(App& app, const Request& req, Response& res) {
    if (crossSite(req)) return sendError(res, 403, "a change must come from this server's pages");
    // The store knows a session by the hash of its token, so the cookie's value is hashed before
    // the removal. Without a cookie there is nothing to remove, and the answer is still 204:
    // signing out twice is no error.
    if (const std::optional<std::string> token = cookieValue(req, kTeacherCookie))
        app.store.removeSession(tokenHash(*token));
    res.status = 204;
    res.set_header("Set-Cookie", sessionCookie(req, kTeacherCookie, "", 0));
}

void listClasses(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, false);
    if (!teacher) return;
    // An explicit array, because a default json value is null and would be written as null for a
    // teacher without classes; this way the answer holds [].
    json list = json::array();
    for (const SchoolClass& c : visibleClasses(app, *teacher)) list.push_back(classJson(c));
    sendJson(res, 200, json{{"classes", list}}.dump());
}

void newClass(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, true);
    if (!teacher) return;
    // teacherFor lets an administrator through as well, so the role is tested here, before the
    // body is read.
    if (teacher->role != Role::Teacher) return sendError(res, 403, "an administrator's account has no classes");
    const std::optional<json> body = jsonBody(req, res);
    if (!body) return;
    const std::optional<std::string> name = textField(*body, "name", kClassNameChars, res);
    if (!name) return;
    const std::optional<SchoolClass> made = addClassNamed(app, teacher->teacherId, *name);
    // The name has passed its check by now, so a class that could not be made is reported as the
    // server's trouble, 503, and not as a fault of the request.
    if (!made) return sendError(res, 503, "no free join code");
    sendJson(res, 201, json{{"id", made->id}, {"code", shownJoinCode(made->code)}}.dump());
}

void showClass(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, false);
    if (!teacher) return;
    // matches[1] is the {id} part of the path; matches[0] would be the whole path.
    const auto c = reachedClass(app, *teacher, req.matches[1], false, res);
    if (!c) return;
    json pupils = json::array(), assignments = json::array();
    for (const Pupil& p : app.store.pupilsOf(c->id)) pupils.push_back({{"id", p.id}, {"name", p.name}});
    for (const Assignment& a : app.store.assignmentsOf(c->id)) assignments.push_back(assignmentJson(a));
    json out = classJson(*c);
    out["pupils"] = pupils;
    out["assignments"] = assignments;
    sendJson(res, 200, out.dump());
}

void newAssignment(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, true);
    if (!teacher) return;
    const auto c = reachedClass(app, *teacher, req.matches[1], true, res);
    if (!c) return;
    const std::optional<json> body = jsonBody(req, res);
    if (!body) return;
    const std::optional<std::string> name = textField(*body, "name", kClassNameChars, res);
    if (!name) return;
    const auto numbers = body->find("plan");
    // The size must be settled before the loop below, which reads one element for each place in
    // values: 4 numbers for each of 9 rows make 36.
    if (numbers == body->end() || !numbers->is_array() || numbers->size() != 4 * kTestRows)
        return sendError(res, 400, "\"plan\" must be 36 whole numbers");
    std::array<int, 4 * kTestRows> values{};
    for (size_t i = 0; i < values.size(); ++i) {
        const json& v = (*numbers)[i];
        // The range is tested on the 64-bit value, before get<int>() narrows it: 4294967297 is
        // refused here, where narrowing first could have made it 1. A number written as 1.0 is
        // refused too, since the parser keeps it as a floating-point value.
        if (!v.is_number_integer() || v.get<int64_t>() < INT16_MIN || v.get<int64_t>() > INT16_MAX)
            return sendError(res, 422, "\"plan\" must be 36 whole numbers within the test editor's ranges");
        values[i] = v.get<int>();
    }
    // Up to here just the count and the size of the numbers are known to be right. Whether they
    // make a plan that can be assigned is for assignPlan to say, and its problem text goes to the
    // teacher with the 422.
    const AssignOutcome outcome = assignPlan(app, c->id, *name, planFromNumbers(values));
    if (!outcome.made) return sendError(res, 422, outcome.problem);
    sendJson(res, 201, assignmentJson(*outcome.made).dump());
}

void results(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, false);
    if (!teacher) return;
    const auto a = reachedAssignment(app, *teacher, req.matches[1], false, res);
    if (!a) return;
    sendJson(res, 200, resultsJson(*a, app.store.passesOf(a->id)));
}

void resultsCsv(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, false);
    if (!teacher) return;
    const auto a = reachedAssignment(app, *teacher, req.matches[1], false, res);
    if (!a) return;
    sendCsv(res, *a, app.store.passesOf(a->id), requestLanguage(req));
}

void removePass(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, true);
    if (!teacher) return;
    const auto a = reachedAssignment(app, *teacher, req.matches[1], true, res);
    if (!a) return;
    // Both ids go to the store, the assignment's first, so the removal is tied to the assignment
    // whose class was checked above and not to the pass id alone.
    if (!app.store.removePass(a->id, req.matches[2])) return sendError(res, 404, "no such pass");
    res.status = 204;
}

// The teacher's own pupil, else 404 (403 for the school's administrator).
std::optional<Pupil> ownPupil(App& app, const TeacherCaller& teacher, const std::string& id, Response& res) {
    std::optional<Pupil> p = app.store.findPupil(id);
    if (!p) {
        sendError(res, 404, "no such pupil");
        return std::nullopt;
    }
    // The true asks for the right to change the class, even though nothing is changed here,
    // because the handlers that call this go on to rename or merge the pupil. As in
    // reachedAssignment, a 404 is put into the pupil's words.
    if (!reachedClass(app, teacher, p->classId, true, res)) {
        if (res.status == 404) sendError(res, 404, "no such pupil");
        return std::nullopt;
    }
    return p;
}

void renamePupil(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, true);
    if (!teacher) return;
    const auto pupil = ownPupil(app, *teacher, req.matches[1], res);
    if (!pupil) return;
    const std::optional<json> body = jsonBody(req, res);
    if (!body) return;
    const std::optional<std::string> name = textField(*body, "name", kPupilNameChars, res);
    if (!name) return;
    if (!app.store.renamePupil(pupil->id, *name)) return sendError(res, 409, "the class has a pupil of that name");
    res.status = 204;
}

void mergePupil(App& app, const Request& req, Response& res) {
    const auto teacher = teacherFor(app, req, res, true);
    if (!teacher) return;
    const auto from = ownPupil(app, *teacher, req.matches[1], res);
    if (!from) return;
    const std::optional<json> body = jsonBody(req, res);
    if (!body) return;
    const auto into = body->find("into");
    if (into == body->end() || !into->is_string()) return sendError(res, 400, "\"into\" must be a pupil's id");
    // The second pupil goes through the same check as the first, since this id comes from the body
    // and could name a pupil of another teacher.
    const auto target = ownPupil(app, *teacher, *into, res);
    if (!target) return;
    // Passing ownPupil twice is not enough: a teacher may have several classes, and the two ids
    // may be the same. A merge of a pupil into itself must not reach the store.
    if (target->classId != from->classId || target->id == from->id)
        return sendError(res, 422, "a pupil merges into another of the same class");
    // The direction matters: the pupil in the path is merged into the one named by "into".
    app.store.mergePupils(from->id, target->id);
    res.status = 204;
}

void join(App& app, const Request& req, Response& res) {
    if (crossSite(req)) return sendError(res, 403, "joining must come from this server's pages");
    const std::optional<json> body = jsonBody(req, res);
    if (!body) return;
    const std::optional<std::string> pupilName = textField(*body, "pupil", kPupilNameChars, res);
    if (!pupilName) return;
    // The prefix keeps these counts apart from other entries that the shared limiter may hold for
    // the same address.
    const std::string address = "join " + req.remote_addr;
    // The wait is checked before the code is looked up, so during a wait even a right code gets
    // 429 and tells the caller nothing.
    if (const int64_t wait = app.limiter.waitFor(address, app.now_s()); wait > 0) {
        res.set_header("Retry-After", std::to_string(wait));
        return sendError(res, 429, "too many wrong codes: wait a while");
    }
    std::optional<SchoolClass> c;
    // A "code" that is a text decides alone, even when "assignment" is sent too. If typedJoinCode
    // cannot read it, c stays empty and the request counts as a wrong code below.
    if (const auto code = body->find("code"); code != body->end() && code->is_string()) {
        if (const std::optional<std::string> typed = typedJoinCode(*code)) c = app.store.classByCode(*typed);
    } else if (const auto id = body->find("assignment");
               id != body->end() && id->is_string() && plainId(id->get_ref<const std::string&>())) {
        // A pupil who came by an assignment's link has its id instead of a code, and the class is
        // found through the assignment.
        if (const std::optional<Assignment> a = app.store.findAssignment(*id)) c = app.store.findClass(a->classId);
    } else {
        return sendError(res, 400, "\"code\" or \"assignment\" must be a text");
    }
    if (!c) {
        // Just a lookup that found no class counts as a failure; a malformed body has returned
        // earlier with 400 and adds nothing to the count.
        app.limiter.failed(address, app.now_s());
        return sendError(res, 404, "no class has this code");
    }
    sweepExpired(app);
    // A new id is handed over in any case, but the pupil who comes back need not carry it, so the
    // code below uses pupil.id.
    const Pupil pupil = app.store.pupilNamed(c->id, *pupilName, newId());
    const std::string token = newSessionToken();
    // The store gets the hash and the browser gets the token, so the stored sessions cannot be
    // used as cookies.
    app.store.addSession(tokenHash(token), Session{0, pupil.id, app.now_s()});
    json assignments = json::array();
    for (const Assignment& a : app.store.assignmentsOf(c->id)) assignments.push_back(assignmentJson(a));
    res.set_header("Set-Cookie", sessionCookie(req, kPupilCookie, token, kPupilIdle_s));
    sendJson(res, 200,
             json{{"class", {{"id", c->id}, {"name", c->name}}},
                  {"pupil", {{"id", pupil.id}, {"name", pupil.name}}},
                  {"assignments", assignments}}
                 .dump());
}

// An assignment that the caller may see: the owner teacher's, or one of the pupil's class.
std::optional<Assignment> reachableAssignment(App& app, const Request& req, Response& res) {
    std::optional<Assignment> a = app.store.findAssignment(req.matches[1]);
    // The pupil's session is asked first, so a browser with both cookies is judged as the pupil,
    // and the teacher's reach is then not tried.
    if (const std::optional<PupilCaller> pupil = pupilOf(app, req)) {
        if (a && a->classId == pupil->pupil.classId) return a;
    } else if (const std::optional<TeacherCaller> teacher = teacherOf(app, req)) {
        if (a) {
            const std::optional<SchoolClass> c = app.store.findClass(a->classId);
            if (c && classReach(app, *teacher, *c) != Reach::None) return a;
        }
    } else {
        sendError(res, 401, "join the class first");
        return std::nullopt;
    }
    // Reached by callers who are signed in, when the assignment does not exist or lies outside
    // their reach; both get the same answer. The 401 above is for those with neither session.
    sendError(res, 404, "no such assignment");
    return std::nullopt;
}

void plan(App& app, const Request& req, Response& res) {
    const std::optional<Assignment> a = reachableAssignment(app, req, res);
    if (!a) return;
    sendJson(res, 200, json{{"name", a->name}, {"plan", planJson(a->plan)}}.dump());
}

void postPass(App& app, const Request& req, Response& res) {
    const std::optional<PupilCaller> pupil = pupilOf(app, req);
    if (!pupil) return sendError(res, 401, "join the class first");
    if (!sameOrigin(req)) return sendError(res, 403, "a pass must come from this server's pages");
    const std::optional<Assignment> a = app.store.findAssignment(req.matches[1]);
    // The class must be the pupil's own. Knowing the id of another class's assignment gives the
    // same 404 as an id that does not exist.
    if (!a || a->classId != pupil->pupil.classId) return sendError(res, 404, "no such assignment");
    const std::optional<json> body = jsonBody(req, res);
    if (!body) return;
    Pass pass;
    // The lookups come first and each result is compared with end() before it is used; the order
    // of the tests below decides which error a body with several faults gets.
    const auto passId = body->find("pass_id"), finished = body->find("finished_at"), rows = body->find("rows");
    if (passId == body->end() || !passId->is_string() || !plainId(passId->get_ref<const std::string&>()))
        return sendError(res, 400, "\"pass_id\" must be 8 to 64 of A-Z a-z 0-9 - _");
    if (finished == body->end() || !finished->is_string())
        return sendError(res, 400, "\"finished_at\" must be a date and time");
    const std::optional<LocalTime> when = finishedTime(*finished);
    if (!when) return sendError(res, 400, "\"finished_at\" must be ISO 8601 with its offset");
    if (rows == body->end() || !rows->is_array() || rows->size() != kTestRows)
        return sendError(res, 400, "\"rows\" must be nine rows");
    // Each row is checked for its shape and range before it is copied, and the first bad row ends
    // the request with nothing stored. The values are compared as 64-bit numbers, so the casts to
    // int lose nothing.
    for (size_t r = 0; r < kTestRows; ++r) {
        const json& row = (*rows)[r];
        if (!row.is_object() || !row.contains("points") || !row.contains("possible") ||
            !row["points"].is_number_integer() || !row["possible"].is_number_integer())
            return sendError(res, 400, "each row must have whole \"points\" and \"possible\"");
        const int64_t points = row["points"].get<int64_t>(), possible = row["possible"].get<int64_t>();
        if (points < INT16_MIN || points > INT16_MAX || possible < INT16_MIN || possible > INT16_MAX)
            return sendError(res, 422, "points out of range");
        pass.rows[r] = {static_cast<int>(points), static_cast<int>(possible)};
    }
    // The numbers are well formed by now; this compares them with the assignment's own plan, which
    // comes from the store and not from the request.
    if (const std::optional<std::string> problem = passProblem(a->plan, pass.rows))
        return sendError(res, 422, *problem);
    // A pass has two ids: id is made here, while passId comes from the sender and lets the store
    // recognize a pass that is sent again.
    pass.id = newId();
    pass.passId = *passId;
    pass.assignmentId = a->id;
    pass.pupilId = pupil->pupil.id;
    // The time is written anew from its parsed parts, so the stored text has the form of iso8601
    // whatever spelling the request used.
    pass.finishedAt = iso8601(*when);
    pass.received = app.now_s();
    // The grade is worked out here from the plan and the rows, so the rows must be filled in
    // before it and the pass stored after it.
    gradePass(a->plan, pass);
    // A page that lost the answer can post the same pass again: a repeat gets 200 instead of 201
    // and is no error. A pass_id already taken by a different pass gets 409.
    switch (app.store.addPass(pass)) {
        case PassStored::Created: return sendJson(res, 201, json{{"id", pass.id}}.dump());
        case PassStored::Repeated: return sendJson(res, 200, json{{"id", pass.id}}.dump());
        case PassStored::Conflict: return sendError(res, 409, "another pass has this pass_id");
    }
}

// The pupil's link: the korvex page, which opens the assignment.
void assignmentLink(App& app, const Request& req, Response& res) {
    // The form of the id is tested first, so a malformed one does not reach the store. The errors
    // here are plain text, not JSON, because a person opens this link in a browser.
    if (!plainId(req.matches[1].str()) || !app.store.findAssignment(req.matches[1])) {
        res.status = 404;
        return res.set_content("No such assignment.\n", "text/plain; charset=utf-8");
    }
    // The file is read anew for each request, so a replaced page is served without a restart. It
    // is sent unchanged, whichever assignment the link names.
    const std::optional<std::vector<uint8_t>> page = readWholeFile(app.siteDir + "/index.html");
    if (!page) {
        res.status = 503;
        return res.set_content("The korvex page is not installed.\n", "text/plain; charset=utf-8");
    }
    // no-store keeps the browser from holding a copy, so opening the link again asks the server
    // again.
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::string(page->begin(), page->end()), "text/html; charset=utf-8");
}

}  // namespace

// The handlers refer to app and do not own it, so it must outlive the server's use of these
// routes. Each {id} becomes one numbered match, counted from the left: in the path for removing a
// pass, matches[1] is the assignment and matches[2] the pass.
void addApiRoutes(httplib::Server& server, App& app) {
    const auto bind = [&app](AppHandler handler) { return boundTo(app, handler); };
    server.Post("/api/v1/session", bind(signIn));
    server.Delete("/api/v1/session", bind(signOut));
    server.Get("/api/v1/classes", bind(listClasses));
    server.Post("/api/v1/classes", bind(newClass));
    server.Get(route("/api/v1/classes/{id}"), bind(showClass));
    server.Post(route("/api/v1/classes/{id}/assignments"), bind(newAssignment));
    server.Get(route("/api/v1/assignments/{id}/results"), bind(results));
    server.Get(route("/api/v1/assignments/{id}/results.csv"), bind(resultsCsv));
    server.Delete(route("/api/v1/assignments/{id}/passes/{id}"), bind(removePass));
    server.Post(route("/api/v1/pupils/{id}"), bind(renamePupil));
    server.Post(route("/api/v1/pupils/{id}/merge"), bind(mergePupil));
    server.Post("/api/v1/join", bind(join));
    server.Get(route("/api/v1/assignments/{id}/plan"), bind(plan));
    server.Post(route("/api/v1/assignments/{id}/passes"), bind(postPass));
    server.Get(route("/a/{id}"), bind(assignmentLink));
}
