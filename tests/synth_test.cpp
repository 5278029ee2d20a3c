// The synthesiser: clean spectra over the whole band in both voices, each with its own shape of
// harmonics, silence for what cannot be played, a wave that runs on across a change of
// frequency, and its ramps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../bench/sound_measures.h"
#include "platform/synth.h"

namespace {

constexpr int kRate = 48000;

// A steady tone long enough for one spectrum, after its ramp.
std::vector<int16_t> steadyTone(double frequency_hz, Voice voice = Voice::Square) {
    Synth synth;
    synth.sampleRate_hz = kRate;
    synth.voice = voice;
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
                         testing::Values(37, 52, 55, 58, 61, 64, 67, 70, 73, 76, 79, 82, 85, 88, 91, 94, 97, 100, 262,
                                         294, 330, 349, 392, 440, 494, 500, 523, 587, 600, 659, 1000, 3001, 7919,
                                         15999, 23000),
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

// A tone's edges: its level (a fifth of full scale) is reached in 48 equal steps, one a sample
// (1 ms at 48 kHz), from its first sample on, and left in 48 such steps from the sample after its
// end, whether it ends by its length or is silenced. The 52 Hz tone starts in the middle of its
// wave's high half and ends there after five periods, so that over both ramps the band-limited
// square stands at its height (within a fifth of a step).
struct RampCase {
    const char* name;
    bool silenced;
};

class SynthRamps : public testing::TestWithParam<RampCase> {};

TEST_P(SynthRamps, AttackAndReleaseSampleBySample) {
    constexpr int kStart = 100, kLength = 4615, kEnd = kStart + kLength, kSteps = 48;
    constexpr double kLevel = 0.2 * 32767;
    Synth synth;
    synth.sampleRate_hz = kRate;
    if (GetParam().silenced) {
        synthStartTone(synth, kStart, 3 * kLength, 52);
        synthSilence(synth, kEnd);
    } else {
        synthStartTone(synth, kStart, kLength, 52);
    }
    std::vector<int16_t> out(kEnd + 1000);
    synthRender(synth, out.data(), out.size());
    for (int i = 0; i < kStart; ++i) ASSERT_EQ(out[i], 0) << i;
    for (int i = 0; i < kSteps; ++i)
        EXPECT_NEAR(out[kStart + i] / kLevel, (i + 1.0) / kSteps, 0.2 / kSteps) << "attack sample " << i;
    for (int i = kStart + kSteps; i < kStart + 150; ++i) EXPECT_NEAR(out[i] / kLevel, 1.0, 0.2 / kSteps) << i;
    for (int i = kEnd - 100; i < kEnd; ++i) EXPECT_NEAR(out[i] / kLevel, 1.0, 0.2 / kSteps) << i;
    for (int j = 0; j < kSteps; ++j)
        EXPECT_NEAR(out[kEnd + j] / kLevel, (kSteps - 1.0 - j) / kSteps, 0.2 / kSteps) << "release sample " << j;
    for (size_t i = kEnd + kSteps - 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_TRUE(synthQuiet(synth));
}

INSTANTIATE_TEST_SUITE_P(Ends, SynthRamps,
                         testing::Values(RampCase{"by_its_length", false}, RampCase{"silenced", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The residual measure's own floor lies far below any fault: an ideal band-limited square, in
// full precision, leaves nothing; a component added at -110 dB is found at its level and place.
struct ResidualCase {
    int frequency_hz;
    double spur_db;  // a sine added at this level against the fundamental (none: -inf)
    double spur_hz;
};

class ResidualMeasure : public testing::TestWithParam<ResidualCase> {};

TEST_P(ResidualMeasure, FindsWhatIsNotAHarmonic) {
    const ResidualCase c = GetParam();
    const int harmonics = squareHarmonicCount(c.frequency_hz, kRate);
    const double fundamental = 10000 * 4 / M_PI;  // a square of height 10000
    std::vector<double> wave(72000);
    for (size_t i = 0; i < wave.size(); ++i) {
        const double phase = std::fmod(static_cast<double>(c.frequency_hz) * static_cast<double>(i), kRate) / kRate;
        wave[i] = 10000 * bandLimitedSquare(phase, harmonics) +
                  fundamental * std::pow(10.0, c.spur_db / 20) * std::sin(2 * M_PI * c.spur_hz * i / kRate);
    }
    const auto r = sound_measures::residualAfterHarmonics(wave.data(), wave.size(), kRate, c.frequency_hz);
    ASSERT_GT(r.span, 0u);
    if (std::isinf(c.spur_db)) {
        EXPECT_LT(r.strongest_db, -200.0) << "at " << r.strongestAt_hz << " Hz";
    } else {
        EXPECT_NEAR(r.strongest_db, c.spur_db, 1.0);
        EXPECT_NEAR(r.strongestAt_hz, c.spur_hz, 2.0);
        // A sine's power is half its amplitude squared, as the fundamental's.
        EXPECT_NEAR(r.total_db, c.spur_db, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, ResidualMeasure,
                         testing::Values(ResidualCase{52, -INFINITY, 0}, ResidualCase{440, -INFINITY, 0},
                                         ResidualCase{659, -INFINITY, 0}, ResidualCase{440, -110, 1234.5},
                                         ResidualCase{262, -110, 9876.25}),
                         [](const auto& info) {
                             return std::to_string(info.param.frequency_hz) + "Hz" +
                                    (std::isinf(info.param.spur_db) ? "_ideal" : "_with_a_spur");
                         });

// --- The soft voice ---------------------------------------------------------------------------

// The triangle of height 1 as its definition draws it: straight lines from 0 at phase 0 up to 1
// at a quarter, down to -1 at three quarters and back to 0.
double idealTriangle(double phase) {
    phase -= std::floor(phase);
    if (phase < 0.25) return 4 * phase;
    if (phase < 0.75) return 2 - 4 * phase;
    return 4 * phase - 4;
}

struct ShapeCase {
    Voice voice;
    int frequency_hz;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << voiceName(c.voice) << " " << c.frequency_hz << " Hz";
}

class VoiceShape : public testing::TestWithParam<ShapeCase> {};

// A square's odd harmonic k stands at 1/k of its fundamental, a triangle's at 1/k² (-20 log k
// and -40 log k dB), and neither holds anything else: measured by fitting the harmonics and
// looking at what is left, as the benchmarks measure the sound, and by the windowed spectrum.
// The triangle's fundamental is as strong as the square's: 4/pi of the square's height.
TEST_P(VoiceShape, HarmonicsOfItsShapeAndNothingElse) {
    const ShapeCase c = GetParam();
    const auto tone = steadyTone(c.frequency_hz, c.voice);
    const auto r = sound_measures::residualAfterHarmonics(tone.data(), tone.size(), kRate, c.frequency_hz);
    ASSERT_GT(r.span, 0u);
    EXPECT_LE(r.strongest_db, -70.0) << "at " << r.strongestAt_hz << " Hz";
    const auto clean = sound_measures::measureCleanliness(tone.data(), tone.size(), kRate, c.frequency_hz);
    EXPECT_LE(clean.worst_db, -70.0) << "at " << clean.worstAt_hz << " Hz";
    const double slope_db = c.voice == Voice::Soft ? -40.0 : -20.0;
    // The harmonics that stand well above the 16-bit samples' rounding (80 dB under the fundamental).
    int checked = 0;
    for (size_t i = 1; i < r.harmonic_db.size(); ++i) {
        const int k = static_cast<int>(2 * i + 1);
        const double expected = slope_db * std::log10(k);
        if (expected < -60) break;
        EXPECT_NEAR(r.harmonic_db[i], expected, 1.0) << "harmonic " << k;
        ++checked;
    }
    const int below = static_cast<int>((kRate / 2.0 - 1) / c.frequency_hz);
    EXPECT_GE(checked, std::min(3, (below - 1) / 2)) << "too few harmonics to judge the shape";
    // The fundamental's amplitude: 4/pi of the square's height (a fifth of full scale).
    double c1 = 0, s1 = 0;
    for (size_t i = 0; i < r.span; ++i) {
        const double turns = std::fmod(static_cast<double>(c.frequency_hz) * static_cast<double>(i), kRate) / kRate;
        c1 += tone[(tone.size() - r.span) / 2 + i] * std::cos(2 * M_PI * turns);
        s1 += tone[(tone.size() - r.span) / 2 + i] * std::sin(2 * M_PI * turns);
    }
    const double fundamental = 2.0 / static_cast<double>(r.span) * std::hypot(c1, s1);
    EXPECT_NEAR(fundamental / (0.2 * 32767 * 4 / M_PI), 1.0, 0.002);
}

INSTANTIATE_TEST_SUITE_P(
    Voices, VoiceShape,
    testing::Values(ShapeCase{Voice::Soft, 52}, ShapeCase{Voice::Soft, 100}, ShapeCase{Voice::Soft, 262},
                    ShapeCase{Voice::Soft, 440}, ShapeCase{Voice::Soft, 500}, ShapeCase{Voice::Soft, 659},
                    ShapeCase{Voice::Soft, 1000}, ShapeCase{Voice::Soft, 3001}, ShapeCase{Voice::Soft, 7919},
                    ShapeCase{Voice::Square, 52}, ShapeCase{Voice::Square, 440}, ShapeCase{Voice::Square, 659}),
    [](const auto& info) {
        return std::string(voiceName(info.param.voice)) + "_" + std::to_string(info.param.frequency_hz) + "Hz";
    });

// The soft voice's edges are the square's: from its first sample on it rises in 48 equal steps
// (1 ms at 48 kHz) to its height, pi/2 of a fifth of full scale, and from the sample after its
// end it falls in 48 such steps to silence, whether it ends by its length or is silenced; it
// starts at the wave's crest. At 52 Hz the band-limited triangle is the triangle of its
// definition within a fifth of a step, so each sample is that triangle under the ramp: there
// is no step at a start or an end but the ramp's own, and the onset is on its very sample.
TEST_P(SynthRamps, SoftVoiceRisesAndFallsWithTheSameEdges) {
    constexpr int kStart = 100, kLength = 4615, kEnd = kStart + kLength, kSteps = 48;
    constexpr double kHeight = 0.2 * 32767 * M_PI / 2;
    constexpr double kTurnsPerSample = 52.0 / kRate;
    Synth synth;
    synth.sampleRate_hz = kRate;
    synth.voice = Voice::Soft;
    if (GetParam().silenced) {
        synthStartTone(synth, kStart, 3 * kLength, 52);
        synthSilence(synth, kEnd);
    } else {
        synthStartTone(synth, kStart, kLength, 52);
    }
    std::vector<int16_t> out(kEnd + 1000);
    synthRender(synth, out.data(), out.size());
    auto expected = [&](int n) {
        const double ramp = n < kStart ? 0.0
                            : n < kEnd ? std::min(1.0, (n - kStart + 1.0) / kSteps)
                                       : std::max(0.0, (kSteps - 1.0 - (n - kEnd)) / kSteps);
        return ramp * idealTriangle(0.25 + (n - kStart) * kTurnsPerSample);
    };
    for (int i = 0; i < kStart; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_GT(out[kStart], 0) << "the onset is on the tone's first sample";
    for (int n = kStart; n < kEnd + kSteps; ++n)
        EXPECT_NEAR(out[n] / kHeight, expected(n), 0.2 / kSteps) << "sample " << n - kStart << " of the tone";
    for (size_t i = kEnd + kSteps - 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_TRUE(synthQuiet(synth));
}

// Tones in either voice and a change of frequency: at a join the soft wave runs on as the
// square does, moving no more than within a steady stretch of it.
TEST(Synth, SoftWaveRunsOnAcrossAChangeOfFrequency) {
    Synth synth;
    synth.voice = Voice::Soft;
    synthStartTone(synth, 0, 240, 100);
    synthStartTone(synth, 240, 2400, 97);
    std::vector<int16_t> out(2000);
    synthRender(synth, out.data(), out.size());
    auto largestStep = [&](int from, int to) {
        int largest = 0;
        for (int i = from + 1; i < to; ++i) largest = std::max(largest, std::abs(out[i] - out[i - 1]));
        return largest;
    };
    EXPECT_LE(largestStep(230, 250), largestStep(600, 1600));
    for (int i = 200; i < 260; ++i) EXPECT_LT(out[i], 0) << i;  // in the low half of its wave
}

// A voice chosen while a wave sounds takes over at the next tone that starts from silence: a
// tone that joins the sounding one keeps its shape (no step in the middle of a phrase).
TEST(Synth, AVoiceChosenWhileAWaveSoundsWaitsForTheNextStartFromSilence) {
    auto render = [](bool changeMidway, Voice before, Voice after) {
        Synth synth;
        synth.voice = before;
        synthStartTone(synth, 0, 4800, 440);
        std::vector<int16_t> out(30000);
        synthRender(synth, out.data(), 2400);
        if (changeMidway) synth.voice = after;
        synthStartTone(synth, 4800, 4800, 494);   // joins the first
        synthStartTone(synth, 20000, 4800, 523);  // after a rest
        if (!changeMidway) synth.voice = after;
        synthRender(synth, out.data() + 2400, 2400);
        synthRender(synth, out.data() + 4800, out.size() - 4800);
        return out;
    };
    const auto changed = render(true, Voice::Square, Voice::Soft);
    const auto allSquare = render(false, Voice::Square, Voice::Square);
    const auto allSoft = render(false, Voice::Soft, Voice::Soft);
    EXPECT_TRUE(std::equal(changed.begin(), changed.begin() + 20000, allSquare.begin()))
        << "the phrase changed its voice";
    EXPECT_TRUE(std::equal(changed.begin() + 20000, changed.end(), allSoft.begin() + 20000))
        << "the next phrase is not soft";
    EXPECT_FALSE(std::equal(allSoft.begin() + 20000, allSoft.end(), allSquare.begin() + 20000));
}

TEST(Voice, NamesBothWays) {
    struct Case {
        const char* name;
        std::optional<Voice> voice;
    };
    for (const Case& c : {Case{"square", Voice::Square}, Case{"soft", Voice::Soft}, Case{"SOFT", Voice::Soft},
                          Case{"Square", Voice::Square}, Case{"", std::nullopt}, Case{"soft ", std::nullopt},
                          Case{"triangle", std::nullopt}, Case{"sof", std::nullopt}})
        EXPECT_EQ(voiceFromName(c.name), c.voice) << '"' << c.name << '"';
    EXPECT_STREQ(voiceName(Voice::Square), "square");
    EXPECT_STREQ(voiceName(Voice::Soft), "soft");
}

}  // namespace
