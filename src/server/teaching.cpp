/*
 * Carries out sign-in, the making of classes and assignments, and an administrator's changes to
 * teachers' accounts, all on app.store. Plans, new logins and new passwords are checked before the
 * store is written. Password work passes through app.hashing, a gate shared by trySignIn and
 * hashOf, where an acquire must be matched by a release or its place stays taken. managedTeacher
 * decides for both the reset and the removal whether an account is within reach.
 */
#include "server/teaching.h"

#include "server/outside_text.h"
#include "server/pass_rules.h"
#include "server/secrets.h"

SigninOutcome trySignIn(App& app, const httplib::Request& req, const std::string& login,
                        const std::string& password) {
    // Cut so that a huge login cannot make a huge limiter key; four bytes are the most a character
    // takes in UTF-8, so a login of allowed length stays whole.
    const std::string loginKey = "login " + login.substr(0, kLoginChars * 4);
    const std::string addressKey = "address " + req.remote_addr;
    const int64_t now = app.now_s();
    const int64_t wait = std::max(app.limiter.waitFor(loginKey, now), app.limiter.waitFor(addressKey, now));
    if (wait > 0) return {"", wait};
    sweepExpired(app);
    // A malformed login does not return early: it goes on with no teacher, through the same costly
    // check and the same counted failure as an unknown one.
    const std::optional<std::string> name = checkedText(login, 1, kLoginChars);
    const std::optional<Teacher> teacher = name ? app.store.teacherByLogin(*name) : std::nullopt;
    bool right = false;
    {
        // Each check holds 19 MiB for a moment: only a few at once.
        app.hashing.acquire();
        // The cut bounds the hashing work. The full length is tested again below, so a long
        // password whose beginning matches is still refused.
        const std::string tried = password.substr(0, kPasswordBytes);
        if (teacher) right = passwordMatches(teacher->passwordHash, tried);
        else passwordCheckWithoutHash(tried);
        app.hashing.release();
    }
    if (!right || password.size() > kPasswordBytes) {
        app.limiter.failed(loginKey, app.now_s());
        app.limiter.failed(addressKey, app.now_s());
        return {};
    }
    // Clears only the login's failures; those of the address stay, as they may come from other
    // logins.
    app.limiter.succeeded(loginKey);
    const std::string token = newSessionToken();
    app.store.addSession(tokenHash(token), Session{teacher->id, "", app.now_s()});
    return {token, 0};
}

std::optional<SchoolClass> addClassNamed(App& app, int64_t teacherId, const std::string& name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        // addClass turns down an id or code already in use, so a new pair is drawn for each of up
        // to 20 tries.
        const SchoolClass c{newId(), teacherId, name, newJoinCode(), app.now_s()};
        if (app.store.addClass(c)) return c;
    }
    return std::nullopt;
}

TestPlan planFromNumbers(const std::array<int, 4 * kTestRows>& numbers) {
    TestPlan plan;
    for (int r = 0; r < kTestRows; ++r) {
        const int* n = &numbers[static_cast<size_t>(4 * r)];
        plan.rows[r] = TestRow{static_cast<int16_t>(n[0]), static_cast<int16_t>(n[1]), static_cast<int16_t>(n[2]),
                               static_cast<int16_t>(n[3])};
    }
    return plan;
}

AssignOutcome assignPlan(App& app, const std::string& classId, const std::string& name, const TestPlan& plan) {
    if (const std::optional<std::string> problem = planProblem(plan)) return {std::nullopt, *problem};
    const Assignment a{newId(), classId, name, plan, app.now_s()};
    app.store.addAssignment(a);
    return {a, ""};
}

Reach classReach(App& app, const TeacherCaller& caller, const SchoolClass& schoolClass) {
    // An administrator who owns a class gets Read, not Change: only the teacher role may change
    // one.
    if (schoolClass.teacherId == caller.teacherId) return caller.role == Role::Teacher ? Reach::Change : Reach::Read;
    if (caller.role != Role::Administrator) return Reach::None;
    const std::optional<Teacher> owner = app.store.teacherById(schoolClass.teacherId);
    return owner && owner->schoolId == caller.schoolId ? Reach::Read : Reach::None;
}

std::vector<SchoolClass> visibleClasses(App& app, const TeacherCaller& caller) {
    if (caller.role != Role::Administrator) return app.store.classesOf(caller.teacherId);
    std::vector<SchoolClass> all;
    for (const Teacher& t : app.store.teachersOf(caller.schoolId))
        for (SchoolClass& c : app.store.classesOf(t.id)) all.push_back(std::move(c));
    return all;
}

namespace {

// The password's hash; "" when it is too short or too long, or memory is short.
std::string hashOf(App& app, const std::string& password) {
    if (password.size() < kShortestPassword || password.size() > kPasswordBytes) return "";
    app.hashing.acquire();
    const std::string hash = passwordHash(password);
    app.hashing.release();
    return hash;
}

}  // namespace

std::optional<Teacher> managedTeacher(App& app, const TeacherCaller& admin, int64_t teacherId) {
    if (admin.role != Role::Administrator) return std::nullopt;
    std::optional<Teacher> t = app.store.teacherById(teacherId);
    // An unknown id, another school's teacher and an administrator give the same empty answer, so
    // a caller cannot tell them apart.
    if (!t || t->schoolId != admin.schoolId || t->role != Role::Teacher) return std::nullopt;
    return t;
}

AccountChange addSchoolTeacher(App& app, const TeacherCaller& admin, const std::string& login,
                               const std::string& password) {
    const std::optional<std::string> name = checkedText(login, 1, kLoginChars);
    // Refuses a login that checkedText would alter instead of storing the altered form, so the
    // account bears exactly the login that was given.
    if (!name || *name != login) return AccountChange::BadLogin;
    const std::string hash = hashOf(app, password);
    if (hash.empty()) return AccountChange::BadPassword;
    return app.store.addTeacher(login, hash, admin.schoolId, Role::Teacher) ? AccountChange::Done
                                                                            : AccountChange::Taken;
}

AccountChange resetTeacherPassword(App& app, const TeacherCaller& admin, int64_t teacherId,
                                   const std::string& password) {
    // Looked up first, so that no costly hash is made for an account out of reach.
    const std::optional<Teacher> t = managedTeacher(app, admin, teacherId);
    if (!t) return AccountChange::NoSuchTeacher;
    const std::string hash = hashOf(app, password);
    if (hash.empty()) return AccountChange::BadPassword;
    return app.store.setPasswordHash(t->login, hash) ? AccountChange::Done : AccountChange::NoSuchTeacher;
}

AccountChange removeSchoolTeacher(App& app, const TeacherCaller& admin, int64_t teacherId) {
    const std::optional<Teacher> t = managedTeacher(app, admin, teacherId);
    if (!t) return AccountChange::NoSuchTeacher;
    return app.store.removeTeacher(t->login) ? AccountChange::Done : AccountChange::NoSuchTeacher;
}
