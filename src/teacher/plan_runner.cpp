/*
 * Plays the rows of a plan that name an exercise, one after another, then shows the final screen,
 * and begins again until that screen is left by its quit button. The number of questions reaches
 * an exercise through ctx.state.testQuestionCount and its right answers come back in
 * ctx.state.correctCount, so both must be set before the call and read before the next row. Each
 * score joins a results list that starts empty on each pass and feeds the announcements, the
 * totals, the grade and the recording.
 */
#include "teacher/plan_runner.h"

#include <algorithm>
#include <cmath>

#include "exercises/exercise_frame.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "platform/input.h"
#include "teacher/results_file.h"

namespace {

constexpr int kAnnounceTopImage = 15, kAnnounceBottomImage = 4;
constexpr int kFinalImage = 16, kGradeImage = 17;
constexpr int kImageStart = 1;
constexpr const char* kUnderline = "____________________";
// The final screen's QUIT button.
constexpr ExerciseLayout kFinalQuit{.top = 318, .quitLeft = 10, .quitLabelRow = 24, .quitLabelColumn = 5};

// Callers add or multiply in a wider type and narrow here, so a score beyond 16 bits stops at the
// limit instead of wrapping: 40000 becomes 32767.
int16_t saturated(long long v) {
    return static_cast<int16_t>(std::clamp<long long>(v, INT16_MIN, INT16_MAX));
}

void printScoreLine(Context& ctx, int row, int16_t points, int16_t maxPoints) {
    printAt(ctx, row, 35, signedDecimal(points));
    printAt(ctx, row, 40, "/");
    printAt(ctx, row, 43, signedDecimal(maxPoints));
}

// The result lines from text row firstRow, the underline and the totals under them.
TestTotals showResults(Context& ctx, const std::vector<TestResult>& results, int firstRow) {
    int row = firstRow;
    for (const TestResult& r : results) {
        printAt(ctx, row, 2, r.label);
        printScoreLine(ctx, row, r.points, r.maxPoints);
        ++row;
    }
    const TestTotals totals = resultTotals(results);
    printAt(ctx, row, 30, kUnderline);
    // row is now one past the last result: from firstRow 1, nine results put the underline on row
    // 10 and the totals on row 12.
    printScoreLine(ctx, row + 2, totals.points, totals.maxPoints);
    return totals;
}

// Shows the pointer and waits for a fresh click: a button still held from the screen before
// (the answer that ended an exercise, the click that started the test) is let go first.
void waitForFreshClick(Context& ctx) {
    showPointer(ctx);
    waitForRelease(ctx);
    do pollInput(ctx);
    while (!leftButtonAlone(ctx));
    hidePointer(ctx);
}

void announce(Context& ctx, const std::vector<TestResult>& results, const std::string& label) {
    const int16_t count = ctx.state.testQuestionCount;
    clearScreen(ctx);
    putImageIfPresent(ctx, kAnnounceTopImage, 440, 0);
    putImageIfPresent(ctx, kAnnounceBottomImage, 0, 224);
    printAt(ctx, 2, 2, label + "   ");
    printAt(ctx, 3, 2, signedDecimal(count) + " " + std::string(texts(ctx).questionNoun(count)));
    if (!results.empty()) {
        drawRectangle(ctx, 4, 50, 400, 165, 15);
        setTextColour(ctx, 13);
        showResults(ctx, results, 5);
        setTextColour(ctx, kStandingTextColour);
    }
    waitForFreshClick(ctx);
    waitForRelease(ctx);  // the exercise starts on a free button
}

std::string gradeText(const std::optional<int>& grade) {
    if (!grade) return "--";
    const std::string text = signedDecimal(*grade);
    // Keeps two columns for the 0..20 that testGrade gives: 7 shows as " 7", 15 as "15".
    return text.substr(text.size() - 2);
}

// The line of the final screen's results panel that tells that the pass was not recorded:
// under the totals, or left of them when nine results bring the totals to the panel's last
// text row.
void showNotRecorded(Context& ctx, const std::vector<TestResult>& results) {
    constexpr int kLastPanelRow = 12;  // the black panel ends at y = 177
    // showResults, started at row 1, left the totals on row size + 3. Three results give totals on
    // 6 and this line on 7; nine would give 13, which is cut to 12.
    const int row = std::min(static_cast<int>(results.size()) + 4, kLastPanelRow);
    setTextColour(ctx, 12);
    printAt(ctx, row, 2, texts(ctx).notRecorded.text);
    setTextColour(ctx, kStandingTextColour);
}

// The final screen; true when the pupil leaves it with QUIT.
bool finalScreen(Context& ctx, const TestPlan& plan, const std::vector<TestResult>& results) {
    clearScreen(ctx);
    floodFill(ctx, 0, 0, 11, 11);
    drawLine(ctx, 0, 300, 639, 300, 0);
    drawLine(ctx, 0, 301, 639, 301, 12);
    floodFill(ctx, 0, 302, 12, 12);
    fillShape(ctx, 0, 0, 0, "R407D177L407U177");
    putImageIfPresent(ctx, kFinalImage, 275, 217);
    loadImage(ctx, kGradeImage, kImageStart);
    setTextColour(ctx, kStandingTextColour);
    const TestTotals totals = showResults(ctx, results, 1);
    const std::optional<int> grade = testGrade(totals.points, totals.maxPoints);
    fillShape(ctx, 430, 10, 14, "R170D50L170U50");
    for (int row = 2; row <= 4; ++row) printAt(ctx, row, 61, "         ");
    printAt(ctx, 3, 62, gradeText(grade) + " / 20");
    if (grade && ctx.state.presentFlags[kGradeImage]) {
        const ScreenPoint place = gradeImagePlace(*grade);
        putImage(ctx, place.x, place.y, kImageStart, PutMode::Copy);
    }
    drawQuitButton(ctx, kFinalQuit.quitLeft, kFinalQuit.top, kFinalQuit.quitLabelRow, kFinalQuit.quitLabelColumn);
    // Recorded before the click is awaited, so the pass is kept whichever way the pupil leaves,
    // and a failure can still be told on this screen.
    if (!recordPass(ctx, plan, results)) showNotRecorded(ctx, results);
    wrongAnswerSound(ctx);
    waitForFreshClick(ctx);
    return inQuitButton(ctx, kFinalQuit);
}

}  // namespace

// The results file pairs results with rows by this same test, so runTest must skip exactly the
// rows it refuses, or scores would land on the wrong rows.
bool rowRuns(const TestRow& row) {
    return row.exercise >= 1 && row.exercise <= kLastExercise;
}

TestTotals resultTotals(const std::vector<TestResult>& results) {
    TestTotals totals;
    for (const TestResult& r : results) {
        // Held after each addition, not once at the end: 32767 + 10 stays 32767, and a following
        // -10 then gives 32757.
        totals.points = saturated(totals.points + r.points);
        totals.maxPoints = saturated(totals.maxPoints + r.maxPoints);
    }
    return totals;
}

std::string resultLabel(const Context& ctx, const TestRow& row) {
    const int e = std::clamp<int>(row.exercise, 1, kLastExercise);
    return ctx.state.exerciseNames[e] + std::string(texts(ctx).levelWord.text) + signedDecimal(row.level - 1);
}

std::optional<int> testGrade(int points, int maxPoints) {
    // Question counts may be negative and a plan may have no row that runs, so the possible total
    // can be 0 or less.
    if (maxPoints <= 0) return std::nullopt;
    // The factor is rounded to single precision before the double product; another precision could
    // move a grade lying near a half. 13 of 16 gives 13 x 1.25 + 0.5 = 16.75, so 16.
    const float f = 20.0f / static_cast<float>(maxPoints);
    const double grade = std::floor(static_cast<double>(points) * static_cast<double>(f) + 0.5);
    return static_cast<int>(std::clamp(grade, 0.0, 20.0));
}

ScreenPoint gradeImagePlace(int grade) {
    if (grade >= 17) return {408, 131};
    if (grade >= 13) return {298, 178};
    if (grade >= 10) return {526, 178};
    // Below 10 the image moves 20 pixels right for each point: grade 7 stands at x = 140.
    return {20 * grade, 209};
}

void runTest(Context& ctx, const TestPlan& plan, const ExerciseTable& exercises) {
    ProgramState& s = ctx.state;
    for (;;) {
        std::vector<TestResult> results;
        for (const TestRow& row : plan.rows) {
            if (!rowRuns(row)) continue;
            s.testQuestionCount = row.questionCount;
            const std::string label = resultLabel(ctx, row);
            announce(ctx, results, label);
            // Reset right before the exercise, so a row whose table entry is empty scores 0 out of
            // its possible points.
            s.correctCount = 0;
            if (exercises[row.exercise]) exercises[row.exercise](ctx, row.level);
            results.push_back({label, saturated(static_cast<long long>(row.coefficient) * s.correctCount),
                               saturated(static_cast<long long>(row.coefficient) * s.testQuestionCount)});
        }
        if (finalScreen(ctx, plan, results)) return;
    }
}
