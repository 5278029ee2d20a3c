#include "frontend/program_clock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

double secondsSinceLocalMidnight() {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t whole = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&whole, &local);
    const double fraction =
        std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(whole)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::fmax(0.0, fraction);
}

ProgramClock::ProgramClock() : ProgramClock(secondsSinceLocalMidnight()) {}

ProgramClock::ProgramClock(double startSeconds) : start_(Steady::now()), startSeconds_(startSeconds) {}

double ProgramClock::at(Steady::time_point t) const {
    return startSeconds_ + std::chrono::duration<double>(t - start_).count();
}

ProgramClock::Steady::time_point ProgramClock::steadyAt(double seconds) const {
    // Rounded up to the next nanosecond, so that a sleep to the returned point never ends
    // before the clock reads seconds.
    const double ns = std::ceil((seconds - startSeconds_) * 1e9);
    return start_ + std::chrono::nanoseconds(static_cast<int64_t>(ns) + 1);
}

void ProgramClock::sleepUntil(double seconds) const {
    const auto target = steadyAt(seconds);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(target.time_since_epoch()).count();
    timespec until{};
    until.tv_sec = static_cast<time_t>(ns / 1000000000);
    until.tv_nsec = static_cast<long>(ns % 1000000000);
    // steady_clock is CLOCK_MONOTONIC here; an absolute sleep is not lengthened by a signal.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
    while (Steady::now() < target) {}
}
