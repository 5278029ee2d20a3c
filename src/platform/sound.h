#pragma once
// Tones on the speaker: one at a time, lengths in clock ticks.

#include "platform/context.h"

constexpr double kClockTicksPerSecond = 18.2;

// duration_ticks > 0: waits for the sounding tone to end, then starts this one and returns
// while it sounds. duration_ticks == 0: silences the sounding tone at once.
void playTone(Context& ctx, int frequency_hz, double duration_ticks);
void stopTone(Context& ctx);
