#include "server/teaching.h"

#include "server/outside_text.h"
#include "server/pass_rules.h"
#include "server/secrets.h"

SigninOutcome trySignIn(App& app, const httplib::Request& req, const std::string& login, const std::string& password) {
    const std::string loginKey = "login " + login.substr(0, kLoginChars * 4);
    const std::string addressKey = "address " + req.remote_addr;
    const int64_t now = app.now_s();
    const int64_t wait = std::max(app.limiter.waitFor(loginKey, now), app.limiter.waitFor(addressKey, now));
    if (wait > 0) return {"", wait};
    sweepExpired(app);
    const std::optional<std::string> name = checkedText(login, 1, kLoginChars);
    const std::optional<Teacher> teacher = name ? app.store.teacherByLogin(*name) : std::nullopt;
    bool right = false;
    {
        // Each check holds 19 MiB for a moment: only a few at once.
        app.hashing.acquire();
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
    app.limiter.succeeded(loginKey);
    const std::string token = newSessionToken();
    app.store.addSession(tokenHash(token), Session{teacher->id, "", app.now_s()});
    return {token, 0};
}

std::optional<SchoolClass> addClassNamed(App& app, int64_t teacherId, const std::string& name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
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
