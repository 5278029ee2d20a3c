#include "platform/synth.h"

#include <algorithm>
#include <cmath>

namespace {

// The polynomial correction that band-limits a step of the wave at phase 0.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double squareSample(double phase, double dt) {
    double value = phase < 0.5 ? 1.0 : -1.0;
    value += polyBlep(phase, dt);
    value -= polyBlep(std::fmod(phase + 0.5, 1.0), dt);
    return value;
}

}  // namespace

void synthStartTone(Synth& synth, int64_t start_sample, int64_t length_samples, double frequency_hz) {
    if (length_samples <= 0) return;
    for (auto& tone : synth.tones) tone.end_sample = std::min(tone.end_sample, std::max(start_sample, tone.start_sample));
    while (!synth.tones.empty() && synth.tones.back().start_sample >= synth.tones.back().end_sample) synth.tones.pop_back();
    synth.tones.push_back({start_sample, start_sample + length_samples, frequency_hz});
}

void synthSilence(Synth& synth, int64_t at_sample) {
    while (!synth.tones.empty() && synth.tones.back().start_sample >= at_sample) synth.tones.pop_back();
    for (auto& tone : synth.tones) tone.end_sample = std::min(tone.end_sample, at_sample);
}

void synthRender(Synth& synth, int16_t* out, size_t count) {
    const double rampStep = 1.0 / std::max(1, synth.rampSamples);
    for (size_t i = 0; i < count; ++i) {
        const int64_t n = synth.position++;
        while (!synth.tones.empty() && synth.tones.front().end_sample <= n) synth.tones.pop_front();
        const bool sounding = !synth.tones.empty() && synth.tones.front().start_sample <= n;
        if (sounding) {
            // A tone after silence starts its wave afresh, between two edges.
            if (synth.envelope == 0.0) synth.phase = 0.25;
            synth.lastFrequency_hz = synth.tones.front().frequency_hz;
            synth.envelope = std::min(1.0, synth.envelope + rampStep);
        } else {
            synth.envelope = std::max(0.0, synth.envelope - rampStep);
        }
        double value = 0.0;
        if (synth.envelope > 0.0) {
            const double dt = synth.lastFrequency_hz / synth.sampleRate_hz;
            value = squareSample(synth.phase, dt) * synth.envelope * synth.level;
            synth.phase += dt;
            if (synth.phase >= 1.0) synth.phase -= 1.0;
        }
        out[i] = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
    }
}
