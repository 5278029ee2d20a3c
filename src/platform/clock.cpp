#include "platform/clock.h"

#include "platform/input.h"

double readClock(Context& ctx) {
    ctx.device.showPage(ctx.platform.pages[0], ctx.platform.pageGeneration);
    return ctx.device.clockSeconds();
}

namespace {

void sleepUntil(Context& ctx, double deadline_s, bool withinLoop) {
    ctx.device.showPage(ctx.platform.pages[0], ctx.platform.pageGeneration);
    if (withinLoop) ctx.device.idleWithinLoop(deadline_s);
    else ctx.device.idle(deadline_s);
    ctx.platform.lastPollQuiet = false;  // the loop after it reads afresh
    passEndRequests(ctx);                // a request ends the wait early
}

// Spans are compared with a microsecond's tolerance, so that a wait that reached its deadline
// exactly is not prolonged by the rounding of the subtraction.
constexpr double kTolerance_s = 1e-6;

}  // namespace

void idleUntil(Context& ctx, double deadline_s) {
    sleepUntil(ctx, deadline_s, false);
}

void waitSeconds(Context& ctx, double t0_s, double span_s) {
    while (readClock(ctx) - t0_s < span_s - kTolerance_s) idleUntil(ctx, t0_s + span_s);
}

void waitSecondsWithinLoop(Context& ctx, double t0_s, double span_s) {
    while (readClock(ctx) - t0_s < span_s - kTolerance_s) sleepUntil(ctx, t0_s + span_s, true);
}
