#pragma once
// The clock and the timed waits.

#include "platform/context.h"

// Seconds since midnight of the day the program started, fine resolution, never wrapping.
double readClock(Context& ctx);
// Returns once readClock() - t0_s >= span_s; reads nothing else meanwhile.
void waitSeconds(Context& ctx, double t0_s, double span_s);
// The same wait between two polls of a waiting loop: a press begun in it counts at the next poll.
void waitSecondsWithinLoop(Context& ctx, double t0_s, double span_s);
// The one wait: lets the device sleep or present until deadline_s.
void idleUntil(Context& ctx, double deadline_s);
