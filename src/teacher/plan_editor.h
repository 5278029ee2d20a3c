#pragma once
// The teacher's test editor: shows the plan of testFileName as a grid of nine rows, lets the
// teacher pick each row's exercise, level and coefficient, type its number of questions,
// rename the file, save the plan, quit, or start the test for a pupil.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/context.h"
#include "teacher/plan_runner.h"

void testEditor(Context& ctx);
// The same with the exercises that START runs (tests put their own here).
void testEditor(Context& ctx, const ExerciseTable& exercises);

// The plan row (1..9) that a click at y in the grid belongs to.
int editorRowAt(int y);

// The number of questions that a typed count field gives: the whole part, rounded down, of
// the number the text begins with (0 when it begins with none), held to -9..99.
int16_t countFromText(std::string_view text);

// The file name that a typed name field gives (code page 437 in, UTF-8 out): blanks and
// control characters removed, cut before its first ".", backslash or "/", ".MAS" appended.
// "" when nothing stands before the cut (a blank field, ".hid", "/etc").
std::string testFileNameFromField(std::string_view text);
