#include "desktop/audio_clock.h"

#include <cmath>

AudioClock::AudioClock(int sampleRate_hz, int blockSamples, double latency_s, double bandwidth_hz)
    : nominalRate_hz_(sampleRate_hz),
      blockDuration_s_(static_cast<double>(blockSamples) / sampleRate_hz),
      latencySamples_(static_cast<int>(std::lround(latency_s * sampleRate_hz))),
      resetThreshold_s_(0.040),
      secondsPerSample_(1.0 / sampleRate_hz) {
    // A critically damped second-order loop: it follows a constant difference of rate with no
    // lasting error and smooths the jitter of the request times above its bandwidth.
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
    const double predicted = anchorTime_s_ + since * secondsPerSample_;
    const double error = now_s - predicted;
    if (!started_ || since <= 0) {
        // The device's first request, or the device started again from the beginning.
        restart(now_s, firstSample);
        return;
    }
    if (std::fabs(error) > resetThreshold_s_) {
        // The device stalled or hurried far off the estimate (a busy system, a suspended
        // machine): start again from this request, keeping the rate.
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
