#pragma once
// Runs a teacher's test for a pupil: each non-empty row of the plan as one exercise, with an
// announcement and the results so far before each, then the final screen with the grade.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "platform/context.h"
#include "teacher/plan_file.h"

// A plan's exercise codes 1..7 are the families of the exercise table.
static_assert(kLastExercise == kExerciseFamilies);

struct TestResult {
    std::string label;      // code page 437
    int16_t points = 0;     // coefficient x right answers
    int16_t maxPoints = 0;  // coefficient x questions
};

// Whether the runner runs the row: its exercise is one of 1..7.
bool rowRuns(const TestRow& row);

struct TestTotals {
    int16_t points = 0, maxPoints = 0;  // held to the 16-bit range
};
TestTotals resultTotals(const std::vector<TestResult>& results);

// The label of a row's result: the exercise's padded name, " niveau " (" level ") and the
// level as shown (0..9) after its sign position.
std::string resultLabel(const Context& ctx, const TestRow& row);

// The grade out of 20 of points of maxPoints: floor(points x f + 0.5) with f = 20 / maxPoints
// in single precision, held to 0..20. None when maxPoints is 0 or less.
std::optional<int> testGrade(int points, int maxPoints);

struct ScreenPoint {
    int x = 0, y = 0;
};
// Where the final screen places image 17 for a grade.
ScreenPoint gradeImagePlace(int grade);

// Runs the test until the pupil leaves the final screen with QUIT; any other click there runs
// the whole test again. Rows whose exercise is not 1..7 are skipped. Each final screen records
// its pass (see recordPass: the front end, and the results file when the test has a file name)
// and says in its results panel when the pass is nowhere.
void runTest(Context& ctx, const TestPlan& plan, const ExerciseTable& exercises = kExercises);
