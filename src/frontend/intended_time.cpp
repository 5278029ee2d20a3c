#include "frontend/intended_time.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

constexpr double kSameTime_s = 1e-7;  // program times this close are one moment

// Whether a request asked for at asked_s comes in the first breath of a wake from a timed
// wait; the first such request measures the wake's lateness.
bool inBreathOfWake(IntendedTimes& times, double asked_s) {
    if (!times.afterWait || asked_s < times.deadline_s) return false;
    if (!times.measured) {
        times.measured = true;
        times.firstAsked_s = asked_s;
        times.lateness_s = asked_s - times.deadline_s;
    }
    if (times.lateness_s > kLatestWake_s || asked_s - times.firstAsked_s > kSameBreath_s) {
        times.afterWait = false;  // no late wake, or its breath is over: the thread had work to do
        return false;
    }
    return true;
}

double movedBack(const IntendedTimes& times, double asked_s) {
    return std::max(times.deadline_s, asked_s - times.lateness_s);
}

}  // namespace

void timedWaitEnded(IntendedTimes& times, double deadline_s) {
    times.afterWait = true;
    times.deadline_s = deadline_s;
    times.measured = false;
}

void inputAwaited(IntendedTimes& times) {
    times.afterWait = false;
}

double intendedToneStart(IntendedTimes& times, double start_s, double length_s) {
    const bool joins = times.haveTone && std::fabs(start_s - times.askedEnd_s) < kSameTime_s;
    const bool woken = inBreathOfWake(times, start_s);
    const double placed = joins ? times.placedEnd_s : woken ? movedBack(times, start_s) : start_s;
    times.haveTone = true;
    times.askedEnd_s = start_s + length_s;
    times.placedEnd_s = placed + length_s;
    return placed;
}

double intendedSilence(IntendedTimes& times, double at_s) {
    const bool woken = inBreathOfWake(times, at_s);
    if (!times.haveTone) return woken ? movedBack(times, at_s) : at_s;
    // Meant for the wake's deadline, or else as far into the last tone as asked.
    const double placed = woken ? movedBack(times, at_s) : at_s - (times.askedEnd_s - times.placedEnd_s);
    if (at_s > times.askedEnd_s - kSameTime_s) return std::max(placed, times.placedEnd_s);
    times.askedEnd_s = at_s;
    times.placedEnd_s = std::min(times.placedEnd_s, placed);
    return placed;
}

double intendedReading(IntendedTimes& times, double now_s) {
    const double read = inBreathOfWake(times, now_s) ? movedBack(times, now_s) : now_s;
    times.lastRead_s = std::max(times.lastRead_s, read);
    return times.lastRead_s;
}

}  // namespace frontend
