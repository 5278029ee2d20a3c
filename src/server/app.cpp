/*
 * Reads from a request who is calling, whether it comes from another site and which language it
 * wants, and builds the cookies and JSON answers sent back. A caller is found in steps: the
 * cookie, the hash of its token, the session, then the teacher or pupil that session names; a miss
 * at any step gives nullopt. Nothing is kept here between requests: sessions live in the store,
 * and the clock and the next sweep time in App.
 */
#include "server/app.h"

#include <nlohmann/json.hpp>

#include "server/secrets.h"

namespace {

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// "http://host:port" gives "host:port"; "" for anything else.
std::string originHost(const std::string& origin) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string_view s(scheme);
        if (origin.starts_with(s)) {
            const std::string host = origin.substr(s.size());
            return host.find('/') == std::string::npos ? host : "";
        }
    }
    return "";
}

}  // namespace

std::optional<std::string> cookieValue(const httplib::Request& req, const std::string& name) {
    const size_t headers = req.get_header_value_count("Cookie");
    for (size_t h = 0; h < headers; ++h) {
        const std::string line = req.get_header_value("Cookie", h);
        size_t start = 0;
        while (start <= line.size()) {
            // Without a further ';' find gives npos and min turns it into the line's length, so
            // the last pair is read like the others. For "a=1; b=2" end is 3, then 8; start
            // becomes 9, past the size, and the loop ends.
            const size_t end = std::min(line.find(';', start), line.size());
            const std::string pair = trimmed(std::string_view(line).substr(start, end - start));
            const size_t eq = pair.find('=');
            if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
            start = end + 1;
        }
    }
    return std::nullopt;
}

std::optional<TeacherCaller> teacherOf(App& app, const httplib::Request& req) {
    const std::optional<std::string> token = cookieValue(req, kTeacherCookie);
    // An overlong value is refused before any hashing or database work.
    if (!token || token->size() > 64) return std::nullopt;
    const std::optional<Session> session = app.store.findSession(tokenHash(*token), app.now_s(), kTeacherIdle_s);
    // The same findSession serves both kinds of cookie, so the session must also name a teacher;
    // id 0 counts as none.
    if (!session || session->teacherId == 0) return std::nullopt;
    const std::optional<Teacher> account = app.store.teacherById(session->teacherId);
    if (!account) return std::nullopt;
    return TeacherCaller{account->id, *token, account->schoolId, account->role};
}

std::optional<PupilCaller> pupilOf(App& app, const httplib::Request& req) {
    const std::optional<std::string> token = cookieValue(req, kPupilCookie);
    if (!token || token->size() > 64) return std::nullopt;
    const std::optional<Session> session = app.store.findSession(tokenHash(*token), app.now_s(), kPupilIdle_s);
    if (!session || session->pupilId.empty()) return std::nullopt;
    const std::optional<Pupil> pupil = app.store.findPupil(session->pupilId);
    if (!pupil) return std::nullopt;
    return PupilCaller{*pupil, *token};
}

void sweepExpired(App& app) {
    const int64_t now = app.now_s();
    int64_t due = app.nextSweep_s.load();
    // Of several threads that find the sweep due, only the one whose exchange succeeds goes on;
    // the others find the value changed and return. With due at 940 and now at 1000, the next
    // sweep is set to 1060.
    if (now < due || !app.nextSweep_s.compare_exchange_strong(due, now + 60)) return;
    app.store.removeExpiredSessions(now, kTeacherIdle_s, kPupilIdle_s);
    app.limiter.forgetQuiet(now);
}

bool crossSite(const httplib::Request& req) {
    if (req.get_header_value("Sec-Fetch-Site") == "cross-site") return true;
    // Without Origin and Sec-Fetch-Site this says false, and so does sameOrigin: the two are not
    // opposites.
    return req.has_header("Origin") && !sameOrigin(req);
}

bool sameOrigin(const httplib::Request& req) {
    if (!req.has_header("Origin") || !req.has_header("Host")) return false;
    const std::string host = originHost(req.get_header_value("Origin"));
    return !host.empty() && host == req.get_header_value("Host");
}

std::string sessionCookie(const httplib::Request& req, const std::string& name, const std::string& value,
                          int64_t maxAge_s) {
    std::string cookie = name + "=" + value + "; Path=/; HttpOnly; SameSite=Strict";
    // A negative age leaves Max-Age out, so the cookie lasts for the browser's session; 0 makes
    // the browser drop it.
    if (maxAge_s >= 0) cookie += "; Max-Age=" + std::to_string(maxAge_s);
    if (req.ssl) cookie += "; Secure";
    return cookie;
}

void sendError(httplib::Response& res, int status, const std::string& message) {
    sendJson(res, status, nlohmann::json{{"error", message}}.dump());
}

void sendJson(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(json, "application/json");
}

Language requestLanguage(const httplib::Request& req) {
    const auto named = [](std::string_view tag) -> std::optional<Language> {
        std::string t = trimmed(tag);
        // The two letters must stand alone or before a separator: "de-CH" and "fr;q=0.8" are read
        // as de and fr, "fil" is refused.
        if (t.size() > 2 && t[2] != '-' && t[2] != '_' && t[2] != ';') return std::nullopt;
        return languageFromCode(t.substr(0, 2));
    };
    if (req.has_param("lang"))
        if (const auto l = named(req.get_param_value("lang"))) return *l;
    const std::string accepted = req.get_header_value("Accept-Language");
    size_t start = 0;
    while (start < accepted.size()) {
        const size_t end = std::min(accepted.find(',', start), accepted.size());
        // The written order decides and q weights are not read: "en;q=0.2, fr" gives English.
        if (const auto l = named(trimmed(std::string_view(accepted).substr(start, end - start)))) return *l;
        start = end + 1;
    }
    return Language::French;
}
