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
// rate swings with the machine's load by a per cent, which moves it by tens of milliseconds
// over a phrase and over 100 ms in a sequence of 20 s when the load changes meanwhile. From
// its next start on it gets a margin of 160 ms more, and the line holds still (slope and place) while the device runs up to most of that
// margin ahead of it or up to three margins behind it: sounds on such a device come later,
// but on one straight line over a whole sequence.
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


    // The device's rate as measured against the program clock.
    double measuredRate_hz() const { return fitRate_; }
    // The slope of the line sounds are placed on, samples per second.
    double lineRate_hz() const { return lineRate_; }
    int latencySamples() const { return baseLatencySamples_ + wideningSamples_; }
    // How many times the line started afresh because the device stalled or hurried.
    int restarts() const { return restarts_; }
    // How long the last start of the device took to its first request.
    double startDelay_s() const { return startDelay_s_; }

private:
    void startLine(double time_s, int64_t sample);
    void resetFit(double now_s, int64_t sample);
    void addToFit(double now_s, int64_t sample);
    void steerLine(double now_s);
    void widenIfWandering();

    double nominalRate_hz_;
    int blockSamples_;
    int baseLatencySamples_;
    int wideningSamples_ = 0;   // the wider margin of a wandering device
    double forget_;             // the fit's weight kept per request
    int restarts_ = 0;

    // The line: position(t) = lineSample_ + (t - lineTime_) * lineRate_ + latency.
    double lineTime_s_ = 0;
    double lineSample_ = 0;
    double lineRate_;

    // The weighted least-squares fit of (request time, first sample), about the last request.
    double fitTime_s_ = 0;      // its origin
    double fitSample_ = 0;
    double w_ = 0, sx_ = 0, sy_ = 0, sxx_ = 0, sxy_ = 0;
    double priorRate_;          // the rate carried over from before (at first the nominal one)
    double priorWeight_;        // and what it weighs, in requests x s^2
    double fitRate_;            // samples per second
    bool settled_ = false;      // the rate is known well enough for the line to hold still
    bool steadied_ = false;     // and the line has taken that rate

    bool awaitingFirst_ = false;  // started, the first request not yet come
    double startedAt_s_ = 0;
    double startDelay_s_ = 0;
    double startLead_ = 0;      // samples the line was ahead of the device at its first request
    int strays_ = 0;            // requests in a row far off the line
};
