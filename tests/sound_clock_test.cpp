/*
 * Exercises tone playback, waiting, random numbers, the synthesiser and the WAV writer. The
 * playback and waiting tests run against a scripted device that records each tone with its start
 * and length in seconds, so the expectations are times on that device's clock. The random tests
 * draw straight from a scene's context after seeding it. The synthesiser tests work in sample
 * numbers instead: tones are requested first, then rendered into a buffer that is examined sample
 * by sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "exercise_test_support.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/synth.h"
#include "scene.h"

namespace {

// Tone lengths are given in ticks of 1/18.2 s: a length of 18.2 lasts exactly 1 s, a length of 2
// about 0.11 s.
constexpr double kTick = 1.0 / 18.2;

TEST(PlayTone, SecondToneWaitsForTheFirst) {
    Scene scene("wait 10\n");
    double returnedAt = -1;
    scene.play([&](Context& ctx) {
        playTone(ctx, 440, 18.2);
        playTone(ctx, 600, 2);
        // Read after the second call returns. The expected 1.0 s is that tone's start, not its end
        // near 1.11 s, so playTone waits for the previous tone but not for its own.
        returnedAt = readClock(ctx);
    });
    ASSERT_EQ(scene.device.tones.size(), 2u);
    EXPECT_DOUBLE_EQ(scene.device.tones[0].start_s, 0.0);
    EXPECT_NEAR(scene.device.tones[0].length_s, 1.0, 1e-9);
    EXPECT_NEAR(scene.device.tones[1].start_s, 1.0, 1e-9);  // no gap
    EXPECT_NEAR(scene.device.tones[1].length_s, 2 * kTick, 1e-9);
    EXPECT_NEAR(returnedAt, 1.0, 1e-6);
}

TEST(PlayTone, StopToneLetsTheNextStartAtOnce) {
    Scene scene("wait 10\n");
    scene.play([&](Context& ctx) {
        playTone(ctx, 440, 18.2);
        // Without the stop the second tone would have to wait until 1.0 s. Stopping after a
        // quarter of a second must both shorten the recorded length and free the sound for a start
        // at 0.25 s.
        waitSeconds(ctx, readClock(ctx), 0.25);
        stopTone(ctx);
        playTone(ctx, 600, 2);
    });
    ASSERT_EQ(scene.device.tones.size(), 2u);
    EXPECT_NEAR(scene.device.tones[0].length_s, 0.25, 1e-9);  // cut short by the silence
    EXPECT_NEAR(scene.device.tones[1].start_s, 0.25, 1e-9);
}

TEST(PlayTone, StopWithNothingSoundingDoesNothing) {
    Scene scene("wait 10\n");
    scene.play([&](Context& ctx) {
        stopTone(ctx);
        playTone(ctx, 440, 1);
        // One tick is about 0.055 s, so the tone is over well before this wait ends. The late stop
        // must leave its recorded length alone instead of stretching it to 1 s.
        waitSeconds(ctx, readClock(ctx), 1.0);
        stopTone(ctx);  // the tone ended long ago
    });
    ASSERT_EQ(scene.device.tones.size(), 1u);
    EXPECT_NEAR(scene.device.tones[0].length_s, kTick, 1e-9);
}

// A tone from silence starts once the device's sound runs; the tone that follows it joins it
// without asking again.
TEST(PlayTone, FromSilenceStartsOnceTheSoundRuns) {
    // The sound runs from 1.5 s on, so the first tone starts there, lasts 1 s, and the second
    // joins it at 2.5 s. The device is asked only once, for the start from silence.
    WakingSoundDevice device(1.5, "wait 10\n");
    Context ctx(device);
    double returnedAt = -1;
    playTone(ctx, 440, 18.2);
    playTone(ctx, 600, 2);
    returnedAt = readClock(ctx);
    ASSERT_EQ(device.tones.size(), 2u);
    EXPECT_NEAR(device.tones[0].start_s, 1.5, 1e-9);
    EXPECT_NEAR(device.tones[1].start_s, 2.5, 1e-9);
    EXPECT_NEAR(returnedAt, 2.5, 1e-6);
    EXPECT_EQ(device.asked, 1);
    EXPECT_EQ(device.lost, 0);
}

// A sound that never runs holds the program up for 10 s at most.
TEST(PlayTone, ASoundThatNeverRunsHoldsTheToneTenSecondsAtMost) {
    // Infinity means the sound never becomes ready. The limit counts from the request, not from
    // the program's start: asked at 0.25 s, the tone is placed at 10.25 s, and the 30 s script
    // leaves room for that.
    WakingSoundDevice device(INFINITY, "wait 30\n");
    Context ctx(device);
    waitSeconds(ctx, 0, 0.25);
    playTone(ctx, 440, 1);
    ASSERT_EQ(device.tones.size(), 1u);
    EXPECT_NEAR(device.tones[0].start_s, 10.25, 1e-6);
}

TEST(PlayTone, SweepIsGapless) {
    Scene scene("wait 10\n");
    scene.play([&](Context& ctx) {
        // Going down in threes from 100, the last value not below 50 is 52, which gives (100 - 52)
        // / 3 + 1 = 17 tones of half a tick each.
        for (int f = 100; f >= 50; f -= 3) playTone(ctx, f, 0.5);
    });
    const auto& tones = scene.device.tones;
    ASSERT_EQ(tones.size(), 17u);
    EXPECT_EQ(tones.back().frequency_hz, 52);
    for (size_t i = 1; i < tones.size(); ++i) {
        // Each start is held against the recorded end of the tone before, so an overlap fails as
        // well as a gap.
        EXPECT_NEAR(tones[i].start_s, tones[i - 1].start_s + tones[i - 1].length_s, 1e-9) << i;
        EXPECT_NEAR(tones[i].length_s, 0.5 * kTick, 1e-9) << i;
    }
}

TEST(WaitSeconds, WaitsItsSpanExactly) {
    Scene scene("wait 100\n");
    std::vector<double> after;
    scene.play([&](Context& ctx) {
        const double t0 = readClock(ctx);
        waitSeconds(ctx, t0, 0.0);
        after.push_back(readClock(ctx) - t0);
        // None of these spans is a whole number of ticks: 0.25 s is 4.55 ticks and 0.5 / 3 s about
        // 3.03. A wait rounded to ticks would miss the tolerance.
        for (double span : {0.25, 0.5 / 3, 1.0, 0.2}) {
            const double t = readClock(ctx);
            waitSeconds(ctx, t, span);
            after.push_back(readClock(ctx) - t);
        }
    });
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0], 0.0);
    EXPECT_NEAR(after[1], 0.25, 1e-6);
    EXPECT_NEAR(after[2], 0.5 / 3, 1e-6);
    EXPECT_NEAR(after[3], 1.0, 1e-6);
    EXPECT_NEAR(after[4], 0.2, 1e-6);
}

TEST(RandomBelow, StaysInRangeAndCoversIt) {
    Scene scene;
    Context& ctx = *scene.ctx;
    seedRandom(ctx, 12345.678);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(randomBelow(ctx, 1), 0);
    std::vector<int> counts(10, 0);
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        const int v = randomBelow(ctx, 10);
        // These two checks must stop the test on failure, because v is the index into counts just
        // below.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++counts[v];
    }
    double chi2 = 0;
    // Each value is expected 10000 times. A count of 10100, for example, adds 100 * 100 / 10000 =
    // 1 to the sum.
    for (int c : counts) chi2 += (c - draws / 10.0) * (c - draws / 10.0) / (draws / 10.0);
    EXPECT_LT(chi2, 30.0);  // 9 degrees of freedom: far beyond the 0.1 % level
    EXPECT_EQ(randomBelow(ctx, 0), 0);
}

TEST(RandomBelow, SameSeedSameSequence) {
    Scene a, b, c;
    seedRandom(*a.ctx, 42);
    seedRandom(*b.ctx, 42);
    seedRandom(*c.ctx, 43);
    std::vector<int> sa, sb, sc;
    // The draws of the three contexts are interleaved, so a and b can agree only if each context
    // keeps its own generator state.
    for (int i = 0; i < 50; ++i) {
        sa.push_back(randomBelow(*a.ctx, 1000));
        sb.push_back(randomBelow(*b.ctx, 1000));
        sc.push_back(randomBelow(*c.ctx, 1000));
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
}

// The synthesiser renders tones from their exact sample on.
std::vector<int16_t> render(Synth& synth, size_t count) {
    std::vector<int16_t> out(count);
    synthRender(synth, out.data(), out.size());
    return out;
}

TEST(Synth, ToneStartsAndEndsOnItsSample) {
    Synth synth;
    // Start, length and frequency: the tone covers samples 1000 to 5799, and the 8000 rendered
    // samples leave room to see the silence after its fade.
    synthStartTone(synth, 1000, 4800, 440);
    const auto out = render(synth, 8000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[i], 0) << i;
    // The very first sample must already be audible, so neither the ramp nor the wave may begin at
    // zero.
    EXPECT_NE(out[1000], 0);
    // After its end the tone fades within the ramp and then is silent.
    for (size_t i = 5800 + synth.rampSamples + 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    int peak = 0;
    for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767 / 2);  // a moderate level
    EXPECT_GT(peak, 32767 / 10);
}

TEST(Synth, ToneThatFollowsWithoutGapKeepsTheLevel) {
    Synth synth;
    synthStartTone(synth, 0, 2400, 100);
    // Starts on the sample where the first tone ends, which makes it a continuation rather than a
    // new start from silence.
    synthStartTone(synth, 2400, 2400, 97);
    const auto out = render(synth, 4800);
    // Around the join the wave goes on at full level: no fade out and in.
    int peakNearJoin = 0;
    for (int i = 2400 - 200; i < 2400 + 200; ++i)
        peakNearJoin = std::max(peakNearJoin, std::abs(static_cast<int>(out[i])));
    EXPECT_GT(peakNearJoin, static_cast<int>(0.9 * synth.level * 32767));
}

TEST(Synth, SilenceCutsTheTone) {
    Synth synth;
    synthStartTone(synth, 0, 48000, 440);
    synthSilence(synth, 480);
    synthStartTone(synth, 20000, 100, 0);  // a later, separate tone still sounds
    const auto out = render(synth, 30000);
    // The fade after the cut may still sound for the length of the ramp, so the check for silence
    // begins just past it.
    for (int i = 480 + synth.rampSamples + 1; i < 20000; ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(Wav, HeaderAndLengthMatchTheTones) {
    // Start, frequency and length: the second tone begins as the first ends, and the last one ends
    // at 0.75 s.
    const std::vector<ToneRecord> tones = {{0.0, 440, 0.5}, {0.5, 600, 0.25}};
    const auto wav = tonesWav(tones);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    // WAV numbers are stored lowest byte first, so the four bytes are put together by shifts.
    const uint32_t rate = wav[24] | (wav[25] << 8) | (wav[26] << 16) | (wav[27] << 24);
    EXPECT_EQ(rate, 48000u);
    const uint32_t data = wav[40] | (wav[41] << 8) | (wav[42] << 16) | (wav[43] << 24);
    // The data size plus the 44 header bytes must be the whole file, with nothing after the
    // samples.
    EXPECT_EQ(data + 44, wav.size());
    // At two bytes a sample, 0.75 s at 48000 Hz is 36000 samples. More are allowed, so a tail
    // after the last tone does not fail.
    EXPECT_GE(data / 2, 36000u);  // 0.75 s of tones
}

}  // namespace
