// The square-wave synthesiser: clean spectra over the whole band, silence for what cannot be
// played, and a wave that runs on across a change of frequency.
#include <gtest/gtest.h>

#include <vector>

#include "../bench/sound_measures.h"
#include "platform/synth.h"

namespace {

constexpr int kRate = 48000;

// A steady tone long enough for one spectrum, after its ramp.
std::vector<int16_t> steadyTone(double frequency_hz) {
    Synth synth;
    synth.sampleRate_hz = kRate;
    synthStartTone(synth, 0, 100000, frequency_hz);
    std::vector<int16_t> out(90000);
    synthRender(synth, out.data(), out.size());
    return std::vector<int16_t>(out.begin() + 4800, out.end());
}

class CleanTone : public testing::TestWithParam<int> {};

TEST_P(CleanTone, NothingButItsHarmonicsAcrossTheWholeBand) {
    const int f = GetParam();
    const auto tone = steadyTone(f);
    const auto c = sound_measures::measureCleanliness(tone.data(), tone.size(), kRate, f);
    ASSERT_GT(c.fundamental, 0) << f << " Hz sounds nothing";
    EXPECT_LE(c.worst_db, -70.0) << f << " Hz: " << c.worst_db << " dB at " << c.worstAt_hz << " Hz";
}

// The lowest and highest tones a script can ask for, every step of the wrong-answer sweep, the
// ten notes and the signal tones, and some high ones whose harmonics crowd the top of the band.
INSTANTIATE_TEST_SUITE_P(Frequencies, CleanTone,
                         testing::Values(37, 52, 55, 58, 61, 64, 67, 70, 73, 76, 79, 82, 85, 88, 91, 94, 97, 100,
                                         262, 294, 330, 349, 392, 440, 494, 500, 523, 587, 600, 659, 1000, 3001,
                                         7919, 15999, 23000),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

TEST(Synth, AToneAtOrAboveHalfTheRateIsSilent) {
    for (double f : {24000.0, 24001.0, 32767.0}) {
        const auto tone = steadyTone(f);
        for (size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(tone[i], 0) << f << " Hz, sample " << i;
    }
    // A fundamental just below half the rate is played, as a plain sine.
    EXPECT_EQ(squareHarmonicCount(23999, kRate), 1);
    EXPECT_EQ(squareHarmonicCount(8000, kRate), 1);  // its third harmonic would be at 24 kHz
    EXPECT_EQ(squareHarmonicCount(7999, kRate), 2);
    EXPECT_EQ(squareHarmonicCount(0, kRate), 0);
    EXPECT_EQ(squareHarmonicCount(-5, kRate), 0);
    EXPECT_EQ(squareHarmonicCount(1, kRate), kSynthMaxHarmonics);
}

TEST(Synth, WaveRunsOnAcrossAChangeOfFrequency) {
    // The first tone stops after half a period of 100 Hz, in the low half of its wave; the
    // next goes on from there instead of starting its wave afresh in the high half.
    Synth synth;
    synthStartTone(synth, 0, 240, 100);
    synthStartTone(synth, 240, 2400, 97);
    std::vector<int16_t> out(2000);
    synthRender(synth, out.data(), out.size());
    for (int i = 200; i < 260; ++i) EXPECT_LT(out[i], 0) << i;
    // Over the join the wave moves no more than within a steady stretch of it.
    auto largestStep = [&](int from, int to) {
        int largest = 0;
        for (int i = from + 1; i < to; ++i) largest = std::max(largest, std::abs(out[i] - out[i - 1]));
        return largest;
    };
    EXPECT_LE(largestStep(230, 250), largestStep(600, 1600));
}

TEST(Synth, RampsStayShortAndTheLevelModerate) {
    Synth synth;
    synthStartTone(synth, 100, 4800, 52);
    std::vector<int16_t> out(6000);
    synthRender(synth, out.data(), out.size());
    EXPECT_EQ(out[99], 0);
    EXPECT_NE(out[100], 0);
    // The first sample is a small step, the ramp's first 1/48 of the level.
    EXPECT_LE(std::abs(out[100]), synth.level * 32767 / synth.rampSamples * 1.2 + 1);
    for (size_t i = 4900 + synth.rampSamples - 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_TRUE(synthQuiet(synth));
}

}  // namespace
