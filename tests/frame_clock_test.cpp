#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "web/frame_clock.h"

namespace {

constexpr int kRate = 48000;

// A context that renders chunk_s at a time from program time start_s on, its clock running
// speed times as fast as the program's; read every step_s, the reading late by a share of a
// chunk that varies from one reading to the next.
struct ChunkedContext {
    double start_s, speed, chunk_s;
    // The frame the context renders next, as the page reads it at program time now_s.
    double reading(double now_s) const {
        const double rendered_s = (now_s - start_s) * speed;
        return std::floor(rendered_s / chunk_s) * chunk_s * kRate;
    }
    // When frame is truly rendered.
    double truth(double frame) const { return start_s + frame / kRate / speed; }
};

// A reading every 12 to 20 ms (as the browser's timers fire), at moments that fall anywhere
// within the chunks; the worst error of the clock at its readings from after_s on.
double worstError(const ChunkedContext& context, double length_s, double after_s, double* earliest = nullptr) {
    FrameClock clock;
    double worst = 0, lowest = INFINITY;
    uint32_t noise = 12345;
    for (double t = context.start_s + 0.001; t < context.start_s + length_s;) {
        noise = noise * 1103515245u + 12345u;
        t += 0.012 + (noise >> 16) % 8000 * 1e-6;
        const double now = t;
        const double frame = context.reading(now);
        frameClockRead(clock, now, frame, kRate);
        const double error = frameClockTime(clock, frame, kRate) - context.truth(frame);
        lowest = std::min(lowest, error);
        if (t - context.start_s >= after_s) worst = std::max(worst, std::fabs(error));
    }
    if (earliest) *earliest = lowest;
    return worst;
}

TEST(FrameClock, FindsWhenFramesPlayWithinAMillisecondAndAHalfOfChunksOf20ms) {
    const ChunkedContext context{100.0, 1.0, 0.020};
    EXPECT_LT(worstError(context, 0.5, 0.4), 0.0015);
    EXPECT_LT(worstError(context, 30.0, 0.4), 0.0015);
}

TEST(FrameClock, NeverPlacesAFrameBeforeItPlays) {
    double earliest = 0;
    worstError({5.0, 1.0, 0.010}, 10.0, 0.0, &earliest);
    EXPECT_GE(earliest, -1e-9);
}

// Two quartz clocks part by some tens of parts per million: the estimate follows either way.
TEST(FrameClock, FollowsAContextClockThatRunsSlowOrFast) {
    for (double speed : {1.0 - 50e-6, 1.0 + 50e-6}) {
        const ChunkedContext context{0.0, speed, 0.010};
        EXPECT_LT(worstError(context, 60.0, 0.4), 0.0015) << speed;
    }
}

}  // namespace
