#pragma once
// Maps program-clock times to the sample positions of the audio device.
//
// The device asks for blocks of samples at its own pace, and its clock is not the program's:
// it drifts by some parts per million on real hardware, and by per cent on a simulated device.
// Each request is stamped with the program time at which it came; those stamps jitter with
// the audio thread's wake-ups, by milliseconds, and a sound placed by them would jitter too.
//
// So sounds are placed on a straight line from program time to sample position instead, and
// the line follows only the device's long-term rate: a least-squares fit over the requests
// of the last half minute or so gives that rate, and the line's slope is that rate. Where the
// line lies against the requests (the latency) is corrected only when it strays by more than
// a small band, and then gently; a single late request moves nothing. So sounds keep their
// exact spacing in the device's own samples while the drift never builds up.
//
// A device whose clock runs off its nominal rate by more than a quartz ever does (a driver
// that times itself by the system's sleeps, as SDL's disk driver does) wanders as well: its
// rate swings with the machine's load by per cents, which moves it by tens of milliseconds
// over a phrase and over 100 ms in a sequence of 20 s, and a rate fitted over one stretch is
// no rate for the next. From its next start on (or its next stall) it gets a margin of 160 ms
// more, and its line takes the nominal rate (or the fitted one, if that is faster) and holds
// it, slope and place, while the device runs up to most of that margin ahead of it or up to
// 2 s behind it. Such a driver sleeps a block's time between blocks, so it runs slower than
// its nominal rate and falls behind the line: its sounds come later as a stretch of sound goes
// on, but all of them on one straight line in its samples.
//
// A sound asked for after its sample has been rendered (the program's thread woke later than
// the latency allows) is played as soon as it can be; the latency grows by that much from the
// next start on.
//
// When the device stops (in silence) and starts again, the rate is kept; the line starts
// afresh at the new stream's first sample, at the program time that sample is expected to
// be asked for (as long after the start as the last start took), so that sounds asked for
// before the device's first request and after it lie on one line.

#include <cstdint>

class AudioClock {
public:
    // sampleRate_hz: the device's nominal rate; blockSamples: the usual size of one request;
    // latency_s: the fixed delay from a program time to its sound.
    // rateKnown: the device's clock is known to keep its nominal rate against the program's (as
    // two of the machine's own clocks do): the line holds still from the first request, as it
    // does once a rate has been measured, while the requests stay within its band.
    AudioClock(int sampleRate_hz, int blockSamples, double latency_s, bool rateKnown = false);

    // The device starts (again) at now_s; its first request will be for firstSample.
    void restart(double now_s, int64_t firstSample);

    // The device asks, at program time now_s, for count samples from firstSample on.
    void blockRequested(double now_s, int64_t firstSample, int count);

    // The sample position at which a sound asked for at program time t_s is played.
    double samplePosition(double t_s) const;
    // A sound was asked for so late that its sample had been rendered by this many samples
    // (its thread woke later than the latency allows): the line takes that much more latency
    // when it next starts afresh, up to kLatestWake_s, where the program stops taking a late
    // wake back.
    void fellShort(int64_t samples);

    // The device's rate as measured against the program clock.
    double measuredRate_hz() const { return fitRate_; }
    // The slope of the line sounds are placed on, samples per second.
    double lineRate_hz() const { return lineRate_; }
    int latencySamples() const { return baseLatencySamples_ + wideningSamples_ + lookAheadSamples_; }
    // How many times the line started afresh because the device stalled or hurried.
    int restarts() const { return restarts_; }
    // How long the last start of the device took to its first request.
    double startDelay_s() const { return startDelay_s_; }

private:
    void startLine(double time_s, int64_t sample);
    double lagAllowed() const;  // samples the device may fall behind the line unsteered
    void resetFit(double now_s, int64_t sample);
    void addToFit(double now_s, int64_t sample);
    void steerLine(double now_s);
    void widenIfWandering();
    void lookFurtherIfShort();

    double nominalRate_hz_;
    int blockSamples_;
    int baseLatencySamples_;
    int wideningSamples_ = 0;   // the wider margin of a wandering device
    int lookAheadSamples_ = 0;  // the latency added for a thread that asked too late
    int64_t shortfall_ = 0;     // the most a sound fell short since the line last started
    double forget_;             // the fit's weight kept per request
    int restarts_ = 0;

    // The line: position(t) = lineSample_ + (t - lineTime_) * lineRate_ + latency.
    double lineTime_s_ = 0;
    double lineSample_ = 0;
    double lineRate_;
    double heldRate_ = 0;  // the slope a wandering device's line keeps

    // The weighted least-squares fit of (request time, first sample), about the last request.
    double fitTime_s_ = 0;  // its origin
    double fitSample_ = 0;
    double w_ = 0, sx_ = 0, sy_ = 0, sxx_ = 0, sxy_ = 0;
    double priorRate_;       // the rate carried over from before (at first the nominal one)
    double priorWeight_;     // and what it weighs, in requests x s^2
    double fitRate_;         // samples per second
    bool settled_ = false;   // the rate is known well enough for the line to hold still
    bool steadied_ = false;  // and the line has taken that rate

    bool awaitingFirst_ = false;  // started, the first request not yet come
    double startedAt_s_ = 0;
    double startDelay_s_ = 0;
    double startLead_ = 0;  // samples the line was ahead of the device at its first request
    int strays_ = 0;        // requests in a row far off the line
};
