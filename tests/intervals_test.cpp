/*
 * Checks the interval-naming exercise from two sides: the questions it draws, and what a scripted
 * run leaves on the screen, in the score and among the tones played. Because questions depend on
 * the seed, a test can seed a second scene alike, draw the first question there and learn the
 * right answer before it writes the clicks for the real run. A run is over once its object is
 * built, so tests read its named shots, tones and page straight away. Geometry helpers turn a list
 * entry into a click point and a highlight rectangle, which page comparisons then test pixel by
 * pixel. The tables of semitones and staff steps are held here separately, so the questions are
 * judged against figures of the tests' own.
 */
#include <gtest/gtest.h>

#include "exercise_test_support.h"
#include "screen_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "exercises/exercises.h"
#include "exercises/intervals.h"
#include "headless/text_readback.h"
#include "platform/chance.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/staff.h"
#include "random_input.h"
#include "scene.h"
#include "screen_places.h"
#include "test_support.h"

namespace {

// Tone lengths below are multiples of this: a right answer's tone lasts 2 ticks, about 0.110 s,
// and a wrong answer's 17 tones last half a tick each, 17 * 0.0275 = 0.47 s in all. The waits in
// the scripts are chosen around that 0.47 s.
constexpr double kTick = 1 / 18.2;

// Semitones of each list entry, and the staff steps it spans (its number minus one).
constexpr std::array<int, 26> kEntrySemitones = {-1, 0, 1, 2, 3, 2,  3, 4,  5,  4,  5,  6,  6,
                                                 7,  8, 7, 8, 9, 10, 9, 10, 11, 12, 11, 12, 13};
// Semitones alone don't identify an entry: 4 and 6 both span 3 semitones, but 4 covers one staff
// step and 6 covers two. Index 0 is a filler, since entries count from 1.
constexpr std::array<int, 26> kEntrySteps = {-1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4,
                                             4,  4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7};
// Indexed by staff step, 0 to 8. A question's upper step is its lower step plus the kind index
// plus one, so the lower step must stay at or below 7 - kind to remain inside the table.
constexpr std::array<int, 9> kNatural = {0, 2, 4, 5, 7, 9, 11, 12, 14};  // C4 .. D5

struct IntervalsRun : ExerciseScene {
    IntervalsRun(const std::string& script, int level, double seed, bool english = false, int testCount = 0)
        : ExerciseScene(script, intervalsExercise, level, seed, english, testCount) {}
};

// Tells what a run with this seed and level will ask first. It holds only while the exercise draws
// nothing else from the random source before its first question; an earlier draw there would make
// the tests click the wrong entries.
IntervalQuestion firstQuestion(double seed, int level) {
    Scene twin;
    seedRandom(*twin.ctx, seed);
    return intervalQuestion(*twin.ctx, level);
}

// The first seed from 1 on whose first question at the level is the entry.
double seedAsking(int entry, int level) {
    // Takes the lowest matching seed, so the choice is the same on every run until the way
    // questions are drawn changes.
    for (int seed = 1; seed < 5000; ++seed)
        if (firstQuestion(seed, level).answerEntry == entry) return seed;
    // ADD_FAILURE records the failure without leaving the function, so the caller still gets seed
    // 0 and goes on; the message here explains the failures that follow.
    ADD_FAILURE() << "no seed asks entry " << entry;
    return 0;
}

// Nine entries to a column: 1 to 9 give 0, 10 to 18 give 1, 19 to 25 give 2. Entry 13 stands in
// column 1, row 4.
int listColumn(int entry) {
    return (entry - 1) / 9;
}
int listRow(int entry) {  // 1..9; the label stands on text row 1 + this
    return entry - 9 * listColumn(entry);
}
// A point in the first letter cell of an entry's label.
std::string pointAt(int entry) {
    // Cells are 8 pixels wide and 14 tall, and the labels start 2 cells in. Entry 13 gives x = 8 *
    // (2 + 18) + 3 = 163 and y = 14 * 4 + 6 = 62, well inside the cell rather than on its edge.
    return std::to_string(8 * (2 + 18 * listColumn(entry)) + 3) + " " + std::to_string(14 * listRow(entry) + 6);
}

// All four edges are inclusive: the loops that use it run up to and including right and bottom.
struct Rect {
    int left, top, right, bottom;
};
// The highlight of an entry: its label's 18 cells and one pixel more, one text row and one
// pixel tall, stopping short of the white rule to the right of its column.
Rect entryRect(int entry) {
    constexpr int kRight[3] = {153, 296, 448};  // the rules stand at x = 154, 297 and 451
    const int c = listColumn(entry), r = listRow(entry);
    // Entry 13 gives {160, 56, 296, 70}. The bottom line, 70, is also the top line of the row
    // below, so the highlights of neighbouring entries in a column share one line of pixels.
    return {144 * c + 16, 14 * r, kRight[c], 14 * r + 14};
}

// True when after is before with exactly the rectangle inverted (colour c -> 15 - c).
bool onlyInverted(const Page& before, const Page& after, Rect r) {
    // Goes over the whole page, not just the list, so a stray change in the staff or the score
    // fails too.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const int i = y * kScreenWidth + x;
            const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
            if (after[i] != (inside ? 15 - before[i] : before[i])) return false;
        }
    return true;
}

// Compares only the corner that holds the list: the lowest highlight ends at y = 140 and the
// rightmost at x = 448. The staff, from y = 180 down, and the score are left out because they
// change from one question to the next.
bool sameList(const Page& a, const Page& b) {
    for (int y = 0; y <= 150; ++y)
        for (int x = 0; x <= 460; ++x)
            if (a[y * kScreenWidth + x] != b[y * kScreenWidth + x]) return false;
    return true;
}

struct LabelCase {
    int entry;
    const char* french;
    const char* english;
};

class IntervalLabel : public testing::TestWithParam<LabelCase> {};

// Checks the label twice, as the function returns it and as the screen shows it, so a right text
// printed in the wrong cell still fails.
TEST_P(IntervalLabel, PrintedAtItsCellInEachLanguage) {
    const auto p = GetParam();
    EXPECT_EQ(intervalLabel(p.entry, Language::French), p.french);
    EXPECT_EQ(intervalLabel(p.entry, Language::English), p.english);
    for (bool english : {false, true}) {
        IntervalsRun run("wait 0.5\nend\n", 1, 1, english);
        const std::string label = english ? p.english : p.french;
        // Counts characters, not bytes: "Seconde diminuée" takes 16 cells but 17 bytes in UTF-8.
        const int n = static_cast<int>(decodeUtf8(label).size());
        const Page& page = run.ctx->platform.pages[0];
        EXPECT_EQ(cells(page, 1 + listRow(p.entry), 3 + 18 * listColumn(p.entry), n), label);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, IntervalLabel,
                         testing::Values(LabelCase{1, "Seconde diminuée", "Diminished Second"},
                                         LabelCase{2, "Seconde mineure", "Minor Second"},
                                         LabelCase{3, "Seconde majeure", "Major Second"},
                                         LabelCase{9, "Quarte diminuée", "Diminished Fourth"},
                                         LabelCase{10, "Quarte juste", "Perfect Fourth"},
                                         LabelCase{13, "Quinte juste", "Perfect Fifth"},
                                         LabelCase{18, "Sixte augmentée", "Augmented Sixth"},
                                         LabelCase{19, "Septième diminuée", "Diminished Seventh"},
                                         LabelCase{25, "Octave augmentée", "Augmented Octave"}));

TEST(IntervalList, EntriesByKindAndQuality) {
    // The kinds begin at entries 1, 5, 9, 12, 15, 19 and 23, and the quality is added to that:
    // kind 3 begins at 12, and quality 1 makes 13.
    EXPECT_EQ(intervalAnswerEntry(3, 1), 13);  // the perfect fifth
    EXPECT_EQ(intervalAnswerEntry(6, 2), 25);  // the augmented octave
    EXPECT_EQ(intervalAnswerEntry(0, 0), 1);
    EXPECT_EQ(intervalAnswerEntry(5, 3), 22);
    EXPECT_EQ(intervalAnswerEntry(2, 3), 0);  // a fourth has three qualities
    EXPECT_EQ(intervalAnswerEntry(7, 0), 0);
    // Entries on either side of 1 to 25 have an empty label.
    EXPECT_EQ(intervalLabel(0, Language::French), "");
    EXPECT_EQ(intervalLabel(26, Language::English), "");
    // Up to level 7 each level adds one whole kind, so the counts are the last entries of the
    // kinds; from there on the full list of 25 is enabled.
    const int enabled[] = {4, 8, 11, 14, 18, 22, 25, 25, 25, 25};
    for (int level = 1; level <= 10; ++level) EXPECT_EQ(enabledEntries(level), enabled[level - 1]) << level;
}

// The lower note's accidental runs from lowestAccidental, zero or negative, to the same number of
// sharps: -1 stands for flat, natural and sharp.
struct LevelRange {
    int level, kinds, lowestAccidental;
};

class IntervalQuestions : public testing::TestWithParam<LevelRange> {};

// Two scenes with one seed draw side by side: one through intervalQuestion, the other by hand.
// They stay in step only if the same draws are made in the same order with the same limits, so a
// change to the drawing order in the exercise must be repeated here.
TEST_P(IntervalQuestions, ShowTheJudgedIntervalWithDrawableAccidentals) {
    const auto p = GetParam();
    std::array<int, 7> kindsSeen{};
    std::array<int, 5> lowerSeen{};
    int redrawn = 0, questions = 0, questionsRedrawn = 0;
    for (int seed = 1; seed <= 300; ++seed) {
        Scene scene, twin;
        seedRandom(*scene.ctx, seed);
        seedRandom(*twin.ctx, seed);
        for (int k = 0; k < 20; ++k) {
            const IntervalQuestion q = intervalQuestion(*scene.ctx, p.level);
            const int redrawnBefore = redrawn;
            // The same questions from the level's draws made by hand, skipping those that
            // do not fit: kind, quality, lower step, lower accidental, in that order.
            for (;;) {
                // The hand-made draws come from the twin's own random state; using the first
                // scene's would disturb the questions under test.
                Context& t = *twin.ctx;
                const int kind = randomBelow(t, p.kinds);
                // Kinds 2, 3 and 6 (fourth, fifth and octave) have three qualities, the others
                // four.
                const int quality = randomBelow(t, kind == 2 || kind == 3 || kind == 6 ? 3 : 4);
                // Leaves 0 to 7 - kind, so the upper note is never above step 8.
                const int lowerStep = randomBelow(t, 8 - kind);
                // With no accidentals allowed no draw is made at all; drawing and ignoring a
                // number could put the twin out of step. For -1 the value is 1 minus a draw below
                // 3, which gives 1, 0 or -1.
                const int lower = p.lowestAccidental == 0
                                      ? 0
                                      : -p.lowestAccidental - randomBelow(t, 1 - 2 * p.lowestAccidental);
                const int entry = intervalAnswerEntry(kind, quality);
                // The accidental the upper note needs to make the interval exact. An augmented
                // second (3 semitones) from E, step 2, needs 4 + 0 + 3 - 5 = 2, a double sharp,
                // which fits; from E sharp it needs 3, and the question is drawn again.
                const int upper = kNatural[lowerStep] + lower + kEntrySemitones[entry] -
                                  kNatural[lowerStep + kind + 1];
                if (upper >= -2 && upper <= 2) {
                    // Fatal checks, because after one mismatch the two random states no longer
                    // match and the later comparisons would mean nothing.
                    ASSERT_EQ(q.kindIndex, kind);
                    ASSERT_EQ(q.qualityIndex, quality);
                    ASSERT_EQ(q.lowerStep, lowerStep);
                    ASSERT_EQ(q.lowerAccidental, lower);
                    break;
                }
                // A question that does not fit is dropped whole: the next round draws all four
                // values again, not just the accidental.
                ++redrawn;
            }
            ASSERT_GE(q.lowerAccidental, p.lowestAccidental);
            ASSERT_LE(q.lowerAccidental, -p.lowestAccidental);
            // The upper note may carry two sharps or flats at every level, even where the lower
            // one is kept natural.
            ASSERT_GE(q.upperAccidental, -2);
            ASSERT_LE(q.upperAccidental, 2);
            ASSERT_GE(q.lowerStep, 0);
            ASSERT_LE(q.upperStep, 8);
            ASSERT_LT(q.kindIndex, p.kinds);
            ASSERT_GE(q.answerEntry, 1);
            ASSERT_LE(q.answerEntry, enabledEntries(p.level));
            // What the staff shows is what is judged.
            const int shownSemitones = kNatural[q.upperStep] + q.upperAccidental - kNatural[q.lowerStep] -
                                       q.lowerAccidental;
            // Works back from the two notes to the distance between them, without the kind or
            // quality, so an entry that disagrees with the staff is caught even if the draws
            // agree.
            ASSERT_EQ(shownSemitones, kEntrySemitones[q.answerEntry]);
            ASSERT_EQ(q.upperStep - q.lowerStep, kEntrySteps[q.answerEntry]);
            ++questions;
            // Adds one at most per question, however many rounds it took, while redrawn counts the
            // rounds.
            questionsRedrawn += redrawn > redrawnBefore;
            ++kindsSeen[q.kindIndex];
            ++lowerSeen[q.lowerAccidental + 2];
        }
    }
    // Guards against a range check that passes because some kind or accidental never comes up; 300
    // seeds of 20 questions give 6000 chances.
    for (int k = 0; k < p.kinds; ++k) EXPECT_GT(kindsSeen[k], 0) << k;
    for (int a = p.lowestAccidental; a <= -p.lowestAccidental; ++a) EXPECT_GT(lowerSeen[a + 2], 0) << a;
    // How often the upper note would need more than two sharps or flats.
    std::printf("level %d: %d of %d questions drawn again (%.2f%%), %d extra rounds of draws\n", p.level,
                questionsRedrawn, questions, 100.0 * questionsRedrawn / questions, redrawn);
}

INSTANTIATE_TEST_SUITE_P(Levels, IntervalQuestions,
                         testing::Values(LevelRange{1, 1, 0}, LevelRange{2, 2, 0}, LevelRange{3, 3, 0},
                                         LevelRange{4, 4, 0}, LevelRange{5, 5, -1}, LevelRange{6, 6, -1},
                                         LevelRange{7, 7, -1}, LevelRange{8, 7, -1}, LevelRange{9, 7, -2},
                                         LevelRange{10, 7, -1}));

// Level 10 has the same kinds and accidentals as level 8, so one seed must give the same 500
// questions at both.
TEST(IntervalQuestionsByLevel, LevelTenAsksWhatLevelEightAsks) {
    Scene eight, ten;
    seedRandom(*eight.ctx, 42);
    seedRandom(*ten.ctx, 42);
    for (int k = 0; k < 500; ++k) {
        const IntervalQuestion a = intervalQuestion(*eight.ctx, 8), b = intervalQuestion(*ten.ctx, 10);
        ASSERT_EQ(a.answerEntry, b.answerEntry);
        ASSERT_EQ(a.lowerStep, b.lowerStep);
        ASSERT_EQ(a.lowerAccidental, b.lowerAccidental);
        ASSERT_EQ(a.upperAccidental, b.upperAccidental);
    }
}

// Draws the expected staff in a separate scene and compares the whole area. The order matters: the
// background first, then the lines, then the notes, as later drawing covers earlier.
TEST(IntervalsScreen, StaffShowsTheQuestionsNotes) {
    const IntervalQuestion q = firstQuestion(3, 9);
    IntervalsRun run("wait 0.5\nend\n", 9, 3);
    Scene drawn;
    Context& d = *drawn.ctx;
    fillBox(d, 80, 180, 380, 310, 11);
    for (int y = 190; y <= 270; y += 20) fillBox(d, 80, y, 380, y + 3, 3);
    drawStaffNote(d, 150, q.lowerStep, q.lowerAccidental);
    drawStaffNote(d, 300, q.upperStep, q.upperAccidental);
    const Page& page = run.ctx->platform.pages[0];
    for (int y = 180; y <= 310; ++y)
        for (int x = 80; x <= 380; ++x) ASSERT_EQ(page[y * kScreenWidth + x], pixelAt(d, x, y)) << x << "," << y;
}

struct AskedCase {
    int entry, level;
};

class IntervalRightAnswer : public testing::TestWithParam<AskedCase> {};

// The entry is clicked in a run whose seed is known to ask it first. Exactly one tone means the
// wrong answer's sweep was not played as well.
TEST_P(IntervalRightAnswer, ClickingItsEntryScoresWithTheHighTone) {
    const auto p = GetParam();
    const double seed = seedAsking(p.entry, p.level);
    IntervalsRun run("wait 0.5\nmove " + pointAt(p.entry) + "\nwait 0.2\nclick " + pointAt(p.entry) +
                         "\nwait 0.3\nshot judging\nwait 1\nshot next\nend\n",
                     p.level, seed);
    EXPECT_EQ(run.ctx->state.correctCount, 1);
    const auto& tones = run.device.tones;
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].frequency_hz, 600);
    EXPECT_NEAR(tones[0].length_s, 2 * kTick, 1e-6);
    EXPECT_EQ(cells(run.shot("judging"), 24, 40, 5), "█████");  // 1.0 s before the score
    EXPECT_EQ(cells(run.shot("next"), 24, 40, 5), " 1/1 ");
}

// Each entry is asked at the lowest level that enables it: 13 needs level 4, where 14 entries are
// enabled, and 25 needs level 7.
INSTANTIATE_TEST_SUITE_P(Entries, IntervalRightAnswer,
                         testing::Values(AskedCase{13, 4}, AskedCase{25, 7}, AskedCase{2, 1}));

TEST(IntervalWrongAnswer, ShowsTheRightEntryForTwoSecondsWithTheFallingSweep) {
    const IntervalQuestion q = firstQuestion(5, 7);
    // Any entry but the right one will do: 1, or 2 when 1 is the answer.
    const int wrong = q.answerEntry == 1 ? 2 : 1;
    // The pointer leaves the list after the click, so nothing else highlights.
    IntervalsRun run("wait 0.5\nmove 600 200\nwait 0.2\nshot before\nclick " + pointAt(wrong) +
                         "\nmove 600 200\nwait 0.8\nshot shown\nwait 2\nshot after\nend\n",
                     7, 5);
    EXPECT_EQ(run.ctx->state.correctCount, 0);
    const auto& tones = run.device.tones;
    // Seventeen tones step down by 3 Hz, from 100 to 100 - 3 * 16 = 52.
    ASSERT_EQ(tones.size(), 17u);
    for (int k = 0; k < 17; ++k) {
        EXPECT_EQ(tones[k].frequency_hz, 100 - 3 * k);
        EXPECT_NEAR(tones[k].length_s, 0.5 * kTick, 1e-6);
    }
    const Page& before = run.shot("before");
    const Page& shown = run.shot("shown");
    // Only the right entry is inverted in the expected page, so a highlight left on the wrong
    // entry that was clicked would fail the comparison.
    Page expected = before;
    const Rect r = entryRect(q.answerEntry);
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) expected[y * kScreenWidth + x] = 15 - before[y * kScreenWidth + x];
    EXPECT_TRUE(sameList(shown, expected));
    const Page& after = run.shot("after");
    EXPECT_TRUE(sameList(after, before));
    EXPECT_EQ(cells(after, 24, 40, 5), " 0/1 ");
}

TEST(IntervalWrongAnswer, APressEndsTheCorrectionEarly) {
    // The second click comes about 0.8 s after the first, when the sweep is over but the 2 s
    // correction is not. The shot 0.2 s later finds the list plain again, long before the
    // correction would have ended by itself.
    IntervalsRun run(
        "wait 0.5\nmove 600 200\nwait 0.2\nshot before\nclick 600 200\nwait 0.8\nclick 600 200\n"
        "wait 0.2\nshot after\nend\n",
        7, 5);
    EXPECT_EQ(run.ctx->state.correctCount, 0);
    EXPECT_TRUE(sameList(run.shot("after"), run.shot("before")));
    EXPECT_EQ(cells(run.shot("after"), 24, 40, 5), " 0/1 ");  // the early press is not an answer
}

// A wrong answer's correction stays for 2.0 s after the sweep or until a new press: the
// answering press, however long it is held, neither ends it nor answers the next question.
class IntervalHeldAnswer : public testing::TestWithParam<double> {};

TEST_P(IntervalHeldAnswer, KeepsTheCorrectionAndAnswersOnce) {
    // The correction lasts from about 0.47 s to 2.47 s after the press. The shots at 1.5 s and 2.7
    // s fall within and after it, and the last one comes 0.5 s after both the release and that
    // second shot. With the longest hold the release, at 4.7 s, is listed before shots that come
    // earlier.
    const double press_s = 0.7, release_s = press_s + GetParam();
    const IntervalQuestion q = firstQuestion(5, 7);
    // A click beside the list is a wrong answer; the sweep takes 0.47 s, the correction 2.0 s.
    IntervalsRun run(timedScript({{0.5, "move 600 200"},
                                  {0.6, "shot before"},
                                  {press_s, "down left"},
                                  {release_s, "up left"},
                                  {press_s + 1.5, "shot shown"},
                                  {press_s + 2.7, "shot over"},
                                  {std::max(release_s, press_s + 2.7) + 0.5, "shot next"}}),
                     7, 5);
    const Page& before = run.shot("before");
    Page expected = before;
    const Rect r = entryRect(q.answerEntry);
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) expected[y * kScreenWidth + x] = 15 - before[y * kScreenWidth + x];
    EXPECT_TRUE(sameList(run.shot("shown"), expected));
    EXPECT_TRUE(sameList(run.shot("over"), before));
    EXPECT_EQ(cells(run.shot("over"), 24, 40, 5), " 0/1 ");
    EXPECT_EQ(cells(run.shot("next"), 24, 40, 5), " 0/1 ");
    // A second answer taken from the held button would leave a new correction or another score
    // here.
    EXPECT_TRUE(sameList(run.shot("next"), before));
}

// The releases fall during the sweep, early in the correction, late in it, and after it has ended.
INSTANTIATE_TEST_SUITE_P(Holds, IntervalHeldAnswer, testing::Values(0.1, 1.0, 2.0, 4.0));

// The longest labels fill all 18 cells of their column; their last letter inverts too, under
// the pointer and in the correction of a wrong answer.
struct LongLabelCase {
    int entry;
    bool english;
    const char* label;
    bool correction;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of LongLabelCase.
void PrintTo(const LongLabelCase& c, std::ostream* os) {
    *os << c.label << (c.correction ? " in the correction" : " under the pointer");
}

class IntervalLongLabel : public testing::TestWithParam<LongLabelCase> {};

TEST_P(IntervalLongLabel, InvertsToItsLastLetter) {
    const auto p = GetParam();
    // Make sure the case still tests what it is meant to: if the label's text changed and became
    // shorter, its last letter would no longer be in the 18th cell.
    ASSERT_EQ(intervalLabel(p.entry, p.english ? Language::English : Language::French), p.label);
    ASSERT_EQ(decodeUtf8(p.label).size(), 18u);
    const std::string off = "wait 0.5\nmove 600 200\nwait 0.2\nshot off\n";
    const int wrong = p.entry == 1 ? 2 : 1;
    // The correction case needs a seed whose first question is this entry; for the pointer case
    // the question does not matter, so seed 1 serves.
    IntervalsRun run(p.correction ? off + "click " + pointAt(wrong) + "\nmove 600 200\nwait 0.8\nshot on\nend\n"
                                  : off + "move " + pointAt(p.entry) + "\nwait 0.2\nshot on\nend\n",
                     7, p.correction ? seedAsking(p.entry, 7) : 1, p.english);
    const Page& before = run.shot("off");
    const Page& after = run.shot("on");
    // For entry 22, column 2 and row 4, this is x = 8 * (2 + 36 + 17) = 440 and y = 56.
    const int lastCellX = 8 * (2 + 18 * listColumn(p.entry) + 17), rowY = 14 * listRow(p.entry);
    // Counted without entryRect, so making that rectangle narrower to match a highlight that is
    // too short would still fail here.
    int inverted = 0;
    for (int y = rowY; y < rowY + 14; ++y)
        for (int x = lastCellX; x < lastCellX + 8; ++x)
            inverted += after[y * kScreenWidth + x] == 15 - before[y * kScreenWidth + x];
    EXPECT_EQ(inverted, 8 * 14) << "the cell of the last letter";
    EXPECT_TRUE(onlyInverted(before, after, entryRect(p.entry)));
}

// The rules of the first two columns stand in their 18th cells: no label reaches them.
TEST(IntervalList, EveryLabelLiesWithinItsHighlight) {
    for (Language language : kLanguages)
        for (int e = 1; e <= 25; ++e) {
            // Seventeen cells in the first column end at 8 * 19 - 1 = 151, inside its right edge
            // of 153; an eighteenth would reach 159. Only the third column has room for 18.
            const int cellsUsed = static_cast<int>(decodeUtf8(intervalLabel(e, language)).size());
            EXPECT_LE(8 * (2 + 18 * listColumn(e) + cellsUsed) - 1, entryRect(e).right) << intervalLabel(e, language);
        }
}

INSTANTIATE_TEST_SUITE_P(Labels, IntervalLongLabel,
                         testing::Values(LongLabelCase{22, false, "Septième augmentée", false},
                                         LongLabelCase{19, true, "Diminished Seventh", false},
                                         LongLabelCase{22, false, "Septième augmentée", true},
                                         LongLabelCase{19, true, "Diminished Seventh", true}));

struct HoverCase {
    int level;
    int x, y;
    int entry;  // 0: nothing highlights
};

class IntervalHover : public testing::TestWithParam<HoverCase> {};

// For entry 0 the whole page must equal the one taken with the pointer far from the list.
TEST_P(IntervalHover, HighlightsTheEnabledEntryUnderThePointer) {
    const auto p = GetParam();
    IntervalsRun run("wait 0.5\nmove 600 200\nwait 0.2\nshot off\nmove " + std::to_string(p.x) + " " +
                         std::to_string(p.y) + "\nwait 0.2\nshot on\nend\n",
                     p.level, 1);
    const Page& off = run.shot("off");
    const Page& on = run.shot("on");
    if (p.entry == 0) EXPECT_EQ(off, on);
    else EXPECT_TRUE(onlyInverted(off, on, entryRect(p.entry)));
}

// The area that reacts is 18 full cells wide in each column, wider than the highlight in the first
// two: x = 159 still selects entry 1, though its highlight stops at 153.
INSTANTIATE_TEST_SUITE_P(Cells, IntervalHover,
                         testing::Values(HoverCase{7, 16, 14, 1},     // first cell of entry 1
                                         HoverCase{7, 159, 27, 1},    // last cell of the first column
                                         HoverCase{7, 160, 14, 10},   // first cell of the second column
                                         HoverCase{7, 303, 139, 18},  // last cell of the second column
                                         HoverCase{7, 304, 98, 25},   // first cell of entry 25
                                         HoverCase{7, 447, 111, 25},  // last cell of the third column
                                         HoverCase{7, 448, 98, 0},    // beyond the labels
                                         HoverCase{7, 304, 112, 0},   // no entry 26
                                         HoverCase{7, 15, 14, 0},     // left of the labels
                                         HoverCase{7, 100, 13, 0},    // above the first row
                                         HoverCase{7, 100, 140, 0},   // below the ninth row
                                         HoverCase{1, 100, 56, 4},    // the last enabled entry
                                         HoverCase{1, 100, 70, 0},    // entry 5, beyond enabledEntries
                                         HoverCase{1, 200, 14, 0},    // entry 10 at level 1
                                         HoverCase{4, 200, 70, 14},   // the last one at level 4
                                         HoverCase{4, 200, 84, 0}));

// Entries 3 and 12 lie side by side in row 3, and the pointer goes from one to the other without
// leaving the list. The first must be restored when the second inverts, or two rectangles would
// differ.
TEST(IntervalHoverMoves, StraightToAnotherEntryAndOffTheList) {
    IntervalsRun run("wait 0.5\nmove 600 200\nwait 0.2\nshot off\nmove " + pointAt(3) + "\nwait 0.2\nmove " +
                         pointAt(12) + "\nwait 0.2\nshot second\nmove 200 250\nwait 0.2\nshot staff\nend\n",
                     7, 1);
    EXPECT_TRUE(onlyInverted(run.shot("off"), run.shot("second"), entryRect(12)));
    EXPECT_EQ(run.shot("staff"), run.shot("off"));
}

// Level 1 enables entries 1 to 4. A click on entry 6 is not ignored: it brings the sweep and
// counts as a question answered wrongly.
TEST(IntervalLevelOne, AnEntryThatIsNotEnabledIsAWrongAnswer) {
    IntervalsRun run("wait 0.5\nclick " + pointAt(6) + "\nwait 3\nend\n", 1, 1);
    EXPECT_EQ(run.ctx->state.correctCount, 0);
    EXPECT_EQ(run.device.tones.size(), 17u);
    EXPECT_EQ(cells(run.ctx->platform.pages[0], 24, 40, 5), " 0/1 ");
}

// The score cells still hold the blocks shown before a first score, so leaving did not turn the
// open question into a wrong answer.
TEST(IntervalLeaving, QuitCountsNothing) {
    IntervalsRun run("wait 0.5\n" + click(kQuitButton) + "wait 1\n", 5, 2);
    EXPECT_TRUE(run.returned);
    EXPECT_TRUE(run.device.tones.empty());
    EXPECT_EQ(cells(run.ctx->platform.pages[0], 24, 40, 5), "█████");
    EXPECT_EQ(cells(run.ctx->platform.pages[0], 24, 5, 6), "QUITTE");
}

TEST(IntervalLeaving, TestModeReturnsAfterTheLastScore) {
    std::string script = "wait 0.5\n";
    // Three seconds outlast the sweep and the correction, so a click meets a new question instead
    // of cutting the last correction short. Of the five clicks only two may count: 2 * 17 tones
    // and a score of 0/2.
    for (int k = 0; k < 5; ++k) script += "click 600 200\nwait 3\n";
    script += click(kQuitButton) + "wait 1\n";
    IntervalsRun run(script, 3, 2, true, 2);
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.device.tones.size(), 2u * 17u);
    EXPECT_EQ(cells(run.ctx->platform.pages[0], 24, 40, 5), " 0/2 ");
    EXPECT_EQ(cells(run.ctx->platform.pages[0], 24, 5, 6), " QUIT ");
}

// Goes through the title and the menu instead of starting the exercise directly, so it also checks
// that row 7 leads to this exercise and that quitting returns to the menu.
TEST(IntervalsFromTheMenu, SeventhRowOpensItAndQuitGoesBack) {
    HeadlessOptions options;
    options.seed = 1;
    options.script = "wait 0.5\n" + click(kTitleScreen) + "wait 0.5\n" + click(menuLevelBox(7, 1)) +
                     "wait 0.5\nshot exercise\n" + click(kQuitButton) + "wait 0.5\nshot menu\nend\n";
    const HeadlessResult result = runHeadless(options);
    // Fatal, because the lines below index both shots.
    ASSERT_EQ(result.shots.size(), 2u);
    EXPECT_EQ(cells(result.shots[0].page, 2, 3, 16), "Seconde diminuée");
    EXPECT_EQ(cells(result.shots[0].page, 24, 5, 6), "QUITTE");
    EXPECT_EQ(cells(result.shots[1].page, 14, 5, 12), " INTERVALLES");
}

TEST(IntervalsRobustness, ClicksAnywhereAtEveryLevel) {
    for (int level = 1; level <= 10; ++level) {
        // The input seed depends only on the level, so a failure at one level can be repeated.
        const std::string script = randomInputScript(static_cast<uint32_t>(100 + level), 400);
        ExerciseScene run(script, intervalsExercise, level, level);
        Scene& scene = run;
        Context& ctx = *scene.ctx;
        EXPECT_GE(ctx.state.correctCount, 0) << level;
        // Nothing but the judging sounds.
        for (const auto& t : scene.device.tones)
            EXPECT_TRUE(t.frequency_hz == 600 || (t.frequency_hz <= 100 && t.frequency_hz >= 52));
    }
}

// Picture 22 is 60 by 12 pixels from (413, 69), so its last pixel is (472, 80) and (473, 80) shows
// the background. Picture 5, 20 by 10 from (0, 165), ends at (19, 174). Checking a corner and the
// pixel beyond it fixes both place and size.
TEST(IntervalsPictures, DrawnAtTheirPlacesUnderTheList) {
    TempDir dir;
    dir.write("KORVEX22.KVX", solidImageFile(60, 12, 5));
    dir.write("KORVEX5.KVX", solidImageFile(20, 10, 1));
    ExerciseScene run("wait 3\nend\n", intervalsExercise, 2, 7, withPictures(dir.path(), {22, 5}));
    const Context& ctx = *run.ctx;
    // Picture 22 from (413, 69) is drawn first; the list box, drawn after it, covers it up to x 454.
    EXPECT_EQ(pixelAt(ctx, 455, 69), 5);
    EXPECT_EQ(pixelAt(ctx, 472, 80), 5);
    EXPECT_EQ(pixelAt(ctx, 473, 80), 11);
    EXPECT_EQ(pixelAt(ctx, 454, 75), 0);
    EXPECT_EQ(pixelAt(ctx, 413, 69), 0);
    EXPECT_EQ(pixelAt(ctx, 0, 165), 1);
    EXPECT_EQ(pixelAt(ctx, 19, 174), 1);
    EXPECT_EQ(pixelAt(ctx, 20, 174), 11);
}

}  // namespace
