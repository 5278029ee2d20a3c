#pragma once
// SIGTERM, SIGINT and SIGHUP as the order to end the program at once. While a StopSignals
// lives, each of them is caught (one the program was started with ignored, as under nohup,
// stays ignored) and passed on, from a thread of its own rather than from the signal handler,
// to the function given to passTo. Signals are the process's: one StopSignals at a time.
// That thread starts with the first function given: until then a signal waits, and the
// process may still be single-threaded (the C library then reads files without locking them,
// and what forks meanwhile leaves no lock held in the child).

#include <array>
#include <functional>
#include <mutex>
#include <thread>

#include <signal.h>

class StopSignals {
public:
    StopSignals();
    ~StopSignals();  // the handlers the program had before
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // From now on each signal calls onSignal (from the catcher's thread); when a signal came
    // before, at once. An empty function stops passing them on.
    void passTo(std::function<void()> onSignal);

private:
    void watch();

    int readEnd_ = -1, writeEnd_ = -1;
    std::array<struct sigaction, 3> old_{};
    std::array<bool, 3> installed_{};
    std::mutex mutex_;
    std::function<void()> onSignal_;
    bool caught_ = false;
    std::thread thread_;
};
