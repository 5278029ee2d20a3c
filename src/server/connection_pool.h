#pragma once
// The threads that serve connections, bounded: so many workers, and so many accepted
// connections waiting for one. A connection beyond those goes to the overflow thread, which
// answers its request at once with 503 and closes it, so a flood of clients costs neither
// memory nor the answers of those already served.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

class ConnectionPool final : public httplib::TaskQueue {
public:
    ConnectionPool(size_t workers, size_t waiting);
    ~ConnectionPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // Whether the calling thread serves the connections refused for overload.
    bool onOverflowThread() const;

private:
    void work(bool overflow);

    const size_t waitingLimit_;
    std::mutex mutex_;
    std::condition_variable ready_, overflowReady_;
    std::deque<std::function<void()>> waiting_, overflow_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::thread overflowThread_;
};
