#include "frontend/tone_schedule.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSameTime_s = 1e-7;  // program times this close are one moment

}  // namespace

ToneSchedule::ToneSchedule(int sampleRate_hz, int blockSamples, double latency_s, double level, bool rateKnown)
    : clock_(sampleRate_hz, blockSamples, latency_s, rateKnown) {
    synth_.sampleRate_hz = sampleRate_hz;
    synth_.level = level;
    synth_.rampSamples = std::max(1, sampleRate_hz / 1000);
}

void ToneSchedule::deviceStarted(double now_s) {
    clock_.restart(now_s, synth_.position);
}

void ToneSchedule::render(double now_s, int16_t* out, int count) {
    // The stamp comes before rendering, because it pairs now_s with the block's first sample and
    // synthRender moves the position on.
    clock_.blockRequested(now_s, synth_.position, count);
    synthRender(synth_, out, static_cast<size_t>(std::max(0, count)));
}

int64_t ToneSchedule::sampleAt(double t_s) const {
    // Never before the next sample to be rendered: what is past cannot sound.
    return std::max(synth_.position, static_cast<int64_t>(std::llround(clock_.samplePosition(t_s))));
}

void ToneSchedule::startTone(double start_s, double frequency_hz, double length_s) {
    if (!(length_s > 0)) return;
    // A tone that begins where the last one ended joins it on the very same sample.
    const bool joins = haveLastEnd_ && std::fabs(start_s - lastEnd_s_) < kSameTime_s &&
                       lastEndSample_ >= synth_.position;
    // One asked for after its sample was rendered sounds at once, and the clock learns how far
    // its latency fell short.
    const int64_t asked = std::llround(clock_.samplePosition(start_s));
    if (!joins && asked < synth_.position) clock_.fellShort(synth_.position - asked);
    const int64_t start = joins ? lastEndSample_ : std::max(synth_.position, asked);
    const int64_t end = start + std::max<int64_t>(1, std::llround(length_s * clock_.lineRate_hz()));
    synthStartTone(synth_, start, end - start, frequency_hz);
    haveLastEnd_ = true;
    lastEnd_s_ = start_s + length_s;
    lastEndSample_ = end;
    soundsEnd_s_ = std::max(soundsEnd_s_, lastEnd_s_);
}

void ToneSchedule::silence(double at_s) {
    int64_t at = sampleAt(at_s);
    // A silence from the last tone's end on (a rest after it) leaves that tone whole, however
    // the line has moved since the tone was placed.
    if (haveLastEnd_ && at_s > lastEnd_s_ - kSameTime_s) at = std::max(at, lastEndSample_);
    synthSilence(synth_, at);
    if (haveLastEnd_ && lastEndSample_ > at) {
        lastEnd_s_ = at_s;
        lastEndSample_ = at;
    }
    soundsEnd_s_ = std::min(soundsEnd_s_, std::max(at_s, 0.0));
}
