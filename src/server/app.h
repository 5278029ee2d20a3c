#pragma once
// What every request handler of the class server shares: the store, the sign-in limiter and the
// settings, and the rules that each request goes through (who is asking, may they change
// anything, the error answers).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <unordered_map>

#include <httplib.h>

#include "platform/texts.h"
#include "server/signin_limiter.h"
#include "server/store.h"

constexpr int64_t kTeacherIdle_s = 12 * 3600;
constexpr int64_t kPupilIdle_s = 180 * 24 * 3600;
constexpr size_t kBodyLimit = 64 * 1024;
constexpr size_t kPupilNameChars = 40;
constexpr size_t kClassNameChars = 80;
constexpr size_t kLoginChars = 64;
constexpr size_t kPasswordBytes = 1024;
constexpr const char* kTeacherCookie = "korvex_teacher";
constexpr const char* kPupilCookie = "korvex_pupil";

struct App {
    Store& store;
    std::string siteDir{};
    SigninLimiter limiter{store};
    std::function<int64_t()> now_s{};       // the wall clock, in seconds since the epoch
    std::counting_semaphore<8> hashing{2};  // password checks under way at most
    std::mutex logMutex{};
    bool unavailableTold = false;         // the database's failure was told on stderr
    std::atomic<int64_t> nextSweep_s{0};  // when sign-ins next remove what has expired
};

// Who a request comes from, by its cookie: a teacher or a school's administrator.
struct TeacherCaller {
    int64_t teacherId = 0;
    std::string token;
    int64_t schoolId = 0;
    Role role = Role::Teacher;
};
struct PupilCaller {
    Pupil pupil;
    std::string token;
};

std::optional<std::string> cookieValue(const httplib::Request& req, const std::string& name);
std::optional<TeacherCaller> teacherOf(App& app, const httplib::Request& req);
std::optional<PupilCaller> pupilOf(App& app, const httplib::Request& req);

// Removes the expired sessions of teachers and pupils and the quiet sign-in failures, at most
// once a minute: called at each sign-in and each join, so that the rows of cookies that never
// come back and of keys that never try again do not pile up.
void sweepExpired(App& app);

// The request's Origin names another site (or the browser says it is cross-site).
bool crossSite(const httplib::Request& req);
// The request's Origin is this server's own.
bool sameOrigin(const httplib::Request& req);

// A session cookie: HttpOnly, SameSite=Strict, Path=/, Secure when the request came over TLS.
std::string sessionCookie(const httplib::Request& req, const std::string& name, const std::string& value,
                          int64_t maxAge_s);

void sendError(httplib::Response& res, int status, const std::string& message);
void sendJson(httplib::Response& res, int status, const std::string& json);

// The page language: ?lang=fr|en|de|es|it|nl, else the first of the browser's Accept-Language that is
// one of them, else French.
Language requestLanguage(const httplib::Request& req);

// Everything a request meets whatever carries it: the body limit, the answers to errors and
// to an unavailable database, the security headers, the API and the pages.
void addHandlers(httplib::Server& server, App& app);
// The JSON API under /api/v1 and the pupil's /a/<id>.
void addApiRoutes(httplib::Server& server, App& app);
// The teacher's pages under /teacher.
void addTeacherPages(httplib::Server& server, App& app);
