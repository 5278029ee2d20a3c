// The teacher's pages under /teacher: plain HTML forms, no script, every outside text escaped
// by the templates' renderer.

#include <algorithm>
#include <charconv>
#include <cmath>

#include <kainjow/mustache.hpp>

#include "server/app.h"
#include "server/outside_text.h"
#include "server/page_templates.h"
#include "server/page_texts.h"
#include "server/pass_rules.h"
#include "server/results_view.h"
#include "server/routes.h"
#include "server/secrets.h"
#include "server/teaching.h"

namespace {

using httplib::Request;
using httplib::Response;
using Data = kainjow::mustache::data;
namespace tpl = page_templates;

// Mustache data takes std::string, and a string_view does not turn into one by itself, so wordings
// pass through this copy.
std::string s(std::string_view v) {
    return std::string(v);
}

// Builds the object that baseData hangs under "t". A wording that a template is to use needs both
// its field in PageTexts and its entry in this table. Those left out, such as wrongSignIn, badPlan
// and notFound, are picked by the handlers themselves.
Data textsData(const PageTexts& t) {
    Data d;
    const std::pair<const char*, std::string_view> words[] = {{"htmlLang", t.htmlLang},
                                                              {"signIn", t.signIn},
                                                              {"login", t.login},
                                                              {"password", t.password},
                                                              {"signInButton", t.signInButton},
                                                              {"signOut", t.signOut},
                                                              {"classes", t.classes},
                                                              {"noClasses", t.noClasses},
                                                              {"newClass", t.newClass},
                                                              {"className", t.className},
                                                              {"make", t.make},
                                                              {"joinCode", t.joinCode},
                                                              {"pupils", t.pupils},
                                                              {"assignments", t.assignments},
                                                              {"noAssignments", t.noAssignments},
                                                              {"newAssignment", t.newAssignment},
                                                              {"assignmentName", t.assignmentName},
                                                              {"row", t.row},
                                                              {"exercise", t.exercise},
                                                              {"level", t.level},
                                                              {"questions", t.questions},
                                                              {"coefficient", t.coefficient},
                                                              {"fromFile", t.fromFile},
                                                              {"fromFileButton", t.fromFileButton},
                                                              {"link", t.link},
                                                              {"results", t.results},
                                                              {"noPasses", t.noPasses},
                                                              {"date", t.date},
                                                              {"pupil", t.pupil},
                                                              {"points", t.points},
                                                              {"total", t.total},
                                                              {"grade", t.grade},
                                                              {"first", t.first},
                                                              {"last", t.last},
                                                              {"best", t.best},
                                                              {"downloadCsv", t.downloadCsv},
                                                              {"remove", t.remove},
                                                              {"removeQuestion", t.removeQuestion},
                                                              {"removeButton", t.removeButton},
                                                              {"cancel", t.cancel},
                                                              {"gradesDistribution", t.gradesDistribution},
                                                              {"meanShare", t.meanShare},
                                                              {"gradesOverTime", t.gradesOverTime},
                                                              {"back", t.back},
                                                              {"passesCount", t.passesCount},
                                                              {"rename", t.rename},
                                                              {"mergeInto", t.mergeInto},
                                                              {"school", t.school},
                                                              {"teachers", t.teachers},
                                                              {"teacher", t.teacher},
                                                              {"noTeachers", t.noTeachers},
                                                              {"addTeacher", t.addTeacher},
                                                              {"newPassword", t.newPassword},
                                                              {"resetPassword", t.resetPassword},
                                                              {"schoolClasses", t.schoolClasses},
                                                              {"removeTeacherQuestion", t.removeTeacherQuestion},
                                                              {"removeTeacherButton", t.removeTeacherButton},
                                                              {"removeTeacherWarning", t.removeTeacherWarning},
                                                              {"classesCount", t.classesCount}};
    for (const auto& [name, text] : words) d.set(name, s(text));
    return d;
}

// What every page of a request shares: its words, its language in links, its form token.
struct PageContext {
    Language language;
    // Refers to the set that pageTextsOf returns, so that set must outlive the request.
    const PageTexts& texts;
    std::string query;  // "?lang=xx" when the request chose one
    // Empty when teacherOf finds no account for the request. Functions below that dereference it
    // count on an earlier check, usually signedIn.
    std::optional<TeacherCaller> teacher;
};

// Settles language and account once per request, so that a page, its links and its checks agree.
// The query carries the code of the language settled on, not the raw parameter, and stays empty
// without a lang parameter.
PageContext pageContext(App& app, const Request& req) {
    const Language language = requestLanguage(req);
    std::string query;
    if (req.has_param("lang")) query = "?lang=" + s(languageCode(language));
    return PageContext{language, pageTextsOf(language), query, teacherOf(app, req)};
}

// The form token is set only for a signed-in account. It is derived from the session token, so
// formAllowed can work it out anew and compare.
Data baseData(const PageContext& page) {
    Data d;
    d.set("t", textsData(page.texts));
    d.set("q", page.query);
    if (page.teacher) {
        d.set("signedIn", true);
        d.set("formToken", formToken(page.teacher->token));
    }
    return d;
}

// Parses the template anew at each call, so requests handled at the same time share no parsed
// template.
std::string render(const char* text, Data& data) {
    kainjow::mustache::mustache templ{std::string(text)};
    return templ.render(data);
}

// Fills a page in two steps: the body template first, then the layout, which gets the finished
// body as one of its values. Both read the same data, which is changed on the way, so a Data
// object serves one page. An empty message is not set at all, and a template can test for that.
void sendPage(Response& res, int status, const char* body, Data& data, const std::string& title,
              const std::string& message = "") {
    data.set("title", title);
    if (!message.empty()) data.set("message", message);
    data.set("body", render(body, data));
    res.status = status;
    // The pages hold names, grades and the form token of one account, so no cache may keep them.
    res.set_header("Cache-Control", "no-store");
    res.set_content(render(tpl::kLayout, data), "text/html; charset=utf-8");
}

// 303 makes the browser fetch the target with GET after a POST, so reloading the page that follows
// does not send the form again.
void redirect(Response& res, const std::string& to) {
    res.status = 303;
    res.set_header("Location", to);
}

// The scheme follows the connection to this server, and the host is what the client sent, with its
// port if it gave one. The class and results pages hand it to their templates beside "link", which
// is only a path.
std::string origin(const Request& req) {
    return std::string(req.ssl ? "https://" : "http://") + req.get_header_value("Host");
}

// A changing form: from this server's pages (its Origin, or the session's form token).
bool formAllowed(const Request& req, const TeacherCaller& teacher) {
    // A same-origin request needs no token. Otherwise the token must match the one worked out from
    // this session, and a request that crossSite flags is refused even with the right one.
    if (sameOrigin(req)) return true;
    return !crossSite(req) && req.has_param("form_token") &&
           sameSecret(req.get_param_value("form_token"), formToken(teacher.token));
}

// Also the answer for a class that exists but is out of reach, so the reader cannot tell it from a
// missing one.
void notFound(Response& res, const PageContext& page) {
    Data d = baseData(page);
    sendPage(res, 404, tpl::kMessage, d, s(page.texts.title), s(page.texts.notFound));
}

// The signed-in teacher of a page; else the sign-in page is sent.
bool signedIn(App&, const Request&, Response& res, const PageContext& page) {
    // On false the response is already written, so the caller must return at once. The sign-in
    // page comes at the address asked for, without a redirect.
    if (page.teacher) return true;
    Data d = baseData(page);
    sendPage(res, 401, tpl::kSignIn, d, s(page.texts.signIn));
    return false;
}

// A class the page's account reaches: for a change, their own. Else the 404 page is sent (the
// 403 one to the school's administrator, who may only read it).
std::optional<SchoolClass> reachedClass(App& app, const PageContext& page, const std::string& id, bool changes,
                                        Response& res) {
    // Needs page.teacher, so signedIn has to come first. A missing class counts as Reach::None. An
    // empty result means that the answer has been sent.
    std::optional<SchoolClass> c = app.store.findClass(id);
    const Reach reach = c ? classReach(app, *page.teacher, *c) : Reach::None;
    // Read is enough only when nothing is to change; with changes true it falls through to the 403
    // below.
    if (reach == Reach::Change || (reach == Reach::Read && !changes)) return c;
    if (reach == Reach::None) {
        notFound(res, page);
    } else {
        Data d = baseData(page);
        sendPage(res, 403, tpl::kMessage, d, s(page.texts.title), s(page.texts.readOnly));
    }
    return std::nullopt;
}

std::optional<Assignment> reachedAssignment(App& app, const PageContext& page, const std::string& id, bool changes,
                                            Response& res) {
    // The right to an assignment is the right to its class. An unknown id and a refused class both
    // leave the answer already sent.
    std::optional<Assignment> a = app.store.findAssignment(id);
    if (!a) {
        notFound(res, page);
        return std::nullopt;
    }
    if (!reachedClass(app, page, a->classId, changes, res)) return std::nullopt;
    return a;
}

std::string shownDate(const std::string& iso) {
    // "2027-01-03T10:15:00+01:00" as "2027-01-03 10:15".
    if (iso.size() < 16) return iso;
    // Takes ten characters of date and five of time around the T. Seconds and offset drop out, and
    // the time stays as written, not moved to another zone.
    return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

// A pass may have no grade and then shows "--"; a grade of 0 is a real one and shows as 0.
std::string gradeText(const std::optional<int>& g) {
    return g ? std::to_string(*g) : "--";
}

// The row number counts from 1 for the reader, and the level is stored one higher than shown: r 0
// with exercise 2 and level 4 gives "1: B3".
std::string rowLabel(const TestRow& row, int r) {
    return std::to_string(r + 1) + ": " + std::string(1, static_cast<char>('A' + row.exercise - 1)) +
           std::to_string(row.level - 1);
}

// ---- pages ----

void schoolHome(App& app, Response& res, const PageContext& page);

// The start page for both kinds of account: an administrator goes on to schoolHome, a teacher gets
// their classes. The counts come from loading the pupils and assignments of each class, so the
// work grows with the number of classes.
void home(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    if (page.teacher->role == Role::Administrator) return schoolHome(app, res, page);
    Data d = baseData(page);
    Data list{Data::type::list};
    for (const SchoolClass& c : app.store.classesOf(page.teacher->teacherId)) {
        Data row;
        row.set("id", c.id);
        row.set("name", c.name);
        row.set("code", shownJoinCode(c.code));
        row.set("pupils", std::to_string(app.store.pupilsOf(c.id).size()));
        row.set("assignments", std::to_string(app.store.assignmentsOf(c.id).size()));
        list.push_back(row);
    }
    // A mustache section on the list itself repeats for each item; the flag lets the template show
    // something once around it.
    d.set("hasClasses", !list.is_empty_list());
    d.set("classes", list);
    sendPage(res, 200, tpl::kClasses, d, s(page.texts.classes));
}

// An empty token in the outcome means that the sign-in was refused. Before sign-in there need be
// no session to derive a form token from, so this form relies on crossSite alone and not on
// formAllowed.
void signInForm(App& app, const Request& req, Response& res) {
    PageContext page = pageContext(app, req);
    if (crossSite(req)) {
        Data d = baseData(page);
        return sendPage(res, 403, tpl::kSignIn, d, s(page.texts.signIn), s(page.texts.badForm));
    }
    const std::string login = req.get_param_value("login");
    const SigninOutcome outcome = trySignIn(app, req, login, req.get_param_value("password"));
    if (outcome.token.empty()) {
        // The browser may still hold an older session; without this reset the page that reports
        // the failure would be built as a signed-in one.
        page.teacher.reset();
        Data d = baseData(page);
        // The typed login goes back into the form only if checkedText accepts it.
        if (const std::optional<std::string> shown = checkedText(login, 1, kLoginChars)) d.set("login", *shown);
        // A positive wait makes the answer 429: a wait of 30 sends "Retry-After: 30" and the words
        // for waiting. With 0 it is 401 and the words for a wrong sign-in.
        if (outcome.wait_s > 0) res.set_header("Retry-After", std::to_string(outcome.wait_s));
        return sendPage(res, outcome.wait_s > 0 ? 429 : 401, tpl::kSignIn, d, s(page.texts.signIn),
                        s(outcome.wait_s > 0 ? page.texts.waitSignIn : page.texts.wrongSignIn));
    }
    res.set_header("Set-Cookie", sessionCookie(req, kTeacherCookie, outcome.token, -1));
    redirect(res, "/teacher" + page.query);
}

// Ends the session in the store and sends the cookie back empty. The store is asked by the hash of
// the token, hence tokenHash. A request without a session, or with a form that is not allowed,
// ends nothing and still goes to the start page.
void signOutForm(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (page.teacher && formAllowed(req, *page.teacher)) {
        app.store.removeSession(tokenHash(page.teacher->token));
        res.set_header("Set-Cookie", sessionCookie(req, kTeacherCookie, "", 0));
    }
    redirect(res, "/teacher" + page.query);
}

// The checks run from who to what: sign-in, form, role, then the name. A refused form or role gets
// 403, an unusable name 422, and 503 follows when addClassNamed makes no class.
void newClassForm(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    Data d = baseData(page);
    if (!formAllowed(req, *page.teacher))
        return sendPage(res, 403, tpl::kMessage, d, s(page.texts.title), s(page.texts.badForm));
    if (page.teacher->role != Role::Teacher)
        return sendPage(res, 403, tpl::kMessage, d, s(page.texts.title), s(page.texts.readOnly));
    const std::optional<std::string> name = checkedText(req.get_param_value("name"), 1, kClassNameChars);
    if (!name) return sendPage(res, 422, tpl::kMessage, d, s(page.texts.title), s(page.texts.badText));
    const std::optional<SchoolClass> made = addClassNamed(app, page.teacher->teacherId, *name);
    if (!made) return sendPage(res, 503, tpl::kMessage, d, s(page.texts.title), s(page.texts.unavailable));
    redirect(res, "/teacher/classes/" + made->id + page.query);
}

// Draws the class page for viewing and after a refused change, for which the handlers pass a
// status and a message. Pupils and assignments are read from the store again, and what was typed
// is not carried over. It needs a signed-in account for classReach.
void sendClassPage(App& app, const Request& req, Response& res, const PageContext& page, const SchoolClass& c,
                   int status, const std::string& message) {
    Data d = baseData(page);
    d.set("id", c.id);
    d.set("name", c.name);
    d.set("code", shownJoinCode(c.code));
    d.set("origin", origin(req));
    // Lets the template leave out the changing forms for an account that may only read; the
    // handlers check the reach themselves when a form arrives.
    d.set("canChange", classReach(app, *page.teacher, c) == Reach::Change);
    Data assignments{Data::type::list};
    for (const Assignment& a : app.store.assignmentsOf(c.id)) {
        Data row;
        row.set("id", a.id);
        row.set("name", a.name);
        row.set("link", "/a/" + a.id);
        row.set("passes", std::to_string(app.store.passesOf(a.id).size()));
        assignments.push_back(row);
    }
    d.set("hasAssignments", !assignments.is_empty_list());
    d.set("assignments", assignments);
    Data pupils{Data::type::list};
    // Loaded once and walked twice: each pupil gets the list of the others as merge targets. These
    // lists grow with the square of the class: 30 pupils make 30 * 29 = 870 entries.
    const std::vector<Pupil> all = app.store.pupilsOf(c.id);
    for (const Pupil& p : all) {
        Data row;
        row.set("id", p.id);
        row.set("name", p.name);
        Data others{Data::type::list};
        for (const Pupil& o : all) {
            if (o.id == p.id) continue;
            Data other;
            other.set("id", o.id);
            other.set("name", o.name);
            others.push_back(other);
        }
        // False for a pupil alone in the class, who has nobody to be merged with.
        row.set("hasOthers", all.size() > 1);
        row.set("others", others);
        pupils.push_back(row);
    }
    d.set("pupils", pupils);
    const Texts& words = textsOf(page.language);
    Data rows{Data::type::list};
    // The numbers start at 1 to match assignmentForm, which reads row 3 from exercise3, level3,
    // questions3 and coefficient3.
    for (int r = 1; r <= kTestRows; ++r) {
        Data row;
        row.set("number", std::to_string(r));
        Data exercises{Data::type::list};
        // Choice 0 means no exercise and is the one preselected. Choice 1 is A, while the names
        // are indexed from 0, so choice 3 shows C with exerciseNames[2].
        for (int e = 0; e <= kLastExercise; ++e) {
            Data option;
            option.set("value", std::to_string(e));
            std::string label = e == 0 ? s(page.texts.none)
                                       : std::string(1, static_cast<char>('A' + e - 1)) + " — " +
                                             s(words.exerciseNames[static_cast<size_t>(e - 1)].text);
            option.set("label", label);
            option.set("selected", e == 0);
            exercises.push_back(option);
        }
        row.set("exercises", exercises);
        rows.push_back(row);
    }
    d.set("rows", rows);
    sendPage(res, status, tpl::kClass, d, c.name, message);
}

void classPage(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    // The right to read is enough here, so an administrator may open the page too.
    const std::optional<SchoolClass> c = reachedClass(app, page, req.matches[1], false, res);
    if (c) sendClassPage(app, req, res, page, *c, 200, "");
}

// Reads a whole number or gives nothing. from_chars skips no spaces and stops at the first
// character that does not fit, so comparing its end with the end of the text refuses "12x"; a
// number too large for int sets the error. A missing field reads as empty text and gives nothing
// as well.
std::optional<int> formNumber(const Request& req, const std::string& name) {
    const std::string text = req.get_param_value(name);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The shared end of both ways to make an assignment. An empty plan means that the caller could not
// read one. The name is checked first, so with both bad only the name is reported. assignPlan has
// the last word, and its problem is added to the general message.
void assign(App& app, const Request& req, Response& res, const PageContext& page, const SchoolClass& c,
            const std::string& typedName, const std::optional<TestPlan>& plan) {
    const std::optional<std::string> name = checkedText(typedName, 1, kClassNameChars);
    if (!name) return sendClassPage(app, req, res, page, c, 422, s(page.texts.badText));
    if (!plan) return sendClassPage(app, req, res, page, c, 422, s(page.texts.badPlan));
    const AssignOutcome outcome = assignPlan(app, c.id, *name, *plan);
    if (!outcome.made)
        return sendClassPage(app, req, res, page, c, 422, s(page.texts.badPlan) + " " + outcome.problem);
    redirect(res, "/teacher/classes/" + c.id + page.query);
}

// Builds a plan from the typed rows and leaves the rest to assign. The class is found before the
// form is checked, because a refused form is answered with the page of that class.
void assignmentForm(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const std::optional<SchoolClass> c = reachedClass(app, page, req.matches[1], true, res);
    if (!c) return;
    if (!formAllowed(req, *page.teacher)) return sendClassPage(app, req, res, page, *c, 403, s(page.texts.badForm));
    // Starts out set; one bad row resets it, and assign then refuses the form as a whole.
    std::optional<TestPlan> plan = TestPlan{};
    for (int r = 0; r < kTestRows && plan; ++r) {
        const std::string n = std::to_string(r + 1);
        const auto exercise = formNumber(req, "exercise" + n), level = formNumber(req, "level" + n),
                   questions = formNumber(req, "questions" + n), coefficient = formNumber(req, "coefficient" + n);
        // A row without an exercise needs its four numbers too: a blank level in row 5 refuses the
        // plan even if rows 1 to 4 are right.
        if (!exercise || !level || !questions || !coefficient || *level < 0 || *level > 9 ||
            std::abs(*questions) > 999 || std::abs(*exercise) > 99 || std::abs(*coefficient) > 99) {
            plan.reset();
            break;
        }
        // The form shows the levels as the editor does, 0..9.
        plan->rows[r] = TestRow{static_cast<int16_t>(*exercise), static_cast<int16_t>(*level + 1),
                                static_cast<int16_t>(*questions), static_cast<int16_t>(*coefficient)};
    }
    assign(app, req, res, page, *c, req.get_param_value("name"), plan);
}

// Makes an assignment from an uploaded test file. The form is multipart, and httplib keeps such
// fields among the files, not the parameters, so the name and the token are read through the field
// lambda.
void assignmentFile(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const std::optional<SchoolClass> c = reachedClass(app, page, req.matches[1], true, res);
    if (!c) return;
    // A field that was not sent comes back empty, so the checks below meet empty text.
    const auto field = [&req](const char* name) {
        return req.has_file(name) ? req.get_file_value(name) : httplib::MultipartFormData{};
    };
    const httplib::MultipartFormData token = field("form_token"), file = field("file");
    // The rule of formAllowed again, which looks for the token among the parameters and would not
    // find it here. A change to one has to be made in the other.
    const bool allowed = sameOrigin(req) ||
                         (!crossSite(req) && sameSecret(token.content, formToken(page.teacher->token)));
    if (!allowed) return sendClassPage(app, req, res, page, *c, 403, s(page.texts.badForm));
    const TestFileReading reading = readTestFileBytes(std::vector<uint8_t>(file.content.begin(), file.content.end()));
    std::string name = field("name").content;
    // Without a usable typed name the file's own name serves, less its last ending: "week.3.tst"
    // gives "week.3". With no dot, rfind gives npos and substr keeps it all. assign checks the
    // result again, since a file name may be unusable too.
    if (checkedText(name, 1, kClassNameChars) == std::nullopt) {
        name = file.filename.substr(0, file.filename.rfind('.'));
    }
    // A file that was not read whole is passed on as no plan, which assign reports as a bad one.
    assign(app, req, res, page, *c, name, reading.whole ? std::optional<TestPlan>(reading.plan) : std::nullopt);
}

// The passes of the results page in the order asked: ?sort=pupil|date|grade, &desc.
std::vector<Pass> sortedPasses(const Request& req, std::vector<Pass> passes) {
    // Finishing time comes first and the later sorts are stable, so passes of equal name or grade
    // keep that order. "date", an unknown value or no value at all leaves the time order as it is.
    passes = byFinishingTime(std::move(passes));
    const std::string by = req.get_param_value("sort");
    if (by == "pupil")
        std::stable_sort(passes.begin(), passes.end(),
                         [](const Pass& a, const Pass& b) { return a.pupilName < b.pupilName; });
    // An empty optional compares less than a number, so passes without a grade stand before grade
    // 0, and at the end once desc reverses the list.
    if (by == "grade")
        std::stable_sort(passes.begin(), passes.end(),
                         [](const Pass& a, const Pass& b) { return a.grade < b.grade; });
    // Turns the whole order over, ties included: two passes with grade 12 change places as well.
    if (req.get_param_value("desc") == "1") std::reverse(passes.begin(), passes.end());
    return passes;
}

// The link turns the order over when its column is already sorted upwards: after sort=pupil it
// adds desc=1, and the next link drops it again. A column not in use starts upwards.
std::string sortLink(const Request& req, const PageContext& page, const std::string& by) {
    const bool desc = req.get_param_value("sort") == by && req.get_param_value("desc") != "1";
    // The page's query begins with its own question mark, which substr(1) below cuts off:
    // "?sort=date" and "?lang=xx" make "?sort=date&lang=xx".
    std::string link = "?sort=" + by + (desc ? "&desc=1" : "");
    // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    if (!page.query.empty()) link += "&" + page.query.substr(1);
#pragma GCC diagnostic pop
    return link;
}

// Counts the passes per grade in 21 boxes, 0 to 20, and turns them into bars 20 units apart, up to
// 120 high, on a base line at y 140. Passes without a grade are left out.
Data distributionPlot(const std::vector<Pass>& passes) {
    std::array<int, 21> counts{};
    // A grade beyond the scale goes into the box at that end, which keeps the index inside the
    // array.
    for (const Pass& p : passes)
        if (p.grade) ++counts[static_cast<size_t>(std::clamp(*p.grade, 0, 20))];
    // At least 1, so that without graded passes the division below is not by zero and the bars get
    // height 0.
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    Data bars{Data::type::list}, ticks{Data::type::list};
    for (int g = 0; g <= 20; ++g) {
        // Multiplies before dividing, since whole-number division of count by most would give 0
        // for all but the fullest boxes. With 2 passes here and 3 in the fullest box, h is 2 * 120
        // / 3 = 80 and the bar's top is at y 60.
        const int h = counts[static_cast<size_t>(g)] * 120 / most;
        Data bar;
        bar.set("x", std::to_string(12 + 20 * g));
        bar.set("y", std::to_string(140 - h));
        bar.set("h", std::to_string(h));
        bar.set("label", std::to_string(g) + "/20");
        bar.set("count", std::to_string(counts[static_cast<size_t>(g)]));
        bars.push_back(bar);
        // Marks 0, 5, 10, 15 and 20, each 8 units right of its bar's left edge: for grade 5 the
        // bar is at 112 and the mark at 120.
        if (g % 5 == 0) {
            Data tick;
            tick.set("x", std::to_string(20 + 20 * g));
            tick.set("label", std::to_string(g));
            ticks.push_back(tick);
        }
    }
    Data d;
    d.set("bars", bars);
    d.set("ticks", ticks);
    return d;
}

// Draws one bar per row of the test, as long as the mean share of the points won in it. A length
// of 260 stands for all points.
Data sharesPlot(const Assignment& a, const std::vector<Pass>& passes) {
    Data bars{Data::type::list};
    int shown = 0;
    for (int r = 0; r < kTestRows; ++r) {
        const TestRow& row = a.plan.rows[r];
        // Rows that do not run or can earn no points get no bar. The label keeps the row's own
        // number from r, while shown counts the bars, so a skipped row leaves no gap in the plot.
        if (!rowRuns(row) || possiblePoints(row) <= 0) continue;
        double sum = 0;
        // Averages shares, not points: 6/10 and 10/10 give (0.6 + 1.0) / 2 = 0.8, so w is 208, the
        // percentage 80 and its text stands at x 322.
        for (const Pass& p : passes) sum += static_cast<double>(p.rows[r].points) / p.rows[r].possible;
        // Without passes the bars stay, with length 0; the test keeps 0 / 0 out of the result.
        const double share = passes.empty() ? 0 : sum / static_cast<double>(passes.size());
        // The bars lie at y 6, 28, 50 and so on; three of them give the plot a height of 12 + 66 =
        // 78.
        const int y = 6 + 22 * shown++;
        const int w = static_cast<int>(std::lround(share * 260));
        Data bar;
        bar.set("label", rowLabel(row, r));
        bar.set("y", std::to_string(y));
        bar.set("textY", std::to_string(y + 11));
        bar.set("w", std::to_string(w));
        bar.set("valueX", std::to_string(114 + w));
        bar.set("percent", std::to_string(std::lround(share * 100)));
        bars.push_back(bar);
    }
    Data d;
    d.set("bars", bars);
    d.set("height", std::to_string(12 + 22 * shown));
    return d;
}

// Shows the passes of an assignment as a table, summed up per pupil, and in two plots. They are
// loaded once. sortedPasses works on its own copy, so the order asked for touches the table only.
void resultsPage(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const std::optional<Assignment> a = reachedAssignment(app, page, req.matches[1], false, res);
    if (!a) return;
    const std::vector<Pass> all = app.store.passesOf(a->id);
    const std::optional<SchoolClass> c = app.store.findClass(a->classId);
    Data d = baseData(page);
    d.set("id", a->id);
    d.set("name", a->name);
    d.set("classId", c->id);
    d.set("className", c->name);
    d.set("link", "/a/" + a->id);
    d.set("origin", origin(req));
    d.set("canChange", classReach(app, *page.teacher, *c) == Reach::Change);
    d.set("hasPasses", !all.empty());
    d.set("sortPupil", sortLink(req, page, "pupil"));
    d.set("sortDate", sortLink(req, page, "date"));
    d.set("sortGrade", sortLink(req, page, "grade"));
    Data columns{Data::type::list};
    // The same rowRuns test picks the columns here and the cells of each pass below. The two must
    // stay alike, or points would stand under the wrong heading.
    for (int r = 0; r < kTestRows; ++r)
        if (rowRuns(a->plan.rows[r])) columns.push_back(Data("label", rowLabel(a->plan.rows[r], r)));
    d.set("columns", columns);
    Data passes{Data::type::list};
    for (const Pass& p : sortedPasses(req, all)) {
        Data row;
        row.set("id", p.id);
        // Inside a row "id" is the pass and hides the page's "id", so the assignment's comes along
        // under a name of its own.
        row.set("assignmentId", a->id);
        row.set("pupil", p.pupilName);
        row.set("date", shownDate(p.finishedAt));
        Data cells{Data::type::list};
        for (int r = 0; r < kTestRows; ++r)
            if (rowRuns(a->plan.rows[r]))
                cells.push_back(
                    Data("text", std::to_string(p.rows[r].points) + "/" + std::to_string(p.rows[r].possible)));
        row.set("cells", cells);
        row.set("total", std::to_string(p.points) + "/" + std::to_string(p.possible));
        row.set("grade", gradeText(p.grade));
        passes.push_back(row);
    }
    d.set("passes", passes);
    Data pupils{Data::type::list};
    for (const PupilSummary& sum : pupilSummaries(all)) {
        Data row;
        row.set("id", sum.pupilId);
        row.set("assignmentId", a->id);
        row.set("name", sum.name);
        row.set("passes", std::to_string(sum.passes));
        row.set("first", gradeText(sum.first));
        row.set("last", gradeText(sum.last));
        row.set("best", gradeText(sum.best));
        pupils.push_back(row);
    }
    d.set("pupils", pupils);
    Data distribution = distributionPlot(all), shares = sharesPlot(*a, all);
    // Each plot goes through its own template with only its own data, since both use the key
    // "bars". The lambda holds a copy of that data and runs when the page template asks for the
    // partial, during sendPage.
    d.set("distribution", kainjow::mustache::partial([distribution]() mutable {
              return kainjow::mustache::mustache(std::string(tpl::kDistribution)).render(distribution);
          }));
    d.set("shares", kainjow::mustache::partial([shares]() mutable {
              return kainjow::mustache::mustache(std::string(tpl::kShares)).render(shares);
          }));
    sendPage(res, 200, tpl::kResults, d, s(page.texts.results) + ": " + a->name);
}

// Shows one pupil's passes in one assignment by finishing time, as a table and as a line of
// grades.
void pupilPage(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const std::optional<Assignment> a = reachedAssignment(app, page, req.matches[1], false, res);
    if (!a) return;
    std::vector<Pass> mine;
    for (Pass& p : byFinishingTime(app.store.passesOf(a->id)))
        if (p.pupilId == req.matches[2].str()) mine.push_back(std::move(p));
    const std::optional<Pupil> pupil = app.store.findPupil(req.matches[2]);
    // The two ids in the address are independent, so a pupil of another class is refused even when
    // the assignment is in reach.
    if (!pupil || pupil->classId != a->classId) return notFound(res, page);
    Data d = baseData(page);
    d.set("assignmentId", a->id);
    d.set("assignmentName", a->name);
    d.set("name", pupil->name);
    Data passes{Data::type::list}, dots{Data::type::list};
    std::string points;
    const size_t n = mine.size();
    for (size_t i = 0; i < n; ++i) {
        const Pass& p = mine[i];
        Data row;
        row.set("date", shownDate(p.finishedAt));
        row.set("total", std::to_string(p.points) + "/" + std::to_string(p.possible));
        row.set("grade", gradeText(p.grade));
        passes.push_back(row);
        // A pass without a grade keeps its table row but gets no dot. As i still counts it, its
        // place on the x axis stays free.
        if (!p.grade) continue;
        // Spreads the passes evenly from 40 to 420: three stand at 40, 230 and 420. A single one
        // goes to the middle, as n - 1 would be a division by zero.
        const int x = n == 1 ? 230 : 40 + static_cast<int>(380 * i / (n - 1));
        // y grows downwards: grade 0 lies at 140 and each grade point is 6 higher up, so 15 gives
        // 50 and 20 gives 20.
        const int y = 140 - 6 * *p.grade;
        // Joins the pairs the way an SVG polyline takes them, such as "40,50 230,80 " for the
        // grades 15 and 10.
        points += std::to_string(x) + "," + std::to_string(y) + " ";
        Data dot;
        dot.set("x", std::to_string(x));
        dot.set("y", std::to_string(y));
        dot.set("label", shownDate(p.finishedAt) + ": " + std::to_string(*p.grade) + "/20");
        dots.push_back(dot);
    }
    d.set("passes", passes);
    Data plot;
    plot.set("points", points);
    plot.set("dots", dots);
    d.set("overTime", kainjow::mustache::partial([plot]() mutable {
              return kainjow::mustache::mustache(std::string(tpl::kOverTime)).render(plot);
          }));
    sendPage(res, 200, tpl::kPupil, d, pupil->name);
}

// Looks only among the passes of this assignment, so the right checked for the assignment covers
// the pass found, and the id of a pass from elsewhere finds nothing.
std::optional<Pass> passOf(App& app, const Assignment& a, const std::string& id) {
    for (Pass& p : app.store.passesOf(a.id))
        if (p.id == id) return std::move(p);
    return std::nullopt;
}

// Only asks; the removal waits for the POST to removeConfirmed. The right to change is demanded
// already, so an account that may only read gets its 403 here and not after the question.
void removeQuestion(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const std::optional<Assignment> a = reachedAssignment(app, page, req.matches[1], true, res);
    if (!a) return;
    const std::optional<Pass> p = passOf(app, *a, req.matches[2]);
    if (!p) return notFound(res, page);
    Data d = baseData(page);
    d.set("assignmentId", a->id);
    d.set("id", p->id);
    d.set("pupil", p->pupilName);
    d.set("date", shownDate(p->finishedAt));
    d.set("total", std::to_string(p->points) + "/" + std::to_string(p->possible));
    d.set("grade", gradeText(p->grade));
    sendPage(res, 200, tpl::kRemove, d, s(page.texts.removeQuestion));
}

// Checks sign-in, reach and form for itself, since a POST can arrive without the question page
// before it.
void removeConfirmed(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const std::optional<Assignment> a = reachedAssignment(app, page, req.matches[1], true, res);
    if (!a) return;
    Data d = baseData(page);
    if (!formAllowed(req, *page.teacher))
        return sendPage(res, 403, tpl::kMessage, d, s(page.texts.title), s(page.texts.badForm));
    // The assignment's id goes along with the pass's, and a false answer from the store is shown
    // as 404.
    if (!app.store.removePass(a->id, req.matches[2])) return notFound(res, page);
    redirect(res, "/teacher/assignments/" + a->id + page.query);
}

// The right to read is enough, so whoever may see the results may download them. The sort
// parameter of the results page is not read here.
void csvDownload(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const std::optional<Assignment> a = reachedAssignment(app, page, req.matches[1], false, res);
    if (a) sendCsv(res, *a, app.store.passesOf(a->id), page.language);
}

// The teacher's own pupil and their class, else the 404 (or 403) page is sent.
std::optional<std::pair<Pupil, SchoolClass>> ownPupil(App& app, const PageContext& page, const std::string& id,
                                                      Response& res) {
    const std::optional<Pupil> p = app.store.findPupil(id);
    if (!p) {
        notFound(res, page);
        return std::nullopt;
    }
    // Asks for the right to change, because both callers alter the pupil.
    const std::optional<SchoolClass> c = reachedClass(app, page, p->classId, true, res);
    if (!c) return std::nullopt;
    return std::make_pair(*p, *c);
}

// The pupil and class are found before the form is checked, because the refusals below are shown
// on the page of that class.
void renamePupilForm(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const auto found = ownPupil(app, page, req.matches[1], res);
    if (!found) return;
    // These names refer into found, which has to stay alive as long as they are used.
    const auto& [pupil, c] = *found;
    if (!formAllowed(req, *page.teacher)) return sendClassPage(app, req, res, page, c, 403, s(page.texts.badForm));
    const std::optional<std::string> name = checkedText(req.get_param_value("name"), 1, kPupilNameChars);
    if (!name) return sendClassPage(app, req, res, page, c, 422, s(page.texts.badText));
    // A refusal by the store is shown as 409 with the words for a taken name.
    if (!app.store.renamePupil(pupil.id, *name))
        return sendClassPage(app, req, res, page, c, 409, s(page.texts.nameTaken));
    redirect(res, "/teacher/classes/" + c.id + page.query);
}

// Merges the pupil named in the address into the one chosen in the form, and works through the
// same checks as renamePupilForm before it.
void mergePupilForm(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const auto found = ownPupil(app, page, req.matches[1], res);
    if (!found) return;
    const auto& [pupil, c] = *found;
    if (!formAllowed(req, *page.teacher)) return sendClassPage(app, req, res, page, c, 403, s(page.texts.badForm));
    const std::optional<Pupil> into = app.store.findPupil(req.get_param_value("into"));
    // The choice comes from the request and need not be one the page offered, so it is checked
    // here: it must exist, be in the same class and not be the pupil itself.
    if (!into || into->classId != c.id || into->id == pupil.id) return notFound(res, page);
    app.store.mergePupils(pupil.id, into->id);
    redirect(res, "/teacher/classes/" + c.id + page.query);
}

// ---- a school's administrator: its teachers, and its classes to read ----

std::optional<int64_t> idNumber(const std::string& text) {
    // Like formNumber, but with 64 bits for the teacher ids in addresses. The whole text has to be
    // a number that fits: "12x" or 9223372036854775808 gives nothing, which the callers answer
    // with 404.
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Draws the administrator's page, also after a refused change, with a status and a message. The
// school is taken from page.teacher, so callers make sure first that an administrator is signed
// in.
void sendSchoolPage(App& app, Response& res, const PageContext& page, int status, const std::string& message) {
    Data d = baseData(page);
    const std::vector<School> schools = app.store.schools();
    for (const School& school : schools)
        if (school.id == page.teacher->schoolId) d.set("schoolName", school.name);
    Data teachers{Data::type::list}, classes{Data::type::list};
    for (const Teacher& t : app.store.teachersOf(page.teacher->schoolId)) {
        // Accounts with another role are left out of both lists, and so are their classes.
        if (t.role != Role::Teacher) continue;
        // Loaded once for both the count and the list of classes, which therefore comes out
        // grouped by teacher.
        const std::vector<SchoolClass> own = app.store.classesOf(t.id);
        Data row;
        row.set("id", std::to_string(t.id));
        row.set("login", t.login);
        row.set("classes", std::to_string(own.size()));
        teachers.push_back(row);
        for (const SchoolClass& c : own) {
            Data k;
            k.set("id", c.id);
            k.set("teacher", t.login);
            k.set("name", c.name);
            k.set("code", shownJoinCode(c.code));
            k.set("assignments", std::to_string(app.store.assignmentsOf(c.id).size()));
            classes.push_back(k);
        }
    }
    d.set("hasTeachers", !teachers.is_empty_list());
    d.set("teachers", teachers);
    d.set("hasClasses", !classes.is_empty_list());
    d.set("classes", classes);
    sendPage(res, status, tpl::kSchool, d, s(page.texts.school), message);
}

void schoolHome(App& app, Response& res, const PageContext& page) {
    sendSchoolPage(app, res, page, 200, "");
}

// The administrator of a page that changes a teacher, with a form from this server's pages;
// else the page that says why is sent.
bool adminForm(App& app, const Request& req, Response& res, const PageContext& page) {
    // The order matters: the role is checked before the form, since a refused form is answered
    // with the school page, which lists the teachers and is meant for administrators. A teacher
    // gets 404. On false the answer has been sent, so the caller just returns.
    if (!signedIn(app, req, res, page)) return false;
    if (page.teacher->role != Role::Administrator) {
        notFound(res, page);
        return false;
    }
    if (formAllowed(req, *page.teacher)) return true;
    sendSchoolPage(app, res, page, 403, s(page.texts.badForm));
    return false;
}

// The one place that turns the outcome of adding, resetting or removing into an answer: back to
// the start page, the school page with the reason, or 404. With no default case, a compiler can
// warn of an outcome that is added later and not handled here.
void answerAccountChange(App& app, Response& res, const PageContext& page, AccountChange change) {
    switch (change) {
        case AccountChange::Done: return redirect(res, "/teacher" + page.query);
        case AccountChange::BadLogin: return sendSchoolPage(app, res, page, 422, s(page.texts.badLogin));
        case AccountChange::BadPassword: return sendSchoolPage(app, res, page, 422, s(page.texts.badPassword));
        case AccountChange::Taken: return sendSchoolPage(app, res, page, 409, s(page.texts.loginTaken));
        case AccountChange::NoSuchTeacher: return notFound(res, page);
    }
}

// Login and password go on as typed; addSchoolTeacher judges them, and its outcome picks the page.
void addTeacherForm(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!adminForm(app, req, res, page)) return;
    answerAccountChange(
        app, res, page,
        addSchoolTeacher(app, *page.teacher, req.get_param_value("login"), req.get_param_value("password")));
}

// An id that is no number ends here with 404. For the rest resetTeacherPassword gets the asking
// account along with the id and reports through its outcome.
void teacherPasswordForm(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!adminForm(app, req, res, page)) return;
    const std::optional<int64_t> id = idNumber(req.matches[1]);
    if (!id) return notFound(res, page);
    answerAccountChange(app, res, page,
                        resetTeacherPassword(app, *page.teacher, *id, req.get_param_value("password")));
}

// A GET carries no form to check, so this uses signedIn and not adminForm. managedTeacher is given
// the asking account and decides; when it finds nothing the page is a 404. Nothing is removed
// here.
void removeTeacherQuestion(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!signedIn(app, req, res, page)) return;
    const std::optional<int64_t> id = idNumber(req.matches[1]);
    const std::optional<Teacher> t = id ? managedTeacher(app, *page.teacher, *id) : std::nullopt;
    if (!t) return notFound(res, page);
    Data d = baseData(page);
    d.set("id", std::to_string(t->id));
    d.set("login", t->login);
    d.set("classes", std::to_string(app.store.classesOf(t->id).size()));
    sendPage(res, 200, tpl::kRemoveTeacher, d, s(page.texts.removeTeacherQuestion));
}

// Goes through adminForm for itself, since the POST need not follow the question page.
void removeTeacherConfirmed(App& app, const Request& req, Response& res) {
    const PageContext page = pageContext(app, req);
    if (!adminForm(app, req, res, page)) return;
    const std::optional<int64_t> id = idNumber(req.matches[1]);
    if (!id) return notFound(res, page);
    answerAccountChange(app, res, page, removeSchoolTeacher(app, *page.teacher, *id));
}

// Sent without a sign-in check, so pages shown before sign-in can use it as well. Being the same
// for everybody it may be cached, for 3600 seconds or one hour, unlike the pages themselves.
void style(App&, const Request&, Response& res) {
    res.set_header("Cache-Control", "max-age=3600");
    res.set_content(tpl::kStyle, "text/css; charset=utf-8");
}

}  // namespace

// Each {id} of an address is read from req.matches, counted from 1 in the order of the address: on
// a pupil's page matches[1] is the assignment and matches[2] the pupil. Handlers that add, rename,
// merge or remove are bound to POST and check the form's origin or token themselves, so a new one
// has to do the same.
void addTeacherPages(httplib::Server& server, App& app) {
    const auto bind = [&app](AppHandler handler) { return boundTo(app, handler); };
    // Both spellings are bound, as httplib matches the whole path and does not treat a last slash
    // as optional.
    server.Get("/teacher", bind(home));
    server.Get("/teacher/", bind(home));
    server.Get("/teacher/style.css", bind(style));
    server.Post("/teacher/sign-in", bind(signInForm));
    server.Post("/teacher/sign-out", bind(signOutForm));
    server.Post("/teacher/classes", bind(newClassForm));
    server.Get(route("/teacher/classes/{id}"), bind(classPage));
    server.Post(route("/teacher/classes/{id}/assignments"), bind(assignmentForm));
    server.Post(route("/teacher/classes/{id}/assignment-file"), bind(assignmentFile));
    server.Post(route("/teacher/pupils/{id}/rename"), bind(renamePupilForm));
    server.Post(route("/teacher/pupils/{id}/merge"), bind(mergePupilForm));
    server.Get(route("/teacher/assignments/{id}"), bind(resultsPage));
    server.Get(route("/teacher/assignments/{id}/results.csv"), bind(csvDownload));
    server.Get(route("/teacher/assignments/{id}/pupils/{id}"), bind(pupilPage));
    server.Get(route("/teacher/assignments/{id}/passes/{id}/remove"), bind(removeQuestion));
    server.Post(route("/teacher/assignments/{id}/passes/{id}/remove"), bind(removeConfirmed));
    server.Post("/teacher/teachers", bind(addTeacherForm));
    server.Post(route("/teacher/teachers/{id}/password"), bind(teacherPasswordForm));
    server.Get(route("/teacher/teachers/{id}/remove"), bind(removeTeacherQuestion));
    server.Post(route("/teacher/teachers/{id}/remove"), bind(removeTeacherConfirmed));
}
