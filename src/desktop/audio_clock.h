#pragma once
// Maps program-clock times to the sample positions of the audio device.
//
// The device asks for blocks of samples at its own pace, and its clock is not the program's:
// it drifts by some parts per million on real hardware, and by per cent on a simulated device.
// Each request is stamped with the program time at which it came; a delay-locked loop filters
// those stamps (they jitter with the audio thread's wake-ups) into a smooth estimate of the
// program time of every sample position and of the device's true rate. A time t is then played
// at the position estimated for t, plus one fixed latency that covers a block and the jitter,
// so sounds keep their exact spacing and the drift never builds up.

#include <cstdint>

class AudioClock {
public:
    // sampleRate_hz: the device's nominal rate; blockSamples: the usual size of one request;
    // latency_s: the fixed delay from a program time to its sound.
    AudioClock(int sampleRate_hz, int blockSamples, double latency_s, double bandwidth_hz = 0.3);

    // Starts the estimate afresh: the device will ask for firstSample at about now_s.
    void restart(double now_s, int64_t firstSample);

    // The device asks, at program time now_s, for count samples from firstSample on.
    void blockRequested(double now_s, int64_t firstSample, int count);

    // The sample position at which a sound asked for at program time t_s is played.
    double samplePosition(double t_s) const;

    // The device's rate as measured against the program clock.
    double measuredRate_hz() const { return 1.0 / secondsPerSample_; }
    int latencySamples() const { return latencySamples_; }
    // How many times the estimate started afresh after a stall of the device.
    int restarts() const { return restarts_; }

private:
    double nominalRate_hz_;
    double b_, c_;             // the loop's gains
    double blockDuration_s_;
    int latencySamples_;
    double resetThreshold_s_;  // a request further than this from the estimate restarts it
    bool started_ = false;
    double anchorTime_s_ = 0;  // the filtered program time of anchorSample_
    int64_t anchorSample_ = 0;
    double secondsPerSample_;
    int restarts_ = 0;
};
