#pragma once
// Pitch contour recognition: a short melody is played and the pupil picks the box whose
// contour (one dot per note, higher for a higher note) matches it.

#include <array>
#include <string>
#include <string_view>

#include "exercises/exercise_frame.h"

constexpr int kContourBoxCount = 8;  // room in the box and melody tables

struct ContourLevel {
    std::string_view alphabet;  // the digits melodies use, lowest first
    int notes = 3;              // notes per melody
    int boxes = 6;              // answer boxes per question
    double scale = 1.0;         // scale factor of the box heights and of the contour
};

// The level's alphabet, length, boxes and scale; a level outside 1..10 is taken as the
// nearest one.
ContourLevel contourLevel(int level);
ExerciseLayout pitchContourLayout();
// Boxes 0..7 for the scale factor; only the first `boxes` of a level are used.
std::array<AnswerBox, kContourBoxCount> contourBoxes(double scale);
// A melody of the level's length over its alphabet.
std::string makeMelody(Context& ctx, const ContourLevel& level);
// The white box with its outline and the melody's contour.
void drawContourBox(Context& ctx, const AnswerBox& box, std::string_view melody, const ContourLevel& level);
// One 1-tick tone per note, the notes one second apart.
void playMelody(Context& ctx, std::string_view melody);
