#include "headless/watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

Watchdog::Watchdog(const HeadlessDevice& device, double patience_s)
    : device_(device), patience_s_(patience_s), thread_([this] { watch(); }) {}

Watchdog::~Watchdog() {
    done_ = true;
    thread_.join();
}

void Watchdog::watch() {
    blockTerminationSignals();  // they go to the program's own thread, which may be saving
    using namespace std::chrono;
    int64_t seen = device_.now_us();
    auto since = steady_clock::now();
    while (!done_) {
        std::this_thread::sleep_for(milliseconds(20));
        const int64_t now = device_.now_us();
        if (now != seen) {
            seen = now;
            since = steady_clock::now();
        } else if (duration<double>(steady_clock::now() - since).count() > patience_s_) {
            std::fprintf(stderr,
                         "korvex: hung: program time stopped at %.3f s for %g s of real time "
                         "(last device call %s, after script line %d)\n",
                         now / 1e6, patience_s_, device_.lastCall(), device_.scriptLine());
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
}
