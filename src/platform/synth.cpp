/*
 * Turns a queue of timed tones into 16-bit samples, building each wave from its odd harmonics.
 * synthStartTone and synthSilence edit the queue, which stays in order of start and without
 * overlaps; synthRender relies on that, looks only at its front and drops tones as they end.
 * Position, phase and envelope live in the Synth, so consecutive render calls join without a seam.
 * A tone's end only lets the envelope fall; the wave keeps running at its last frequency until the
 * envelope reaches 0.
 */
#include "platform/synth.h"

#include <algorithm>
#include <cmath>

// At 48000 Hz a 440 Hz tone has the ratio 54.55, so 26.77 rounds up to 27 harmonics, the top one
// 53 * 440 = 23320 Hz. At 20 Hz the 600 that fit are held at 400.
int squareHarmonicCount(double frequency_hz, int sampleRate_hz) {
    if (!(frequency_hz > 0) || sampleRate_hz <= 0) return 0;
    const double nyquist_hz = sampleRate_hz / 2.0;
    if (frequency_hz >= nyquist_hz) return 0;
    // Odd k = 2j + 1 with k * f < nyquist: j < (nyquist / f - 1) / 2.
    const double ratio = nyquist_hz / frequency_hz;
    int count = static_cast<int>(std::ceil((ratio - 1.0) / 2.0));
    if (count < 1) count = 1;
    // Rounding in the division can lift the quotient just past a whole number, and ceil would then
    // admit a harmonic that is not below nyquist.
    if ((2 * count - 1) * frequency_hz >= nyquist_hz) --count;  // the top one exactly at nyquist
    return std::min(count, kSynthMaxHarmonics);
}

namespace {

// The sum over k = 1, 3, 5, ... (the first harmonicCount of them) of term(sin(2 pi k phase), k,
// sign), sign being +1 for k = 1, 5, 9, ... and -1 for k = 3, 7, 11, ...
template <typename Term>
double oddHarmonicSum(double phase, int harmonicCount, Term term) {
    if (harmonicCount <= 0) return 0.0;
    const double x = 2.0 * M_PI * phase;
    // sin((k + 4) x) = 2 cos(4x) sin(kx) - sin((k - 4) x): two independent chains, the
    // harmonics 1, 5, 9, ... and 3, 7, 11, ..., each needing only the two before it.
    const double s1 = std::sin(x), c1 = std::cos(x);
    const double s2 = 2.0 * s1 * c1, c2 = c1 * c1 - s1 * s1;
    const double s3 = s1 * (3.0 - 4.0 * s1 * s1);
    const double c4 = 2.0 * (c2 * c2 - s2 * s2);  // 2 cos(4x)
    // Each chain is seeded one step back, at k - 4: 1 - 4 = -3 and 3 - 4 = -1. As sine is odd,
    // these are the negated values already at hand.
    double a_prev = -s3, a = s1;                  // sin(-3x), sin(x)
    double b_prev = -s1, b = s3;                  // sin(-x), sin(3x)
    double sum = 0.0;
    int k = 1;
    int left = harmonicCount;
    while (left >= 2) {
        sum += term(a, k, 1.0) + term(b, k + 2, -1.0);
        const double a_next = c4 * a - a_prev;
        const double b_next = c4 * b - b_prev;
        a_prev = a;
        a = a_next;
        b_prev = b;
        b = b_next;
        k += 4;
        left -= 2;
    }
    // An odd count leaves one harmonic over, which belongs to the first chain and so has sign +1:
    // with 5, the loop adds 1, 3, 5 and 7, and this adds 9.
    if (left == 1) sum += term(a, k, 1.0);
    return sum;
}

}  // namespace

double bandLimitedSquare(double phase, int harmonicCount) {
    const auto term = [](double sine, int k, double) { return sine / k; };
    return oddHarmonicSum(phase, harmonicCount, term) * (4.0 / M_PI);
}

double bandLimitedTriangle(double phase, int harmonicCount) {
    const auto term = [](double sine, int k, double sign) { return sign * sine / (static_cast<double>(k) * k); };
    return oddHarmonicSum(phase, harmonicCount, term) * (8.0 / (M_PI * M_PI));
}

double voiceHeight(Voice voice) {
    return voice == Voice::Soft ? M_PI / 2.0 : 1.0;
}

void synthStartTone(Synth& synth, int64_t start_sample, int64_t length_samples, double frequency_hz) {
    if (length_samples <= 0) return;
    // The inner max keeps an end from falling before its own start, so a tone that starts later
    // than the new one becomes empty and is popped below. With 0..100 and 200..300 queued, a tone
    // of 20 at 50 leaves 0..50 and 50..70.
    for (auto& tone : synth.tones)
        tone.end_sample = std::min(tone.end_sample, std::max(start_sample, tone.start_sample));
    while (!synth.tones.empty() && synth.tones.back().start_sample >= synth.tones.back().end_sample)
        synth.tones.pop_back();
    synth.tones.push_back({start_sample, start_sample + length_samples, frequency_hz});
}

void synthSilence(Synth& synth, int64_t at_sample) {
    while (!synth.tones.empty() && synth.tones.back().start_sample >= at_sample) synth.tones.pop_back();
    for (auto& tone : synth.tones) tone.end_sample = std::min(tone.end_sample, at_sample);
}

bool synthQuiet(const Synth& synth) {
    return synth.tones.empty() && synth.envelope == 0.0;
}

namespace {

double voiceWave(Voice voice, double phase, int harmonicCount) {
    if (voice == Voice::Soft) return bandLimitedTriangle(phase, harmonicCount) * voiceHeight(voice);
    return bandLimitedSquare(phase, harmonicCount);
}

}  // namespace

void synthRender(Synth& synth, int16_t* out, size_t count) {
    const double rampStep = 1.0 / std::max(1, synth.rampSamples);
    double harmonicsFor_hz = -1;
    int harmonics = 0;
    for (size_t i = 0; i < count; ++i) {
        const int64_t n = synth.position++;
        while (!synth.tones.empty() && synth.tones.front().end_sample <= n) synth.tones.pop_front();
        const bool sounding = !synth.tones.empty() && synth.tones.front().start_sample <= n;
        if (sounding) {
            // A tone after silence starts its wave afresh, in the middle of its high half.
            if (synth.envelope == 0.0) {
                // At a quarter turn the triangle is at its peak. The voice is taken over only
                // here, so after a gap shorter than the fade the old phase and voice carry on.
                synth.phase = 0.25;
                synth.soundingVoice = synth.voice;
            }
            synth.lastFrequency_hz = synth.tones.front().frequency_hz;
            synth.envelope = std::min(1.0, synth.envelope + rampStep);
        } else {
            // max ends the fade on exactly 0.0, which the restart test above and synthQuiet
            // compare against.
            synth.envelope = std::max(0.0, synth.envelope - rampStep);
        }
        double value = 0.0;
        if (synth.envelope > 0.0) {
            if (synth.lastFrequency_hz != harmonicsFor_hz) {
                harmonicsFor_hz = synth.lastFrequency_hz;
                harmonics = squareHarmonicCount(harmonicsFor_hz, synth.sampleRate_hz);
            }
            value = voiceWave(synth.soundingVoice, synth.phase, harmonics) * synth.envelope * synth.level;
            // Without a playable harmonic the phase stands still; this also avoids dividing by a
            // sample rate of 0, for which the count is 0.
            const double step = harmonics > 0 ? synth.lastFrequency_hz / synth.sampleRate_hz : 0.0;
            synth.phase += step;
            synth.phase -= std::floor(synth.phase);
        }
        // The clamp comes before the conversion because overshoot or a high level could exceed the
        // 16-bit range.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
    }
}
