/*
 * Turns readings of the audio context's next frame into one steady origin, from which any frame's
 * time follows.
 */
#include "web/frame_clock.h"

#include <algorithm>

namespace {

constexpr double kCreep = 1e-4;  // how fast the origin may move later: 100 parts per million

}  // namespace

void frameClockRead(FrameClock& clock, double now_s, double frame, int rate_hz) {
    const double origin = now_s - frame / rate_hz;
    if (!clock.started) {
        clock.started = true;
        clock.origin_s = origin;
    } else {
        // An earlier origin is taken at once; a later one 10 s after the last reading moves it by
        // 1 ms at most.
        clock.origin_s = std::min(origin, clock.origin_s + kCreep * std::max(0.0, now_s - clock.lastReading_s));
    }
    clock.lastReading_s = now_s;
}

double frameClockTime(const FrameClock& clock, double frame, int rate_hz) {
    return clock.origin_s + frame / rate_hz;
}
