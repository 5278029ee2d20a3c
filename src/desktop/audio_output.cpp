#include "desktop/audio_output.h"

#include "desktop/alsa_messages.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

AudioOutput::AudioOutput(const ProgramClock& clock) : clock_(clock) {
    silenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silentReason_ = std::string("audio does not start: ") + SDL_GetError();
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) {
        silentReason_ = "the audio driver is the dummy one";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The device runs from the start, so that its rate is known before the first tone; it
    // stops once the start has been silent for a while.
    if (!openDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    available_ = true;
    watch_ = std::thread([this] { keepWatch(); });
}

AudioOutput::~AudioOutput() {
    if (!available_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    // mutex_ must be free during the join, since the watch has to take it again to wake up and see
    // ending_.
    watch_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    closeDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::openDevice() {
    SDL_AudioSpec want{};
    want.freq = rate_hz_;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(block_);
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The first opening may take the device's own rate; later ones keep it.
    const int changes = schedule_ ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE;
    const double openedAt = clock_.now();
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
    if (device_ == 0) {
        silentReason_ = std::string("no audio device: ") + SDL_GetError();
        return false;
    }
    if (!schedule_) {
        rate_hz_ = have.freq;
        block_ = have.samples > 0 ? have.samples : kBlockSamples;
        const double latency = static_cast<double>(block_) / rate_hz_ + kJitterMargin_s;
        schedule_ = std::make_unique<ToneSchedule>(rate_hz_, block_, latency, kLevel);
        schedule_->chooseVoice(voice_);
    }
    schedule_->deviceStarted(openedAt);
    // A device opened for nothing (at the start) runs as long as after a sound.
    notBefore_s_ = openedAt + kStopAfterSilence_s;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::closeDevice() {
    if (device_ == 0) return;
    // SDL waits for its audio thread here while mutex_ is held, so the callback must not take
    // mutex_ or both would wait for ever.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

double AudioOutput::latency_s() const {
    if (!schedule_) return 0;
    return static_cast<double>(schedule_->clock().latencySamples()) / rate_hz_;
}

int AudioOutput::clockRestarts() const {
    if (!available_) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // The callback works on the same schedule from the audio thread, so it is held off while the
    // count is read.
    if (device_ != 0) SDL_LockAudioDevice(device_);
    const int restarts = schedule_->clock().restarts();
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
    return restarts;
}

bool AudioOutput::deviceOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return device_ != 0;
}

// The samples are 16-bit mono, so half the byte count is the number to render.
void AudioOutput::callback(void* self, uint8_t* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    // Runs on the audio thread, under the device's lock.
    output->schedule_->render(output->clock_.now(), reinterpret_cast<int16_t*>(stream), bytes / 2);
}

void AudioOutput::startTone(double start_s, double frequency_hz, double length_s) {
    // The negated test turns away NaN as well as zero and negative lengths.
    if (!available_ || !(length_s > 0)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A failed opening drops this tone only; the next one tries again.
        if (device_ == 0 && !openDevice()) return;
        SDL_LockAudioDevice(device_);
        schedule_->startTone(start_s, frequency_hz, length_s);
        SDL_UnlockAudioDevice(device_);
    }
    // The watch may be sleeping without a deadline because the device was closed.
    wake_.notify_all();
}

void AudioOutput::silence(double at_s) {
    if (!available_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (device_ == 0) return;  // nothing can sound
        SDL_LockAudioDevice(device_);
        schedule_->silence(at_s);
        SDL_UnlockAudioDevice(device_);
    }
    wake_.notify_all();
}

void AudioOutput::chooseVoice(Voice voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voice_ = voice;
    if (!schedule_) return;  // the schedule takes it when the device first opens
    if (device_ != 0) SDL_LockAudioDevice(device_);
    schedule_->chooseVoice(voice);
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

// Sounds that end at 10 s, with a latency of 0.015 s, give 12.015 s plus the fade.
double AudioOutput::stopAt_s() const {
    const double fade_s = static_cast<double>(schedule_->rampSamples()) / rate_hz_;
    return schedule_->soundsEnd_s() + latency_s() + fade_s + kStopAfterSilence_s;
}

// The watch: sleeps until the device has been silent long enough, then closes it.
void AudioOutput::keepWatch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both waits release mutex_ while they sleep, and each wake-up goes through the tests afresh,
    // so a tone that came meanwhile puts off the closing and a stray wake-up does no harm.
    while (!ending_) {
        if (device_ == 0) {
            wake_.wait(lock);
            continue;
        }
        const double at = std::max(stopAt_s(), notBefore_s_);
        if (clock_.now() < at) {
            wake_.wait_until(lock, clock_.steadyAt(at));
            continue;
        }
        SDL_LockAudioDevice(device_);
        const bool quiet = schedule_->quiet();
        SDL_UnlockAudioDevice(device_);
        if (quiet) {
            closeDevice();
        } else {
            // The device lags behind the program: look again a little later.
            notBefore_s_ = clock_.now() + 0.1;
        }
    }
}
