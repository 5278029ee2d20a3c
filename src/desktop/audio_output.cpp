#include "desktop/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

AudioOutput::AudioOutput(const ProgramClock& clock)
    : clock_(clock), audioClock_(kRequestedRate_hz, kBlockSamples, 0.0) {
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
    SDL_AudioSpec want{};
    want.freq = kRequestedRate_hz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBlockSamples;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        silentReason_ = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    rate_hz_ = have.freq;
    synth_.sampleRate_hz = rate_hz_;
    synth_.level = kLevel;
    synth_.rampSamples = std::max(1, rate_hz_ / 1000);
    const int block = have.samples > 0 ? have.samples : kBlockSamples;
    audioClock_ = AudioClock(rate_hz_, block, static_cast<double>(block) / rate_hz_ + kJitterMargin_s);
    audioClock_.restart(clock_.now(), 0);
    SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double AudioOutput::latency_s() const {
    return static_cast<double>(audioClock_.latencySamples()) / rate_hz_;
}

int AudioOutput::clockRestarts() const {
    if (device_ == 0) return 0;
    SDL_LockAudioDevice(device_);
    const int restarts = audioClock_.restarts();
    SDL_UnlockAudioDevice(device_);
    return restarts;
}

void AudioOutput::callback(void* self, uint8_t* stream, int bytes) {
    static_cast<AudioOutput*>(self)->render(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

// Runs on the audio thread, under the device's lock.
void AudioOutput::render(int16_t* out, int count) {
    audioClock_.blockRequested(clock_.now(), synth_.position, count);
    synthRender(synth_, out, static_cast<size_t>(count));
}

int64_t AudioOutput::sampleAt(double t_s) const {
    return std::llround(audioClock_.samplePosition(t_s));
}

void AudioOutput::startTone(double start_s, double frequency_hz, double length_s) {
    if (device_ == 0 || length_s <= 0) return;
    SDL_LockAudioDevice(device_);
    // A tone that begins where the last one ended joins it on the very same sample.
    const bool joins = haveLastEnd_ && std::fabs(start_s - lastEnd_s_) < 1e-7 && lastEndSample_ >= synth_.position;
    const int64_t start = joins ? lastEndSample_ : sampleAt(start_s);
    const int64_t length = std::max<int64_t>(1, std::llround(length_s * audioClock_.measuredRate_hz()));
    synthStartTone(synth_, start, length, frequency_hz);
    haveLastEnd_ = true;
    lastEnd_s_ = start_s + length_s;
    lastEndSample_ = start + length;
    SDL_UnlockAudioDevice(device_);
}

void AudioOutput::silence(double at_s) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    const int64_t at = sampleAt(at_s);
    synthSilence(synth_, at);
    if (haveLastEnd_ && lastEndSample_ > at) {
        lastEnd_s_ = at_s;
        lastEndSample_ = at;
    }
    SDL_UnlockAudioDevice(device_);
}
