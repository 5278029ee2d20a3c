#pragma once
// The seven exercise families. Each takes the level 1..10, owns the screen until the pupil
// leaves (or, under the test runner, until testQuestionCount questions are judged) and
// leaves its count of right answers in correctCount.

#include <array>

#include "platform/context.h"

void rhythmExercise(Context& ctx, int level);
void pitchContourExercise(Context& ctx, int level);
void barLinesExercise(Context& ctx, int level);
void wrongNoteExercise(Context& ctx, int level);
void noteRecognitionExercise(Context& ctx, int level);
void keySignatureExercise(Context& ctx, int level);
void intervalsExercise(Context& ctx, int level);

constexpr int kExerciseFamilies = 7;
using ExerciseOperation = void (*)(Context&, int level);
// The exercise of each family 1..7, in the menu's order (entry 0 unused).
using ExerciseTable = std::array<ExerciseOperation, kExerciseFamilies + 1>;

inline constexpr ExerciseTable kExercises = {
    nullptr,           rhythmExercise,          pitchContourExercise, barLinesExercise,
    wrongNoteExercise, noteRecognitionExercise, keySignatureExercise, intervalsExercise,
};
