#pragma once
// The speaker of an interactive front end: the shared synthesiser fed with tones placed on the
// audio device's sample clock. The device plays samples at its own pace and its clock is not
// the program's: it drifts by some parts per million on real hardware, by per cent on a
// simulated device. Each time the front end learns where the device stands (a request for a
// block, or a timestamp of the output), it tells the scheduler at which program time that was;
// a delay-locked loop filters those stamps into a smooth estimate of the program time of every
// sample position and of the device's true rate. A tone asked for at program time t is placed
// at the position estimated for t, plus one fixed latency that covers the front end's slowest
// pace and its jitter, so tones keep their exact spacing and drift never builds up. A tone
// that begins where the one before it ended joins it on the very same sample.
//
// The scheduler keeps no lock and starts no thread: a front end whose device renders on
// another thread holds its own lock around these calls.

#include <cstddef>
#include <cstdint>

#include "platform/synth.h"

namespace frontend {

class AudioClock {
public:
    // sampleRate_hz: the device's nominal rate; blockSamples: the usual step between two
    // stamps; latency_s: the fixed delay from a program time to its sound.
    AudioClock(int sampleRate_hz, int blockSamples, double latency_s, double bandwidth_hz = 0.3);

    // Starts the estimate afresh: the device stands at position firstSample at about now_s.
    void restart(double now_s, int64_t firstSample);
    // At program time now_s the device stands at firstSample (and asks for count samples).
    void blockRequested(double now_s, int64_t firstSample, int count);
    // The sample position at which a sound asked for at program time t_s is played.
    double samplePosition(double t_s) const;

    double measuredRate_hz() const { return 1.0 / secondsPerSample_; }
    int latencySamples() const { return latencySamples_; }
    // How many times the estimate started afresh after a stall of the device.
    int restarts() const { return restarts_; }

private:
    double nominalRate_hz_;
    double b_, c_;             // the loop's gains
    double blockDuration_s_;
    int latencySamples_;
    double resetThreshold_s_;  // a stamp further than this from the estimate restarts it
    bool started_ = false;
    double anchorTime_s_ = 0;  // the filtered program time of anchorSample_
    int64_t anchorSample_ = 0;
    double secondsPerSample_;
    int restarts_ = 0;
};

class ToneScheduler {
public:
    ToneScheduler(int sampleRate_hz, int blockSamples, double latency_s, double level);

    // The device stands at sample position at program time now_s.
    void deviceAt(double now_s, int64_t position, int count = 0);

    void startTone(double start_s, double frequency_hz, double length_s);
    void silence(double at_s);

    // Renders the next count samples (16-bit mono) from position() on.
    void render(int16_t* out, size_t count);
    // The next sample render produces.
    int64_t position() const { return synth_.position; }
    // Moves on to position when nothing sounds or is scheduled (so that a device that rendered
    // nothing for a while does not render the silence it skipped); false when something would
    // be lost.
    bool skipSilenceTo(int64_t position);
    // The sample a sound asked for at program time t_s is placed at.
    int64_t sampleAt(double t_s) const;

    const AudioClock& clock() const { return clock_; }
    int sampleRate_hz() const { return synth_.sampleRate_hz; }

private:
    Synth synth_;
    AudioClock clock_;
    bool haveLastEnd_ = false;  // where the last tone ends, so that the next one joins it
    double lastEnd_s_ = 0;
    int64_t lastEndSample_ = 0;
};

}  // namespace frontend
