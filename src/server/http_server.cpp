/*
 * Sets up the HTTP or HTTPS server, runs it until a signal or its own end, and logs what it
 * answers. The order in serve matters: stop signals are blocked before any thread starts, handlers
 * are installed before the bind, and the helper threads start only once the port is held. Each
 * request passes the pre-routing handler, its route, the error and header handlers, then the
 * logger. The handlers share App, the start times and two atomic pointers, to the pool and to the
 * slow-client guard, which are null until those objects exist.
 */
#include "server/http_server.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>

#include <signal.h>
#include <sys/socket.h>

#include "server/app.h"
#include "server/connection_pool.h"
#include "server/slow_clients.h"

namespace {

using Clock = std::chrono::steady_clock;

// Connections waiting to be accepted. cpp-httplib listens with a backlog of 5, which drops the
// connections of a class that sends its passes at once (their SYNs wait seconds to be retried).
constexpr int kListenBacklog = 1024;
// A request's line and headers must all come within this of the connection's start or of its
// last answer; a request whose headers came must be answered within the longer limit.
constexpr std::chrono::seconds kHeaderLimit{10}, kRequestLimit{30};

// The server, plain or TLS, with its listening socket's backlog widened after the bind.
template <class Base>
class WideBacklog final : public Base {
public:
    using Base::Base;
    // Needs the socket that the bind has opened: a second listen on it replaces the backlog. The
    // socket is a protected member of the library's class, hence the subclass.
    bool widenBacklog() { return ::listen(this->svr_sock_, kListenBacklog) == 0; }
};

// The page of the site allows its own inline style; nothing allows inline script.
constexpr const char* kSitePolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; connect-src 'self'; worker-src 'self' blob:; object-src 'none'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
// With no script-src here, default-src 'none' covers scripts too: the teacher's pages run none,
// not even this server's own.
constexpr const char* kPagesPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self' data:; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'";

std::string utcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the caller's own tm, so threads that log at once do not share a buffer as
    // with gmtime.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// A path as the log shows it: printable ASCII, at most 200 characters.
std::string loggedPath(const std::string& path) {
    std::string out;
    for (char c : path.substr(0, 200)) out += (c > 0x20 && c < 0x7F) ? c : '?';
    return out;
}

// Start times by thread: a request is routed and logged on the same thread, so the thread's id is
// enough to find its start. The logger erases the entry it used.
struct Timing {
    std::mutex mutex;
    std::unordered_map<std::thread::id, Clock::time_point> started;
};

// Tells the failure once per run, however many requests meet it; serve sets the flag beforehand
// when the settings say it was already told.
void tellUnavailable(App& app, const std::string& reason) {
    std::lock_guard lock(app.logMutex);
    if (app.unavailableTold) return;
    app.unavailableTold = true;
    std::cerr << "korvex-server: the database is unavailable: " << reason << "\n";
}

}  // namespace

void addHandlers(httplib::Server& server, App& app) {
    server.set_payload_max_length(kBodyLimit);
    server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // "/teachers" is not a teacher's page and keeps the site's policy.
        const bool page = req.path == "/teacher" || req.path.starts_with("/teacher/");
        res.set_header("Content-Security-Policy", page ? kPagesPolicy : kSitePolicy);
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "same-origin");
        res.set_header("X-Frame-Options", "DENY");
    });
    // The client gets a fixed text; the exception's own words go to stderr alone.
    server.set_exception_handler([&app](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const StoreUnavailable& e) {
            tellUnavailable(app, e.what());
            sendError(res, 503, "the database is unavailable");
        } catch (const std::exception& e) {
            {
                std::lock_guard lock(app.logMutex);
                std::cerr << "korvex-server: request failed: " << e.what() << "\n";
            }
            sendError(res, 500, "the server failed");
        } catch (...) {
            sendError(res, 500, "the server failed");
        }
    });
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
            // An answer that already has a body, such as one made by sendError, is left as it is;
            // only a bare status gets its text here.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const std::string message = res.status == 413   ? "the body is over 64 KB"
                                        : res.status == 404 ? "not found"
                                        : res.status == 400 ? "malformed request"
                                                            : "request refused";
            if (req.path.starts_with("/api/")) sendError(res, res.status, message);
            else res.set_content(message + "\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Browsers compile WebAssembly while it streams in only under this type.
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("mas", "text/plain");
    server.set_file_extension_and_mimetype_mapping("MAS", "text/plain");
    addApiRoutes(server, app);
    addTeacherPages(server, app);
}

namespace {

// The lambdas keep references to the arguments, settings included, so all of them must outlive the
// listening.
void setUp(httplib::Server& server, App& app, Timing& timing, std::atomic<ConnectionPool*>& pool,
           std::atomic<SlowClientGuard*>& guard, const ServeSettings& settings) {
    // Called by the library when listening starts; the library owns and deletes the pool. The
    // pointer kept aside lets the pre-routing handler ask which thread it runs on.
    server.new_task_queue = [&pool, &settings] {
        auto* p = new ConnectionPool(settings.workers, settings.waiting);
        pool = p;
        return p;
    };
    // The library's default shares the port with any other program that binds it
    // (SO_REUSEPORT): two servers would share its connections. A restart may still bind the
    // port while the last connections wait out their TIME_WAIT.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // These bound a single wait on the socket, not a whole request; the limits for the whole are
    // given to SlowClientGuard.
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    // A connection kept open holds its worker thread, so an idle one is let go after 2 s.
    server.set_keep_alive_timeout(2);
    server.set_keep_alive_max_count(100);
    server.set_pre_routing_handler([&timing, &pool, &guard](const httplib::Request& req, httplib::Response& res) {
        if (SlowClientGuard* g = guard.load()) g->headersRead(req.remote_addr, req.remote_port);
        {
            std::lock_guard lock(timing.mutex);
            // The clock starts once the headers are read: the logged time leaves out their
            // arrival.
            timing.started[std::this_thread::get_id()] = Clock::now();
        }
        const ConnectionPool* p = pool.load();
        // On the overflow thread the answer ends here and no route runs. Closing makes the client
        // connect anew, when a place in the workers' queue may be free.
        if (p && p->onOverflowThread()) {
            res.set_header("Connection", "close");
            res.set_header("Retry-After", "1");
            sendError(res, 503, "the server is busy: try again");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([&app, &timing, &guard](const httplib::Request& req, const httplib::Response& res) {
        if (SlowClientGuard* g = guard.load()) g->answered(req.remote_addr, req.remote_port);
        double ms = 0;
        {
            std::lock_guard lock(timing.mutex);
            const auto it = timing.started.find(std::this_thread::get_id());
            // A request refused before routing, such as one with a malformed first line, has no
            // start and is logged with 0.0 ms.
            if (it != timing.started.end()) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - it->second).count();
                timing.started.erase(it);
            }
        }
        char line[400];
        std::snprintf(line, sizeof line, "%s %s %s %d %.1f ms\n", utcNow().c_str(), loggedPath(req.method).c_str(),
                      loggedPath(req.path).c_str(), res.status, ms);
        std::lock_guard lock(app.logMutex);
        std::cerr << line;
    });
    // The pupil's link /a/<id> is the korvex page too: its files are found beside it as well.
    if (!settings.siteDir.empty() &&
        (!server.set_mount_point("/", settings.siteDir) || !server.set_mount_point("/a", settings.siteDir)))
        std::cerr << "korvex-server: no site folder " << settings.siteDir << ": / serves nothing\n";
    addHandlers(server, app);
}

// Shared by serve, the signal thread and the deadline thread; both flags are read and written
// under the mutex.
struct StopState {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;  // a signal asked to stop
    bool done = false;     // the server has stopped
};

// The same set is blocked and waited for: a signal in the wait but not blocked could take its
// default action and end the process.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);  // sent by serve itself when the server ends by itself
    return set;
}

// Waits for SIGTERM or SIGINT (blocked in every thread), then stops the server.
void stopAtSignal(httplib::Server& server, StopState& stop) {
    const sigset_t set = stopSignals();
    int signal = 0;
    sigwait(&set, &signal);
    if (signal == SIGUSR1) return;
    {
        std::lock_guard lock(stop.mutex);
        stop.stopped = true;
    }
    stop.changed.notify_all();
    // Called after stopped is set, so that serve, once its listening returns, can tell a signal
    // from an end of the server's own.
    server.stop();
}

}  // namespace

bool loopbackAddress(const std::string& host) {
    // Judges the text alone and resolves no name, so another name for this machine does not count
    // as loopback.
    return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// Gives 1 when the certificate or the port cannot be used, 0 after a stop. Those early returns
// come before the signal and deadline threads start, since destroying a thread not yet joined
// would end the process.
int serve(const ServeSettings& settings, Store& store) {
    const sigset_t signalSet = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signalSet, nullptr);  // every thread made from here on inherits it
    App app{store, settings.siteDir};
    app.unavailableTold = settings.storeFailureTold;
    app.now_s = [] { return static_cast<int64_t>(std::time(nullptr)); };
    std::unique_ptr<httplib::Server> server;
    std::function<bool()> widenBacklog;
    const bool tls = !settings.tlsCert.empty();
    if (tls) {
        auto secure = std::make_unique<WideBacklog<httplib::SSLServer>>(settings.tlsCert.c_str(),
                                                                        settings.tlsKey.c_str());
        // Taken before the move: server knows only the library's base type, which has no
        // widenBacklog. The object itself stays where it is, so p holds as long as server does.
        widenBacklog = [p = secure.get()] { return p->widenBacklog(); };
        server = std::move(secure);
        if (!server->is_valid()) {
            std::cerr << "korvex-server: cannot use the certificate " << settings.tlsCert << " and key "
                      << settings.tlsKey << "\n";
            return 1;
        }
    } else {
        auto plain = std::make_unique<WideBacklog<httplib::Server>>();
        widenBacklog = [p = plain.get()] { return p->widenBacklog(); };
        server = std::move(plain);
    }
    Timing timing;
    std::atomic<ConnectionPool*> pool{nullptr};
    std::atomic<SlowClientGuard*> guard{nullptr};
    setUp(*server, app, timing, pool, guard, settings);
    // The bind wants an IPv6 address without brackets: "[::1]" has 5 characters, and the 3 from
    // index 1 give "::1". The messages keep the brackets, which set the address apart from the
    // port.
    const std::string host = settings.host.starts_with("[") ? settings.host.substr(1, settings.host.size() - 2)
                                                            : settings.host;
    if (!server->bind_to_port(host, settings.port)) {
        std::cerr << "korvex-server: cannot listen on " << settings.host << ":" << settings.port << "\n";
        return 1;
    }
    SlowClientGuard slowClients(settings.port, kHeaderLimit, kRequestLimit);
    // Set before listening starts, so the handlers have the guard from the first request on.
    guard = &slowClients;
    if (!widenBacklog())
        std::cerr << "korvex-server: cannot widen the listening backlog: " << std::strerror(errno) << "\n";
    if (!tls && !loopbackAddress(settings.host))
        std::cerr << "korvex-server: warning: serving " << settings.host << ":" << settings.port
                  << " without TLS: passwords and cookies cross the network readable (use --tls-cert and "
                     "--tls-key, or a reverse proxy with TLS)\n";
    std::cerr << "korvex-server: serving " << (tls ? "https" : "http") << "://" << settings.host << ":"
              << settings.port << "/\n";
    StopState stop;
    std::thread signals([&] { stopAtSignal(*server, stop); });
    // After a stop, the requests under way have 5 s to end.
    std::thread deadline([&] {
        std::unique_lock lock(stop.mutex);
        stop.changed.wait(lock, [&] { return stop.stopped || stop.done; });
        // After a signal, done must come within 5 s; if the server ended by itself it is already
        // true and this returns at once. _Exit skips destructors and joins, which would wait for
        // the very requests that overran.
        if (!stop.changed.wait_for(lock, std::chrono::seconds(5), [&] { return stop.done; })) {
            std::cerr << "korvex-server: requests still under way after 5 s; stopping\n";
            std::_Exit(0);
        }
    });
    // Blocks until the server stops; the library shuts the pool down before returning, so the
    // queued connections have been served by then.
    server->listen_after_bind();
    bool signalled = false;
    {
        std::lock_guard lock(stop.mutex);
        // Set under the same lock that reads stopped, then announced, so the deadline thread
        // cannot miss it between its test and its wait.
        stop.done = true;
        signalled = stop.stopped;
    }
    stop.changed.notify_all();
    deadline.join();
    // Without a signal the other thread is still in sigwait, and the join below would never
    // return; SIGUSR1 wakes it.
    if (!signalled) pthread_kill(signals.native_handle(), SIGUSR1);
    signals.join();
    guard = nullptr;
    std::cerr << "korvex-server: stopped\n";
    return 0;
}
