#pragma once
// The teacher's test plan and its ".MAS" file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context.h"

constexpr int kTestRows = 9;
constexpr const char* kTestFileHeader = "KVX";

// The ranges the test editor can make; a file read brings every value into them.
constexpr int kLastExercise = 7;  // 0 = empty row, 1..7 = the exercise families A..G
constexpr int kMinLevel = 1, kMaxLevel = 10;
constexpr int kMinQuestionCount = -9, kMaxQuestionCount = 99;
constexpr int kMinCoefficient = 1, kMaxCoefficient = 3;

struct TestRow {
    int16_t exercise = 0;       // 0 empty, 1..7
    int16_t level = 1;          // 1..10, shown as 0..9
    int16_t questionCount = 1;  // the questions the exercise asks under the runner
    int16_t coefficient = 3;    // points per right answer
};

bool operator==(const TestRow& a, const TestRow& b);

struct TestPlan {
    std::array<TestRow, kTestRows> rows{};  // rows 1..9 at indices 0..8
};

bool operator==(const TestPlan& a, const TestPlan& b);

// A number in decimal after its sign position: a blank for zero and positive values, "-" for
// negative ones (" 5", "-3", " 12").
std::string signedDecimal(int value);

// The test file's name made from a typed or given name: control characters dropped, cut
// before its first ".", backslash or "/", then ".MAS" appended; "" when nothing stands before
// the cut. The name can never lead out of the current directory nor be a hidden ".MAS".
std::string masFileName(std::string_view name);

// The file's exact bytes: "KVX" and nine lines of four numbers in 14-character fields, CR LF.
std::vector<uint8_t> testFileBytes(const TestPlan& plan);

// Reads a file's bytes loosely. A first item other than "KVX" gives the default plan; else
// up to 36 whole numbers in row order, separated by blanks, commas or line ends, are read,
// up to the first item that is not a 16-bit whole number; what was not read keeps its
// default. Every value is then brought into the editor's ranges.
TestPlan parseTestFile(const std::vector<uint8_t>& bytes);

// Brings every value into the editor's ranges; an exercise outside 0..7 empties its row.
TestPlan clampToEditorRanges(TestPlan plan);

// The plan of the named file of the current directory; the default plan when it cannot be read.
TestPlan readTestFile(const Context& ctx, std::string_view name);

// Writes the plan through a temporary file renamed over the old one. False when the file
// could not be written; the old file is then untouched.
bool writeTestFile(const Context& ctx, std::string_view name, const TestPlan& plan);
