#pragma once
// The tones of a front end's speaker, placed on the audio device's sample clock: the shared
// synthesiser, the clock that maps program times to its samples (AudioClock) and what joins
// one tone to the next. It knows nothing of SDL: the audio output calls render from the
// device's thread and the rest from the program's, holding the device's lock around each.
//
// The device may stop in silence and start again; the synthesiser's sample count runs on
// over the pause, so that a tone asked for before it keeps its place after it.

#include <cstdint>

#include "frontend/audio_clock.h"
#include "platform/synth.h"

class ToneSchedule {
public:
    // level: of full scale; latency_s: from a program time to its sound; rateKnown: the
    // device keeps its nominal rate (AudioClock).
    ToneSchedule(int sampleRate_hz, int blockSamples, double latency_s, double level, bool rateKnown = false);

    // The device starts (again) at program time now_s; it will ask for the next samples.
    void deviceStarted(double now_s);
    // The device asks at now_s for the next count samples.
    void render(double now_s, int16_t* out, int count);

    void startTone(double start_s, double frequency_hz, double length_s);
    void silence(double at_s);
    // The voice of the tones that start from silence from now on.
    void chooseVoice(Voice voice) { synth_.voice = voice; }

    // Nothing sounds, fades or waits to sound.
    bool quiet() const { return synthQuiet(synth_); }
    // The program time by which everything asked for so far has ended (its fade included).
    double soundsEnd_s() const { return soundsEnd_s_; }

    const AudioClock& clock() const { return clock_; }
    int sampleRate_hz() const { return synth_.sampleRate_hz; }
    int rampSamples() const { return synth_.rampSamples; }
    // The next sample render produces.
    int64_t position() const { return synth_.position; }

private:
    int64_t sampleAt(double t_s) const;

    Synth synth_;
    AudioClock clock_;
    bool haveLastEnd_ = false;  // where the last tone ends, so that the next one joins it
    double lastEnd_s_ = 0;
    int64_t lastEndSample_ = 0;
    double soundsEnd_s_ = 0;
};
