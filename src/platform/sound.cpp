#include "platform/sound.h"

#include "platform/clock.h"
#include "platform/input.h"

void playTone(Context& ctx, int frequency_hz, double duration_ticks) {
    PlatformState& p = ctx.platform;
    double now = readClock(ctx);
    if (duration_ticks <= 0) {
        if (p.toneSounding && p.toneEnd_s > now) ctx.device.silenceTone(now);
        p.toneSounding = false;
        p.toneEnd_s = now;
        return;
    }
    if (!(p.toneSounding && p.toneEnd_s > now)) {
        // From silence: the tone starts once the sound runs.
        awaitSound(ctx);
        now = readClock(ctx);
    }
    double start = now;
    if (p.toneSounding && p.toneEnd_s > now) {
        // A tone still sounds: this one follows it without a gap.
        while (readClock(ctx) < p.toneEnd_s) idleUntil(ctx, p.toneEnd_s);
        start = p.toneEnd_s;
    }
    const double length_s = duration_ticks / kClockTicksPerSecond;
    ctx.device.startTone(start, frequency_hz, length_s);
    p.toneSounding = true;
    p.toneEnd_s = start + length_s;
}

// Length 0 returns before the frequency is used, so 35 has no effect.
void stopTone(Context& ctx) {
    playTone(ctx, 35, 0);
}

void awaitSound(Context& ctx) {
    const double limit = readClock(ctx) + kSoundStartLimit_s;
    ctx.device.awaitSound(limit);
    ctx.platform.lastPollQuiet = false;  // the loop after it reads afresh
    passEndRequests(ctx);                // a request ends the wait early
}
