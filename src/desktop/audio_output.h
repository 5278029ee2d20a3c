#pragma once
// The speaker on the desktop: SDL audio playing the shared synthesiser. Tones are
// placed on the device's sample clock at the program times asked for, after one fixed latency
// (ToneSchedule, AudioClock). Without an audio device the program runs silently.
//
// Silence costs nothing: SDL's audio thread would go on waking at the block rate even with the
// device paused, so once nothing has sounded for kStopAfterSilence_s a thread of this output
// closes the device, and the next tone opens it again. That thread sleeps until it has
// something to do.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frontend/program_clock.h"
#include "frontend/tone_schedule.h"

class AudioOutput {
public:
    static constexpr int kRequestedRate_hz = 48000;
    static constexpr int kBlockSamples = 240;         // 5 ms at 48 kHz
    static constexpr double kJitterMargin_s = 0.010;  // on top of one block
    static constexpr double kLevel = 0.15;            // of full scale
    static constexpr double kStopAfterSilence_s = 2.0;

    explicit AudioOutput(const ProgramClock& clock);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool active() const { return available_; }
    // Why there is no sound, when there is none.
    const std::string& silentReason() const { return silentReason_; }
    double latency_s() const;
    int sampleRate_hz() const { return rate_hz_; }
    // How often the audio clock started afresh after the device stalled.
    int clockRestarts() const;
    // Whether the device runs now.
    bool deviceOpen() const;

    void startTone(double start_s, double frequency_hz, double length_s);
    void silence(double at_s);
    void chooseVoice(Voice voice);

private:
    static void callback(void* self, uint8_t* stream, int bytes);
    bool openDevice();   // with mutex_ held
    void closeDevice();  // with mutex_ held
    void keepWatch();
    double stopAt_s() const;  // with mutex_ held

    const ProgramClock& clock_;
    bool available_ = false;
    int rate_hz_ = kRequestedRate_hz;
    int block_ = kBlockSamples;
    std::string silentReason_;

    mutable std::mutex mutex_;  // the device and the schedule, between the program and the watch
    std::condition_variable wake_;
    uint32_t device_ = 0;
    double notBefore_s_ = 0;  // the device is not closed before this program time
    bool ending_ = false;
    Voice voice_ = Voice::Square;
    std::unique_ptr<ToneSchedule> schedule_;
    std::thread watch_;
};
