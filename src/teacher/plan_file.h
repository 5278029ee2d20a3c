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

// Reads a file's bytes loosely. A first item other than "KVX" (blanks and tabs around it
// aside) gives the default plan; else up to 36 whole numbers in row order, separated by
// blanks, tabs, commas or line ends, are read, up to the first item that is not a 16-bit
// whole number (leading zeros allowed); an empty item ended by a comma reads as 0. What was
// not read keeps its default. Every value is then brought into the editor's ranges.
TestPlan parseTestFile(const std::vector<uint8_t>& bytes);

struct TestFileReading {
    TestPlan plan;
    // The file was read whole: its header, 36 numbers, and after them only blanks, line ends
    // or an end-of-file mark (26). Otherwise part of it is lost when the plan is written back.
    bool whole = false;
};

// parseTestFile, telling also whether the bytes were read whole.
TestFileReading readTestFileBytes(const std::vector<uint8_t>& bytes);

// Brings every value into the editor's ranges; an exercise outside 0..7 empties its row.
TestPlan clampToEditorRanges(TestPlan plan);

// The plan of the named file of the current directory; the default plan when it cannot be read.
TestPlan readTestFile(const Context& ctx, std::string_view name);

// Writes the plan through a temporary file renamed over the old one (see replaceFile). False
// when the file could not be written; the old file is then untouched.
bool writeTestFile(const Context& ctx, std::string_view name, const TestPlan& plan);

// The name under which the old bytes of a replaced test file are kept: "T1.MAS" gives "T1.BAK".
std::string backupFileName(std::string_view name);

struct TestFileSave {
    bool written = false;     // the plan is in its file
    bool backupKept = false;  // the old bytes were kept under backupFileName(name)
};

// SAVE's write. When mayKeepBackup is set and the named file is there but does not read
// whole, its bytes are first kept as backupFileName(name) in the current directory (a new
// backup takes the file's permission bits); when they cannot be kept the file is not
// replaced. Nothing is written when the file could not be replaced anyway (it or the folder
// that its replacement is made in refuses).
TestFileSave saveTestFile(const Context& ctx, std::string_view name, const TestPlan& plan, bool mayKeepBackup);
