#include "frontend/tone_scheduler.h"

#include <algorithm>
#include <cmath>

namespace frontend {

AudioClock::AudioClock(int sampleRate_hz, int blockSamples, double latency_s, double bandwidth_hz)
    : nominalRate_hz_(sampleRate_hz),
      blockDuration_s_(static_cast<double>(blockSamples) / sampleRate_hz),
      latencySamples_(static_cast<int>(std::lround(latency_s * sampleRate_hz))),
      resetThreshold_s_(0.040),
      secondsPerSample_(1.0 / sampleRate_hz) {
    // A critically damped second-order loop: it follows a constant difference of rate with no
    // lasting error and smooths the jitter of the stamps above its bandwidth.
    const double omega = 2.0 * M_PI * bandwidth_hz * blockDuration_s_;
    b_ = std::sqrt(2.0) * omega;
    c_ = omega * omega;
}

void AudioClock::restart(double now_s, int64_t firstSample) {
    anchorTime_s_ = now_s;
    anchorSample_ = firstSample;
    if (!started_) secondsPerSample_ = 1.0 / nominalRate_hz_;
    started_ = true;
}

void AudioClock::blockRequested(double now_s, int64_t firstSample, int) {
    const int64_t since = firstSample - anchorSample_;
    if (started_ && since == 0) return;  // the device has not moved since the last stamp
    const double predicted = anchorTime_s_ + since * secondsPerSample_;
    const double error = now_s - predicted;
    if (!started_ || since < 0) {
        // The first stamp, or the device started again from the beginning.
        restart(now_s, firstSample);
        return;
    }
    if (std::fabs(error) > resetThreshold_s_) {
        // The device stalled or hurried far off the estimate (a busy system, a suspended
        // machine): start again from this stamp, keeping the rate.
        ++restarts_;
        restart(now_s, firstSample);
        return;
    }
    anchorTime_s_ = predicted + b_ * error;
    anchorSample_ = firstSample;
    secondsPerSample_ += c_ * error / static_cast<double>(since);
    // A rate far from the nominal one cannot be right; keep it within 5 %.
    const double nominal = 1.0 / nominalRate_hz_;
    secondsPerSample_ = std::fmin(std::fmax(secondsPerSample_, nominal * 0.95), nominal * 1.05);
}

double AudioClock::samplePosition(double t_s) const {
    return anchorSample_ + (t_s - anchorTime_s_) / secondsPerSample_ + latencySamples_;
}

ToneScheduler::ToneScheduler(int sampleRate_hz, int blockSamples, double latency_s, double level)
    : clock_(sampleRate_hz, blockSamples, latency_s) {
    synth_.sampleRate_hz = sampleRate_hz;
    synth_.level = level;
    synth_.rampSamples = std::max(1, sampleRate_hz / 1000);
}

void ToneScheduler::deviceAt(double now_s, int64_t position, int count) {
    clock_.blockRequested(now_s, position, count);
}

int64_t ToneScheduler::sampleAt(double t_s) const {
    return std::llround(clock_.samplePosition(t_s));
}

void ToneScheduler::startTone(double start_s, double frequency_hz, double length_s) {
    if (length_s <= 0) return;
    const bool joins = haveLastEnd_ && std::fabs(start_s - lastEnd_s_) < 1e-7 && lastEndSample_ >= synth_.position;
    const int64_t start = joins ? lastEndSample_ : sampleAt(start_s);
    const int64_t length = std::max<int64_t>(1, std::llround(length_s * clock_.measuredRate_hz()));
    synthStartTone(synth_, start, length, frequency_hz);
    haveLastEnd_ = true;
    lastEnd_s_ = start_s + length_s;
    lastEndSample_ = start + length;
}

void ToneScheduler::silence(double at_s) {
    const int64_t at = sampleAt(at_s);
    synthSilence(synth_, at);
    if (haveLastEnd_ && lastEndSample_ > at) {
        lastEnd_s_ = at_s;
        lastEndSample_ = at;
    }
}

void ToneScheduler::render(int16_t* out, size_t count) {
    synthRender(synth_, out, count);
}

bool ToneScheduler::skipSilenceTo(int64_t position) {
    if (position <= synth_.position) return true;
    if (!synth_.tones.empty() || synth_.envelope > 0.0) return false;
    synth_.position = position;
    return true;
}

}  // namespace frontend
