#pragma once
// Tones on the speaker: one at a time, lengths in clock ticks.

#include "platform/context.h"

constexpr double kClockTicksPerSecond = 18.2;

// duration_ticks > 0: waits for the sounding tone to end, then starts this one and returns
// while it sounds. duration_ticks == 0: silences the sounding tone at once.
void playTone(Context& ctx, int frequency_hz, double duration_ticks);
void stopTone(Context& ctx);

// The longest the program waits for the device's sound to run before it plays on regardless.
constexpr double kSoundStartLimit_s = 10.0;

// Waits until the device's sound runs (a resting output wakes), kSoundStartLimit_s at most:
// whatever is timed from the clock after it sounds whole, however long the output took to
// wake. A tone started from silence waits so by itself; a playing that takes its time origin
// before its first tone waits so first.
void awaitSound(Context& ctx);
