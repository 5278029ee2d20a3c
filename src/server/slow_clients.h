#pragma once
// Cuts the connections of slow or hostile clients: one whose request line and headers have not
// all come within a time limit of its start (or of its last answer, for the next request on the
// same connection), or whose request, headers read, has not been answered within a longer
// one. The HTTP library only bounds each wait for the next bytes, so a client that sends a byte
// every few seconds would otherwise hold a worker for hours.
//
// The watcher finds the server's connections among the process's descriptors once a second,
// knows them by their peer's address and port, and shuts a late one down; the worker serving
// it then sees the connection closed and goes on with the next.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class SlowClientGuard {
public:
    using Clock = std::chrono::steady_clock;

    SlowClientGuard(int port, std::chrono::seconds headerLimit, std::chrono::seconds requestLimit);
    ~SlowClientGuard();
    SlowClientGuard(const SlowClientGuard&) = delete;
    SlowClientGuard& operator=(const SlowClientGuard&) = delete;

    // A request's headers have all come (the request is being read or served).
    void headersRead(const std::string& address, int port);
    // A request has been answered: the connection may carry the next one.
    void answered(const std::string& address, int port);

private:
    struct Mark {
        Clock::time_point since;
        bool inRequest = false;
    };
    using Peer = std::pair<std::string, int>;

    void watch();
    void cutLate(Clock::time_point now);

    const int port_;
    const std::chrono::seconds headerLimit_, requestLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<Peer, Mark> marks_;
    std::thread thread_;
};
