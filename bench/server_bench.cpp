// The class server's benchmark: korvex-server as its own process on loopback, measured from
// outside it.
//
//   korvex_server_bench [KORVEX-SERVER]     (by default the one built beside this benchmark)
//   korvex_server_bench --database URL [KORVEX-SERVER]
//
// 1. Five runs of 500 pupils, each a client thread of its own: all join the class, then all
//    post one pass at once. Per run: passes per second (500 over the time from the first post
//    to the last answer), the posts' p50, p99 and max latency, and the errors (anything but
//    201); then min, median and max over the runs.
// 1b. Three runs of a class at its own pace: 500 pupils, each a thread, joining at a moment of
//    the first 5 s and posting at a moment of the next 5 s (evenly spread at random): the
//    posts' p50, p99 and max latency and the errors, min, median and max over the runs.
// 2. The store filled to 10,000 passes, one assignment holding 1,000: the teacher's results
//    page for it fetched 20 times (min, median, max milliseconds, and its size).
// 3. The server's peak resident memory (VmHWM) and its processor time while idle for 10 s.
//
// With --database (a PostgreSQL database whose password, if any, is in PGPASSFILE or
// ~/.pgpass), instead: one process on SQLite, then 1, 2 and 3 processes on that database, each
// three runs of 2,000 pupils who join through one process chosen at random and post one pass at
// once through another; per setting passes/s, p50/p99/max latency and errors (min, median, max
// over the runs), then the ratio of 3 processes on PostgreSQL to one on SQLite in passes/s.
// KORVEX_BENCH_DEBUG=1 prints every failed request's answer on stderr.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "machine_name.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kPupils = 500;
constexpr int kRuns = 5;
constexpr int kPacedRuns = 3;
constexpr int kStoredPasses = 10000;
constexpr int kPageFetches = 20;
constexpr int kScalePupils = 2000;
constexpr int kScaleRuns = 3;

struct Server {
    pid_t pid = -1;
    int port = 0;
    std::string origin;
};

int freePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

// Starts the server on a free port; another port when that one was taken meanwhile (the
// server then ends at once). The server is known by its own answer to a request without cookie.
// Its store: --data DIR, or --database URL.
Server start(const std::string& binary, const std::vector<std::string>& store, const fs::path& logDir) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        Server s;
        s.port = freePort();
        s.origin = "http://127.0.0.1:" + std::to_string(s.port);
        const std::string listen = "127.0.0.1:" + std::to_string(s.port);
        s.pid = fork();
        if (s.pid == 0) {
            const int log = open((logDir / "server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(log, 2);
            std::vector<const char*> args{binary.c_str()};
            for (const std::string& a : store) args.push_back(a.c_str());
            args.insert(args.end(), {"--listen", listen.c_str(), nullptr});
            execv(binary.c_str(), const_cast<char* const*>(args.data()));
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(s.pid, &status, WNOHANG) == s.pid) break;
            httplib::Client c("127.0.0.1", s.port);
            auto r = c.Get("/api/v1/classes");
            if (r && r->body == R"({"error":"sign in first"})") return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        kill(s.pid, SIGKILL);
        waitpid(s.pid, nullptr, 0);
    }
    std::fprintf(stderr, "korvex-server did not start\n");
    std::exit(1);
}

httplib::Headers headersWith(const Server& s, const std::string& cookie) {
    return {{"Origin", s.origin}, {"Cookie", cookie}};
}

std::string cookieOf(const httplib::Result& r) {
    if (!r) return "";
    const std::string set = r->get_header_value("Set-Cookie");
    return set.substr(0, set.find(';'));
}

json passBody(const std::string& passId, int points) {
    json rows = json::array();
    rows.push_back({{"points", points}, {"possible", 20}});
    for (int r = 1; r < 9; ++r) rows.push_back({{"points", 0}, {"possible", 0}});
    return {{"pass_id", passId}, {"finished_at", "2027-01-03T10:15:00+01:00"}, {"rows", rows}};
}

struct Teacher {
    std::string cookie, classCode, classId;
};

std::string newAssignment(const Server& s, const Teacher& t, const std::string& name) {
    httplib::Client c("127.0.0.1", s.port);
    json plan = json::array({1, 1, 10, 2});
    for (int r = 1; r < 9; ++r) plan.insert(plan.end(), {0, 1, 1, 3});
    auto r = c.Post(("/api/v1/classes/" + t.classId + "/assignments").c_str(), headersWith(s, t.cookie),
                    json{{"name", name}, {"plan", plan}}.dump(), "application/json");
    if (!r || r->status != 201) {
        std::fprintf(stderr, "cannot make an assignment: %s\n",
                     r ? r->body.c_str() : httplib::to_string(r.error()).c_str());
        std::exit(1);
    }
    return json::parse(r->body)["id"];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct RunResult {
    double passesPerSecond = 0, p50 = 0, p99 = 0, max = 0;
    int errors = 0;
};

// All at once (each pupil joins, then all post together), or at the class's own pace (each
// joins at a moment of the first 5 s and posts at a moment of the next 5 s).
enum class Pace { AtOnce, WithinTenSeconds };

// The pupils join, each through one of the servers chosen at random, then post, each through
// another chosen so.
RunResult pupilsRun(const std::vector<Server>& servers, const Teacher& t, const std::string& assignment, int run,
                    Pace pace, int count = kPupils, const std::string& tag = "bench") {
    std::vector<double> latencies(static_cast<size_t>(count));
    std::atomic<int> errors{0};
    std::atomic<int64_t> firstPost{INT64_MAX}, lastAnswer{0};
    std::barrier ready(count);
    const auto origin = Clock::now() + std::chrono::milliseconds(500);  // every thread made by then
    std::vector<std::thread> pupils;
    for (int n = 0; n < count; ++n) {
        pupils.emplace_back([&, n] {
            std::mt19937 random(static_cast<unsigned>(n * 7919 + run + 1));
            std::uniform_int_distribution<int> moment(0, 4999);
            const Server& joining = servers[random() % servers.size()];
            const Server& s = servers[random() % servers.size()];
            if (pace == Pace::WithinTenSeconds)
                std::this_thread::sleep_until(origin + std::chrono::milliseconds(moment(random)));
            httplib::Client j("127.0.0.1", joining.port);
            j.set_read_timeout(30, 0);
            // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            auto joined = j.Post(
                "/api/v1/join", {{"Origin", joining.origin}},
                json{{"code", t.classCode}, {"pupil", "P" + std::to_string(run) + "-" + std::to_string(n)}}.dump(),
                "application/json");
#pragma GCC diagnostic pop
            const std::string cookie = joined && joined->status == 200 ? cookieOf(joined) : "";
            if (cookie.empty()) {  // its post fails too, and counts as the error
                if (std::getenv("KORVEX_BENCH_DEBUG"))
                    std::fprintf(stderr, "join: %s\n",
                                 joined ? (std::to_string(joined->status) + " " + joined->body).c_str()
                                        : httplib::to_string(joined.error()).c_str());
            }
            httplib::Client c("127.0.0.1", s.port);
            c.set_read_timeout(30, 0);
            if (pace == Pace::AtOnce) ready.arrive_and_wait();
            else std::this_thread::sleep_until(origin + std::chrono::milliseconds(5000 + moment(random)));
            const auto start = Clock::now();
            int64_t startTicks = start.time_since_epoch().count();
            for (int64_t seen = firstPost; startTicks < seen && !firstPost.compare_exchange_weak(seen, startTicks);) {
            }
            auto r = c.Post(("/api/v1/assignments/" + assignment + "/passes").c_str(), headersWith(s, cookie),
                            passBody(tag + "-" + std::to_string(run) + "-" + std::to_string(n), 2 * (n % 11)).dump(),
                            "application/json");
            const auto end = Clock::now();
            if (!r || r->status != 201) {
                ++errors;
                if (std::getenv("KORVEX_BENCH_DEBUG"))
                    std::fprintf(stderr, "post: %s\n",
                                 r ? (std::to_string(r->status) + " " + r->body).c_str()
                                   : httplib::to_string(r.error()).c_str());
            }
            latencies[static_cast<size_t>(n)] = std::chrono::duration<double, std::milli>(end - start).count();
            int64_t endTicks = end.time_since_epoch().count();
            for (int64_t seen = lastAnswer; endTicks > seen && !lastAnswer.compare_exchange_weak(seen, endTicks);) {}
        });
    }
    for (std::thread& p : pupils) p.join();
    RunResult result;
    const double seconds = std::chrono::duration<double>(Clock::duration(lastAnswer - firstPost)).count();
    result.passesPerSecond = (count - errors) / seconds;  // the passes recorded
    result.p50 = percentile(latencies, 0.50);
    result.p99 = percentile(latencies, 0.99);
    result.max = percentile(latencies, 1.0);
    result.errors = errors;
    return result;
}

// Posts passes from a few connections until the assignment holds count more.
void fill(const Server& s, const Teacher& t, const std::string& assignment, int count, const std::string& tag) {
    httplib::Client c("127.0.0.1", s.port);
    auto joined = c.Post("/api/v1/join", {{"Origin", s.origin}},
                         json{{"code", t.classCode}, {"pupil", "Filler " + tag}}.dump(), "application/json");
    const std::string cookie = cookieOf(joined);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k) {
        threads.emplace_back([&, k] {
            httplib::Client one("127.0.0.1", s.port);
            for (int n = k; n < count; n += 8)
                one.Post(("/api/v1/assignments/" + assignment + "/passes").c_str(), headersWith(s, cookie),
                         passBody("fill-" + tag + "-" + std::to_string(n), 2 * (n % 11)).dump(), "application/json");
        });
    }
    for (std::thread& th : threads) th.join();
}

long statusField(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void minMedianMax(const char* what, std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("  %-22s min %8.1f  median %8.1f  max %8.1f %s\n", what, v.front(), v[v.size() / 2], v.back(), unit);
}

// Signs in and makes the class the runs use; exits when it cannot.
Teacher teacherOn(const Server& s, const std::string& login, const fs::path& scratch) {
    Teacher t;
    httplib::Client c("127.0.0.1", s.port);
    auto signedIn = c.Post("/api/v1/session", {{"Origin", s.origin}},
                           json{{"login", login}, {"password", "bench-password"}}.dump(), "application/json");
    if (!signedIn || signedIn->status != 204) {
        std::fprintf(
            stderr, "cannot sign in: %s\n",
            signedIn ? std::to_string(signedIn->status).c_str() : httplib::to_string(signedIn.error()).c_str());
        std::fprintf(stderr, "the server's log is in %s\n", scratch.c_str());
        std::exit(1);
    }
    t.cookie = cookieOf(signedIn);
    auto made = c.Post("/api/v1/classes", headersWith(s, t.cookie), R"({"name":"Bench"})", "application/json");
    if (!made || made->status != 201) {
        std::fprintf(stderr, "cannot make the class: %s (the server's log is in %s)\n",
                     made ? made->body.c_str() : httplib::to_string(made.error()).c_str(), scratch.c_str());
        std::exit(1);
    }
    const json info = json::parse(made->body);
    t.classId = info["id"];
    t.classCode = info["code"];
    return t;
}

void addTeacher(const std::string& binary, const std::vector<std::string>& store, const std::string& login) {
    std::string command = "echo bench-password | '" + binary + "'";
    for (const std::string& a : store) command += " '" + a + "'";
    command += " add-teacher '" + login + "'";
    if (std::system(command.c_str()) != 0) std::exit(1);
}

void stop(const std::vector<Server>& servers) {
    for (const Server& s : servers) kill(s.pid, SIGTERM);
    for (const Server& s : servers) waitpid(s.pid, nullptr, 0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Setting {
    const char* name;
    std::vector<std::string> store;
    int processes;
};

// One process on SQLite, then 1, 2 and 3 on the database, in one run.
int scale(const std::string& binary, const std::string& database, const fs::path& scratch) {
    // A teacher of its own, so that the database may be used again.
    const std::string login = "bench-" + std::to_string(getpid()) + "-" + std::to_string(time(nullptr));
    const std::vector<std::string> sqlite{"--data", (scratch / "data").string()}, postgres{"--database", database};
    addTeacher(binary, sqlite, login);
    addTeacher(binary, postgres, login);
    const Setting settings[] = {{"SQLite, 1 process", sqlite, 1},
                                {"PostgreSQL, 1 process", postgres, 1},
                                {"PostgreSQL, 2 processes", postgres, 2},
                                {"PostgreSQL, 3 processes", postgres, 3}};
    std::printf("korvex-server on %s, %d pupils a run, %d runs a setting\n", machineName().c_str(), kScalePupils,
                kScaleRuns);
    std::vector<double> medians;
    int errors = 0;
    for (const Setting& setting : settings) {
        std::vector<Server> servers;
        for (int n = 0; n < setting.processes; ++n) servers.push_back(start(binary, setting.store, scratch));
        const Teacher t = teacherOn(servers[0], login, scratch);
        std::vector<double> rates, p50s, p99s, maxes;
        int settingErrors = 0;
        for (int run = 0; run < kScaleRuns; ++run) {
            const RunResult r = pupilsRun(servers, t, newAssignment(servers[0], t, "Run " + std::to_string(run)), run,
                                          Pace::AtOnce, kScalePupils,
                                          login + "-" + std::to_string(setting.processes) + setting.store[0]);
            rates.push_back(r.passesPerSecond);
            p50s.push_back(r.p50);
            p99s.push_back(r.p99);
            maxes.push_back(r.max);
            settingErrors += r.errors;
        }
        // The same pupils joining and posting within 10 s, as a class does.
        std::vector<double> pacedP50s, pacedP99s, pacedMaxes;
        int pacedErrors = 0;
        for (int run = kScaleRuns; run < kScaleRuns + kPacedRuns; ++run) {
            const RunResult r = pupilsRun(servers, t, newAssignment(servers[0], t, "Run " + std::to_string(run)), run,
                                          Pace::WithinTenSeconds, kScalePupils,
                                          login + "-" + std::to_string(setting.processes) + setting.store[0]);
            pacedP50s.push_back(r.p50);
            pacedP99s.push_back(r.p99);
            pacedMaxes.push_back(r.max);
            pacedErrors += r.errors;
        }
        stop(servers);
        std::printf("%s, posting at once:\n", setting.name);
        minMedianMax("passes/s", rates, "");
        minMedianMax("p50 latency", p50s, "ms");
        minMedianMax("p99 latency", p99s, "ms");
        minMedianMax("max latency", maxes, "ms");
        std::printf("  errors: %d\n", settingErrors);
        std::printf("%s, joining and posting within 10 s:\n", setting.name);
        minMedianMax("p50 latency", pacedP50s, "ms");
        minMedianMax("p99 latency", pacedP99s, "ms");
        minMedianMax("max latency", pacedMaxes, "ms");
        std::printf("  errors: %d\n", pacedErrors);
        settingErrors += pacedErrors;
        medians.push_back(median(rates));
        errors += settingErrors;
    }
    std::printf("3 processes on PostgreSQL / 1 on SQLite, median passes/s: %.2f\n", medians[3] / medians[0]);
    return errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string database;
    if (args.size() >= 2 && args[0] == "--database") {
        database = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const std::string binary = !args.empty() ? args[0] : KORVEX_SERVER_BINARY;
    char pattern[] = "/tmp/korvex-server-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path scratch = pattern, data = scratch / "data";
    if (!database.empty()) {
        const int status = scale(binary, database, scratch);
        fs::remove_all(scratch);
        return status;
    }
    addTeacher(binary, {"--data", data.string()}, "bench");
    const Server s = start(binary, {"--data", data.string()}, scratch);
    const Teacher t = teacherOn(s, "bench", scratch);
    std::printf("korvex-server on %s: %d pupils posting at once, %d runs\n", machineName().c_str(), kPupils, kRuns);
    std::vector<double> rates, p50s, p99s, maxes;
    int errors = 0;
    for (int run = 0; run < kRuns; ++run) {
        const RunResult r = pupilsRun({s}, t, newAssignment(s, t, "Run " + std::to_string(run)), run, Pace::AtOnce);
        std::printf("  run %d: %7.0f passes/s  p50 %6.1f ms  p99 %6.1f ms  max %6.1f ms  errors %d\n", run + 1,
                    r.passesPerSecond, r.p50, r.p99, r.max, r.errors);
        rates.push_back(r.passesPerSecond);
        p50s.push_back(r.p50);
        p99s.push_back(r.p99);
        maxes.push_back(r.max);
        errors += r.errors;
    }
    minMedianMax("passes/s", rates, "");
    minMedianMax("p50 latency", p50s, "ms");
    minMedianMax("p99 latency", p99s, "ms");
    minMedianMax("max latency", maxes, "ms");
    std::printf("  errors: %d\n", errors);

    std::printf("%d pupils joining and posting within 10 s, %d runs\n", kPupils, kPacedRuns);
    std::vector<double> pacedP50s, pacedP99s, pacedMaxes;
    int pacedErrors = 0;
    for (int run = kRuns; run < kRuns + kPacedRuns; ++run) {
        const RunResult r = pupilsRun({s}, t, newAssignment(s, t, "Run " + std::to_string(run)), run,
                                      Pace::WithinTenSeconds);
        std::printf("  run %d: p50 %6.1f ms  p99 %6.1f ms  max %6.1f ms  errors %d\n", run - kRuns + 1, r.p50, r.p99,
                    r.max, r.errors);
        pacedP50s.push_back(r.p50);
        pacedP99s.push_back(r.p99);
        pacedMaxes.push_back(r.max);
        pacedErrors += r.errors;
    }
    minMedianMax("p50 latency", pacedP50s, "ms");
    minMedianMax("p99 latency", pacedP99s, "ms");
    minMedianMax("max latency", pacedMaxes, "ms");
    std::printf("  errors: %d\n", pacedErrors);
    errors += pacedErrors;

    const std::string page = newAssignment(s, t, "Page");
    fill(s, t, page, 1000, "page");
    fill(s, t, newAssignment(s, t, "Filler"), kStoredPasses - (kRuns + kPacedRuns) * kPupils - 1000, "rest");
    std::vector<double> pageTimes;
    size_t pageBytes = 0;
    for (int n = 0; n < kPageFetches; ++n) {
        httplib::Client c("127.0.0.1", s.port);
        const auto startFetch = Clock::now();
        auto r = c.Get(("/teacher/assignments/" + page).c_str(), {{"Cookie", t.cookie}});
        pageTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - startFetch).count());
        if (r && r->status == 200) pageBytes = r->body.size();
    }
    std::printf("results page of 1,000 passes (%d fetches, %zu bytes):\n", kPageFetches, pageBytes);
    minMedianMax("page", pageTimes, "ms");

    std::this_thread::sleep_for(std::chrono::seconds(3));  // the connections' keep-alive ends
    const double cpuBefore = cpuSeconds(s.pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double idle = (cpuSeconds(s.pid) - cpuBefore) / 10.0 * 100.0;
    std::printf("server with %d passes stored: peak RSS %.1f MiB, CPU while idle for 10 s %.2f %%\n", kStoredPasses,
                static_cast<double>(statusField(s.pid, "VmHWM")) / 1024.0, idle);
    kill(s.pid, SIGTERM);
    int status = 0;
    waitpid(s.pid, &status, 0);
    fs::remove_all(scratch);
    return errors == 0 ? 0 : 1;
}
