/*
 * Runs two queues under one mutex with the same loop: the workers share the bounded queue, and one
 * further thread drains the overflow queue. Shutdown sets a flag, wakes every thread and joins
 * them; a thread leaves only once its queue is empty, so connections already queued are still
 * served.
 */
#include "server/connection_pool.h"

ConnectionPool::ConnectionPool(size_t workers, size_t waiting) : waitingLimit_(waiting) {
    for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(false); });
    overflowThread_ = std::thread([this] { work(true); });
}

ConnectionPool::~ConnectionPool() {
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        // Counts only the connections still waiting, not those being served.
        if (waiting_.size() < waitingLimit_) {
            waiting_.push_back(std::move(fn));
            ready_.notify_one();
            return;
        }
        overflow_.push_back(std::move(fn));
    }
    overflowReady_.notify_one();
}

void ConnectionPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        // The destructor calls this again; with the workers already joined there is nothing left
        // to do.
        if (stopping_ && workers_.empty()) return;
        stopping_ = true;
    }
    ready_.notify_all();
    overflowReady_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    if (overflowThread_.joinable()) overflowThread_.join();
}

bool ConnectionPool::onOverflowThread() const {
    return std::this_thread::get_id() == overflowThread_.get_id();
}

void ConnectionPool::work(bool overflow) {
    std::deque<std::function<void()>>& queue = overflow ? overflow_ : waiting_;
    std::condition_variable& ready = overflow ? overflowReady_ : ready_;
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(mutex_);
            ready.wait(lock, [&] { return stopping_ || !queue.empty(); });
            if (queue.empty()) return;  // stopping, and every connection served
            fn = std::move(queue.front());
            queue.pop_front();
        }
        // Runs without the lock, or only one connection would be served at a time.
        fn();
    }
}
