#include "frontend/audio_clock.h"

#include <algorithm>
#include <cmath>

#include "frontend/intended_time.h"

namespace {

constexpr double kFitMemory_s = 30.0;        // the rate fit forgets with this time constant
constexpr double kSettledWeight_s2 = 50;     // fit weight (requests x s^2) of about 1.4 s of requests
constexpr double kNominalWeight_s2 = 0.5;    // what the nominal rate weighs before any request
constexpr double kPriorCap_s2 = 2000;        // what a rate carried over can weigh at most
constexpr double kBand_s = 0.002;            // the latency may stray by this much uncorrected
constexpr double kGentle_s = 8.0;            // time constant that takes a stray back
constexpr double kUrgent_s = 1.0;            // ... when the device runs ahead of the line
constexpr double kSlopeFollow_s = 2.5;       // the line's slope follows the fitted rate so slowly
constexpr double kAcquire_s = 0.25;          // ... while the rate is still being learnt
constexpr double kMaxCorrection = 0.02;      // at most this fraction of the rate
constexpr double kStall_s = 0.040;           // a request further behind the line is a stall
constexpr int kStrayLimit = 3;               // so many in a row start the line afresh
constexpr double kQuartzTolerance = 0.0025;  // a clock further off its nominal rate wanders
constexpr double kEvidentWeight_s2 = 5;      // fit weight (about 0.65 s of requests) that shows...
constexpr double kEvidentlyOff = 0.01;       // ...a rate this far off before the rate has settled
constexpr double kWandering_s = 0.160;       // the margin added for such a device
constexpr double kWanderAhead = 0.85;        // it may run ahead of the line by this much of the margin
constexpr double kWanderLag_s = 2.0;         // and fall behind it by this much

}  // namespace

AudioClock::AudioClock(int sampleRate_hz, int blockSamples, double latency_s, bool rateKnown)
    : nominalRate_hz_(sampleRate_hz),
      blockSamples_(std::max(1, blockSamples)),
      baseLatencySamples_(static_cast<int>(std::lround(latency_s * sampleRate_hz))),
      forget_(std::exp(-static_cast<double>(std::max(1, blockSamples)) / sampleRate_hz / kFitMemory_s)),
      lineRate_(sampleRate_hz),
      priorRate_(sampleRate_hz),
      priorWeight_(rateKnown ? kPriorCap_s2 : kNominalWeight_s2),
      fitRate_(sampleRate_hz) {}

void AudioClock::startLine(double time_s, int64_t sample) {
    lineTime_s_ = time_s;
    lineSample_ = static_cast<double>(sample);
    // A wandering device's line takes at least the nominal rate: such a device (a driver that
    // sleeps between blocks) runs slower than that whenever the machine is busy, so it only
    // ever falls behind the line, which costs latency and no spacing, and never overtakes it,
    // which would cost the sounds their places.
    heldRate_ = std::max(fitRate_, nominalRate_hz_);
    lineRate_ = wideningSamples_ > 0 ? heldRate_ : fitRate_;
}

double AudioClock::lagAllowed() const {
    return kBand_s * fitRate_ + (wideningSamples_ > 0 ? kWanderLag_s * nominalRate_hz_ : 0.0);
}

void AudioClock::resetFit(double now_s, int64_t sample) {
    // The rate measured so far becomes the prior of the new fit, as strong as it was.
    const double info = sxx_ - (w_ > 0 ? sx_ * sx_ / w_ : 0.0);
    priorWeight_ = std::min(kPriorCap_s2, std::max(priorWeight_, 0.0) + std::max(info, 0.0));
    priorRate_ = fitRate_;
    fitTime_s_ = now_s;
    fitSample_ = static_cast<double>(sample);
    w_ = sx_ = sy_ = sxx_ = sxy_ = 0;
}

void AudioClock::restart(double now_s, int64_t firstSample) {
    resetFit(now_s, firstSample);
    widenIfWandering();
    lookFurtherIfShort();
    // The first request is expected as long after the start as the last one took; never so
    // late that a sound asked for now would be placed before the first block.
    const double margin_s = static_cast<double>(latencySamples() - blockSamples_) / nominalRate_hz_;
    const double expected_s = std::clamp(startDelay_s_, 0.0, std::max(0.0, margin_s));
    startLine(now_s + expected_s, firstSample);
    awaitingFirst_ = true;
    startedAt_s_ = now_s;
    strays_ = 0;
}

void AudioClock::fellShort(int64_t samples) {
    shortfall_ = std::max(shortfall_, samples);
}

void AudioClock::lookFurtherIfShort() {
    if (shortfall_ <= 0) return;
    const double most = frontend::kLatestWake_s * nominalRate_hz_;
    lookAheadSamples_ = static_cast<int>(
        std::min(most, static_cast<double>(lookAheadSamples_ + shortfall_ + blockSamples_)));
    shortfall_ = 0;
}

void AudioClock::widenIfWandering() {
    // A device that stalled or hurried while its rate was being learnt may not have settled
    // before it stops; a rate off by a per cent shows long before that.
    const double off = std::fabs(fitRate_ / nominalRate_hz_ - 1.0);
    const double weight = sxx_ - (w_ > 0 ? sx_ * sx_ / w_ : 0.0) + priorWeight_;
    if ((settled_ && off > kQuartzTolerance) || (weight >= kEvidentWeight_s2 && off > kEvidentlyOff))
        wideningSamples_ = static_cast<int>(std::lround(kWandering_s * nominalRate_hz_));
}

void AudioClock::addToFit(double now_s, int64_t sample) {
    // Move the origin to this request, then forget a little and add it.
    const double dx = now_s - fitTime_s_, dy = static_cast<double>(sample) - fitSample_;
    sxx_ += -2 * dx * sx_ + dx * dx * w_;
    sxy_ += -dx * sy_ - dy * sx_ + dx * dy * w_;
    sx_ -= dx * w_;
    sy_ -= dy * w_;
    fitTime_s_ = now_s;
    fitSample_ = static_cast<double>(sample);
    w_ *= forget_;
    sx_ *= forget_;
    sy_ *= forget_;
    sxx_ *= forget_;
    sxy_ *= forget_;
    priorWeight_ *= forget_;
    w_ += 1;  // the new point sits at (0, 0)
    const double mx = sx_ / w_, my = sy_ / w_;
    const double cxx = sxx_ - sx_ * mx, cxy = sxy_ - sx_ * my;
    // The slope, drawn towards the rate carried over by its prior weight.
    const double rate = (cxy + priorWeight_ * priorRate_) / (cxx + priorWeight_);
    if (std::isfinite(rate) && rate > 0) {
        fitRate_ = std::clamp(rate, nominalRate_hz_ * 0.95, nominalRate_hz_ * 1.05);
    }
    settled_ = settled_ || cxx + priorWeight_ >= kSettledWeight_s2;
}

void AudioClock::steerLine(double now_s) {
    // Where the fit puts the device now, against where the line does.
    const double mx = sx_ / w_, my = sy_ / w_;
    const double fitNow = fitSample_ + my + (0.0 - mx) * fitRate_;
    const double lineNow = lineSample_ + (now_s - lineTime_s_) * lineRate_;
    const double ahead = lineNow - fitNow;  // > 0: more latency than meant; < 0: the device runs ahead
    double excess = ahead, timeConstant = kAcquire_s;
    // A device known to wander holds its line as a settled one does: what it wanders by is
    // no rate to learn.
    const bool holding = settled_ || wideningSamples_ > 0;
    if (holding) {
        // A wandering device may stray much further either way: ahead of the line by most of
        // its margin, and behind it (which only delays the sounds) by up to kWanderLag_s.
        const double widening = wideningSamples_;
        const double band = kBand_s * fitRate_;
        const double centre = startLead_;
        excess = ahead - std::clamp(ahead, centre - (band + kWanderAhead * widening), centre + lagAllowed());
        timeConstant = excess < 0 ? kUrgent_s : kGentle_s;
    }
    lineTime_s_ = now_s;
    lineSample_ = lineNow;
    // Inside the band the line's slope follows the fitted rate only slowly, so that a better
    // estimate of the rate hardly bends it; a wandering device's fitted rate wanders with it,
    // and its line keeps the slope it started with. Outside, the line takes the fitted rate,
    // corrected to come back.
    if (holding && excess == 0.0) {
        if (!steadied_) {
            // Settled just now: the line drops the correction that chased the device while
            // the rate was being learnt.
            steadied_ = true;
            if (wideningSamples_ == 0) lineRate_ = fitRate_;
            return;
        }
        if (wideningSamples_ > 0) {
            lineRate_ = heldRate_;
            return;
        }
        const double step_s = static_cast<double>(blockSamples_) / nominalRate_hz_;
        lineRate_ += (fitRate_ - lineRate_) * std::min(1.0, step_s / kSlopeFollow_s);
        return;
    }
    const double correction = std::clamp(excess / timeConstant, -kMaxCorrection * fitRate_,
                                         kMaxCorrection * fitRate_);
    lineRate_ = fitRate_ - correction;
}

void AudioClock::blockRequested(double now_s, int64_t firstSample, int) {
    const double lineNow = lineSample_ + (now_s - lineTime_s_) * lineRate_;
    const double behind = lineNow - static_cast<double>(firstSample);  // seconds x rate
    if (awaitingFirst_) {
        // A device that took longer to start than expected keeps that lead of the line
        // until it stops again: the sounds asked for meanwhile lie on the line, and those
        // that follow join them at the same spacing.
        awaitingFirst_ = false;
        startDelay_s_ = std::max(0.0, now_s - startedAt_s_);
        startLead_ = std::clamp(behind, 0.0, kStall_s * fitRate_);
    }
    const double aheadLimit = static_cast<double>(latencySamples() - blockSamples_);
    if (behind > kStall_s * fitRate_ + lagAllowed() || behind < -aheadLimit) {
        // Far off the line: one such request is a hiccup and is left out; several in a row
        // mean the device stalled (a busy or suspended machine) or hurried, and the line
        // starts afresh from here, keeping the rate.
        if (++strays_ < kStrayLimit) return;
        ++restarts_;
        strays_ = 0;
        resetFit(now_s, firstSample);
        // The line moves anyway: a wandering device takes its margin now, a late thread its
        // look-ahead.
        widenIfWandering();
        lookFurtherIfShort();
        startLine(now_s, firstSample);
        startLead_ = 0;
        addToFit(now_s, firstSample);
        return;
    }
    strays_ = 0;
    addToFit(now_s, firstSample);
    steerLine(now_s);
}

double AudioClock::samplePosition(double t_s) const {
    return lineSample_ + (t_s - lineTime_s_) * lineRate_ + latencySamples();
}
