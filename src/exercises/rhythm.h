#pragma once
// Rhythm recognition: a rhythm is beeped on one pitch and the pupil picks it from the written
// rhythms of the level, one per answer box.

#include <array>
#include <string>
#include <string_view>

#include "exercises/exercise_frame.h"

constexpr int kMaxRhythms = 30;

// Rhythms 1..n of a level; each is a text of note-value letters:
// N quarter note, C two eighths, T eighth triplet, S quarter rest, B half note, P half rest.
struct RhythmTable {
    int n = 0;
    std::array<std::string, kMaxRhythms + 1> rhythms;  // element 0 unused
};

// The level's rhythms; a level outside 1..10 is taken as the nearest one.
RhythmTable buildRhythmTable(int level);
// Boxes 1..n (element 0 unused) in one, two or three columns.
std::array<AnswerBox, kMaxRhythms + 1> rhythmBoxes(int n);
// The glyph size of the layout for n rhythms: 6, 5 or 4.
int rhythmGlyphSize(int n);
ExerciseLayout rhythmLayout();
// The box's outline and its rhythm written in glyphs of size s.
void drawRhythmBox(Context& ctx, const AnswerBox& box, std::string_view rhythm, int s);
// Beeps the rhythm at 440 Hz: an attack of 1 tick per note (the half note sounds 10 ticks),
// the attacks at the times the note values give, the beat being 0.5 s.
void playRhythm(Context& ctx, std::string_view rhythm);
