#pragma once
// The square-wave synthesiser both front ends play the speaker's tones with. Tones are given
// in samples, so each starts and ends on the exact sample asked for; a tone that begins where
// the one before it ended continues its wave without a gap; edges are softened by a short
// ramp and the wave is band-limited, so there are no clicks and little aliasing.

#include <cstddef>
#include <cstdint>
#include <deque>

struct SynthTone {
    int64_t start_sample = 0;
    int64_t end_sample = 0;  // first sample after the tone
    double frequency_hz = 0;
};

struct Synth {
    int sampleRate_hz = 48000;
    double level = 0.2;             // of full scale
    int rampSamples = 48;           // 1 ms at 48 kHz
    std::deque<SynthTone> tones;    // in order of start
    int64_t position = 0;           // the next sample render produces
    double phase = 0;               // 0..1
    double envelope = 0;            // 0..1
    double lastFrequency_hz = 440;  // the wave that fades out after a tone ends
};

// Schedules a tone; a tone that starts before the end of one already scheduled cuts it there.
void synthStartTone(Synth& synth, int64_t start_sample, int64_t length_samples, double frequency_hz);
// Ends whatever sounds at at_sample (and drops tones scheduled after it).
void synthSilence(Synth& synth, int64_t at_sample);
// Renders the next count samples (16-bit mono) from synth.position on.
void synthRender(Synth& synth, int16_t* out, size_t count);
