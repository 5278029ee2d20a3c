#pragma once
// A front end's program clock: seconds since local midnight at start-up plus the time elapsed
// on the monotonic high-resolution clock since then. It never wraps and never jumps when the
// system's wall clock is set.

#include <chrono>

class ProgramClock {
public:
    using Steady = std::chrono::steady_clock;

    ProgramClock();
    explicit ProgramClock(double startSeconds);  // a clock that starts at startSeconds

    double now() const { return at(Steady::now()); }
    double at(Steady::time_point t) const;
    Steady::time_point steadyAt(double seconds) const;

    // Sleeps until the clock reads at least seconds, to a few microseconds; never earlier.
    void sleepUntil(double seconds) const;

private:
    Steady::time_point start_;
    double startSeconds_;
};

// Seconds since local midnight now (with the fraction of the second).
double secondsSinceLocalMidnight();
