#pragma once
// The synthesiser every front end plays the speaker's tones with, in either voice. Tones are given
// in samples, so each starts and ends on the exact sample asked for; a tone that begins where
// the one before it ended continues its wave without a gap (the phase runs on, only its speed
// changes); edges are softened by a short ramp, so there are no clicks.
//
// The wave is the sum of the odd harmonics that lie below half the sample rate, each at its
// exact weight, so nothing is folded back into the band: a steady tone holds only its own
// harmonics. A tone whose fundamental is itself at or above half the sample rate has no
// component that can be played and sounds as silence. The square voice weighs harmonic k by
// 1/k, the soft one (a triangle) by 1/k² with alternating signs; the triangle stands higher,
// so that its fundamental is as strong as the square's. A voice chosen while a wave sounds
// takes over at the next tone that starts from silence: a wave never changes its shape midway.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/voice.h"

struct SynthTone {
    int64_t start_sample = 0;
    int64_t end_sample = 0;  // first sample after the tone
    double frequency_hz = 0;
};

struct Synth {
    int sampleRate_hz = 48000;
    double level = 0.2;                   // of full scale, the square's own height
    int rampSamples = 48;                 // 1 ms at 48 kHz
    std::deque<SynthTone> tones;          // in order of start
    int64_t position = 0;                 // the next sample render produces
    double phase = 0;                     // 0..1; the square is high over the first half
    double envelope = 0;                  // 0..1
    double lastFrequency_hz = 440;        // the wave that fades out after a tone ends
    Voice voice = Voice::Square;          // the voice of the tones that start from silence from now on
    Voice soundingVoice = Voice::Square;  // the voice of the wave that sounds or fades
};

// The most odd harmonics a wave is built of (at 48 kHz all of them down to 30 Hz); a lower
// tone simply stops short of the top of the band.
constexpr int kSynthMaxHarmonics = 400;

// How many odd harmonics of frequency_hz lie strictly below half of sampleRate_hz (at most
// kSynthMaxHarmonics; none for a frequency that is not positive).
int squareHarmonicCount(double frequency_hz, int sampleRate_hz);

// The band-limited square of height 1 at phase (0..1) built of its first harmonicCount odd
// harmonics: 4/pi * sum of sin(2 pi k phase) / k over k = 1, 3, 5, ...
double bandLimitedSquare(double phase, int harmonicCount);

// The band-limited triangle of height 1 at phase (0..1), rising through 0 at phase 0 as the
// square's fundamental does, built of its first harmonicCount odd harmonics:
// 8/pi² * sum of (-1)^((k-1)/2) sin(2 pi k phase) / k² over k = 1, 3, 5, ...
double bandLimitedTriangle(double phase, int harmonicCount);

// The height of a voice's wave against the square's: 1 for the square, pi/2 for the triangle
// (whose fundamental, 8/pi² of its height, then equals the square's, 4/pi of its own).
double voiceHeight(Voice voice);

// Schedules a tone; a tone that starts before the end of one already scheduled cuts it there.
void synthStartTone(Synth& synth, int64_t start_sample, int64_t length_samples, double frequency_hz);
// Ends whatever sounds at at_sample (and drops tones scheduled after it).
void synthSilence(Synth& synth, int64_t at_sample);
// Renders the next count samples (16-bit mono) from synth.position on.
void synthRender(Synth& synth, int16_t* out, size_t count);
// True when nothing sounds, fades or is scheduled: what render produces from now on is silence.
bool synthQuiet(const Synth& synth);
