#pragma once
// The speaker on the desktop: SDL audio playing the shared square-wave synthesiser. Tones are
// placed on the device's sample clock at the program times asked for, after one fixed latency
// (AudioClock). Without an audio device the program runs silently.

#include <cstdint>
#include <string>

#include "desktop/audio_clock.h"
#include "desktop/program_clock.h"
#include "platform/synth.h"

class AudioOutput {
public:
    static constexpr int kRequestedRate_hz = 48000;
    static constexpr int kBlockSamples = 240;         // 5 ms at 48 kHz
    static constexpr double kJitterMargin_s = 0.010;  // on top of one block
    static constexpr double kLevel = 0.15;            // of full scale

    explicit AudioOutput(const ProgramClock& clock);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool active() const { return device_ != 0; }
    // Why there is no sound, when there is none.
    const std::string& silentReason() const { return silentReason_; }
    double latency_s() const;
    int sampleRate_hz() const { return rate_hz_; }
    // How often the audio clock started afresh after the device stalled.
    int clockRestarts() const;

    void startTone(double start_s, double frequency_hz, double length_s);
    void silence(double at_s);

private:
    static void callback(void* self, uint8_t* stream, int bytes);
    void render(int16_t* out, int count);
    int64_t sampleAt(double t_s) const;

    const ProgramClock& clock_;
    uint32_t device_ = 0;
    int rate_hz_ = kRequestedRate_hz;
    Synth synth_;
    AudioClock audioClock_;
    bool haveLastEnd_ = false;  // where the last tone ends, so that the next one joins it
    double lastEnd_s_ = 0;
    int64_t lastEndSample_ = 0;
    std::string silentReason_;
};
