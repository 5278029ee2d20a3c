/*
 * Runs a thread beside the program that compares the device's time and step count with the last
 * values seen. A change in either restarts the real-time count; when neither changes for longer
 * than the patience, the process ends.
 */
#include "headless/watchdog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

// The thread starts here and uses the mutex, condition and flag at once, so thread_ must stay the
// last member declared.
Watchdog::Watchdog(const HeadlessDevice& device, double patience_s)
    : device_(device), patience_s_(patience_s), thread_([this] { watch(); }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Watchdog::watch() {
    blockTerminationSignals();  // they go to the program's own thread, which may be saving
    using namespace std::chrono;
    // Looks at least eight times within the patience: 10 s gives a step of 0.1 s, 0.4 s gives 0.05
    // s.
    const auto step = duration<double>(std::min(0.1, patience_s_ / 8));
    int64_t seenTime = device_.now_us();
    uint64_t seenSteps = device_.stepsRun();
    auto since = steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, step, [this] { return done_; })) {
        const int64_t now = device_.now_us();
        const uint64_t steps = device_.stepsRun();
        if (now != seenTime || steps != seenSteps) {
            seenTime = now;
            seenSteps = steps;
            since = steady_clock::now();
        } else if (duration<double>(steady_clock::now() - since).count() > patience_s_) {
            std::fprintf(stderr,
                         "korvex: hung: program time stopped at %.3f s for %g s of real time "
                         "(last device call %s, after script line %d)\n",
                         now / 1e6, patience_s_, device_.lastCall(), device_.scriptLine());
            std::fflush(stderr);
            // Ends without running destructors or exit handlers, which could wait on the hung
            // thread; hence the flush before it.
            std::_Exit(3);
        }
    }
}
