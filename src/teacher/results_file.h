#pragma once
// The results a teacher keeps: every pass of a test appends one record to the results file
// <NAME>.CSV beside the plan <NAME>.MAS. The file is CSV as spreadsheets read it: fields
// separated by commas and quoted where needed, lines ended by CR LF, UTF-8, and a header line
// first. Many machines may append to one file of a shared folder at the same time.

#include <string>
#include <string_view>
#include <vector>

#include "platform/context.h"
#include "platform/wall_clock.h"
#include "teacher/plan_file.h"
#include "teacher/plan_runner.h"

// The date, the pupil, the plan, four columns for each of the nine rows, the two totals and
// the grade.
constexpr int kResultsColumns = 3 + 4 * kTestRows + 3;
// How long a pass waits for the lock of a results file that other machines are writing.
constexpr double kResultsLockWait_s = 5.0;

struct PassRecord {
    LocalTime when;
    std::string pupil;     // UTF-8
    std::string planName;  // the plan's file name: "TEST1.MAS"
    TestPlan plan;
    std::vector<TestResult> results;  // one for each row that ran, in row order
};

// The results file of a plan: "TEST1.MAS" gives "TEST1.CSV"; "" for a name without ".MAS".
std::string resultsFileName(std::string_view planName);

// A text as one CSV field: valid UTF-8 (a malformed byte becomes U+FFFD) without control
// characters; quoted when it holds a comma, a semicolon, a tab, a line break or a quote
// (doubled), or begins or ends with a blank. Each = + - or @ that begins the text or follows
// a comma, a semicolon, a tab, a blank, a bar or a quote gets an apostrophe before it, so
// that a spreadsheet shows it and never works it out as a formula, whichever of these it
// takes for the separator.
std::string csvText(std::string_view utf8);

// The header line in the language, with its CR LF.
std::string resultsHeader(Language language);

// The record of a pass with its CR LF: the date and time (ISO 8601 with the UTC offset), the
// pupil, the plan's name; for each row 1..9 its exercise letter, its level as shown (0..9),
// its points and its possible points, all four empty for a row that did not run; the total
// points, the total possible points, and the grade (empty where the final screen shows "--").
std::string resultsRecord(const PassRecord& pass);

// The pass as its front end is handed it: its date, and every row of the plan with the points
// won of the points possible (0 of 0 for a row that did not run).
FinishedPass finishedPass(const PassRecord& pass);

// Records the pass of a final screen: hands it to the front end (ctx.options.passFinished)
// and appends it to the results file when the test has a file name, both with one date (from
// ctx.options.localTime) and the pupil of ctx.options.pupilName. The results file is the one
// of ctx.state.testFileName in the current directory, found without regard to case; a new file
// gets the header in the program's language. A failure to append is told on stderr with the
// file and the reason, and counted in ctx.platform.resultsNotRecorded; while another machine
// holds the file's lock the screen is kept shown, for up to kResultsLockWait_s. True
// when the pass is somewhere: the front end sent or kept it, or, for a front end that sends no
// passes on, the results file holds it (or the test has no file name to hold it).
bool recordPass(Context& ctx, const TestPlan& plan, const std::vector<TestResult>& results);
