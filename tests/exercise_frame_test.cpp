/*
 * Checks the drawing, sounds, blink timer and question loop that the exercises share. The timed
 * tests feed a script of waits, clicks and keys to a headless device, run one exercise or one
 * waiting call on it until that returns or the script ends, then read back the pixels, text cells,
 * tones and program time it left. A scripted click takes 0.2 s and acts when the button goes down,
 * and the expected times are sums built on that. Where prepareExercise is called, the counts, test
 * mode and image flags are set after it. Tests that call waitForClick directly call
 * restartBlinkTimer first, since the blink times are counted from there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "exercise_test_support.h"
#include "exercises/exercise_frame.h"
#include "exercises/exercises.h"
#include "exercises/pitch_contour.h"
#include "exercises/rhythm.h"
#include "platform/clock.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "test_support.h"

namespace {

// ---- Buttons and labels ----

struct QuitCase {
    bool english;
    int left, top, row, column;
    const char* label;
};

// gtest finds a PrintTo by the type of its argument, so it has to stay in the namespace of the
// struct it prints. Without it a failing case would be shown as raw bytes.
void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << (c.english ? "English " : "French ") << c.left << "," << c.top;
}

class QuitButtonTest : public testing::TestWithParam<QuitCase> {};

// The page is filled with 13 first, so a pixel still 13 was not painted. For a box at 10, 303 the
// corners probed are 10, 303 and 103, 325, the outline is looked for one pixel inside them, and
// the pixels just beyond the right and bottom edges must be untouched. The box is thus 94 by 23
// pixels.
TEST_P(QuitButtonTest, BlackBoxWhiteOutlineAndLabel) {
    const QuitCase c = GetParam();
    Scene scene;
    Context& ctx = *scene.ctx;
    ctx.state.englishMode = c.english;
    fillBox(ctx, 0, 0, 639, 349, 13);
    drawQuitButton(ctx, c.left, c.top, c.row, c.column);
    EXPECT_EQ(pixelAt(ctx, c.left, c.top), 0);
    EXPECT_EQ(pixelAt(ctx, c.left + 93, c.top + 22), 0);
    EXPECT_EQ(pixelAt(ctx, c.left + 2, c.top + 2), 0);
    EXPECT_EQ(pixelAt(ctx, c.left + 1, c.top + 1), 15);
    EXPECT_EQ(pixelAt(ctx, c.left + 92, c.top + 21), 15);
    EXPECT_EQ(pixelAt(ctx, c.left + 94, c.top), 13);
    EXPECT_EQ(pixelAt(ctx, c.left, c.top + 23), 13);
    EXPECT_EQ(cellText(ctx, c.row, c.column, 6), c.label);
}

INSTANTIATE_TEST_SUITE_P(Layouts, QuitButtonTest,
                         testing::Values(QuitCase{false, 10, 303, 23, 5, "QUITTE"},
                                         QuitCase{true, 10, 303, 23, 5, " QUIT "},
                                         QuitCase{true, 442, 318, 24, 59, " QUIT "}));

TEST(StartButton, FilledBoxWithRedInnerOutline) {
    // Each button height goes with its own fill colour: 10 at 303 and 2 at 318. The box always
    // runs from x 105 to 198 and is 23 pixels high, with the colour 4 outline one pixel inside its
    // edge.
    for (const auto& [top, fill] : {std::pair{303, 10}, std::pair{318, 2}}) {
        Scene scene;
        Context& ctx = *scene.ctx;
        fillBox(ctx, 0, 0, 639, 349, 15);
        drawStartButton(ctx, top, fill);
        EXPECT_EQ(pixelAt(ctx, 105, top), fill);
        EXPECT_EQ(pixelAt(ctx, 198, top + 22), fill);
        EXPECT_EQ(pixelAt(ctx, 107, top + 2), fill);
        EXPECT_EQ(pixelAt(ctx, 106, top + 1), 4);
        EXPECT_EQ(pixelAt(ctx, 197, top + 21), 4);
        EXPECT_EQ(pixelAt(ctx, 104, top), 15);
        EXPECT_EQ(pixelAt(ctx, 199, top + 22), 15);
    }
}

struct LabelCase {
    bool english;
    ActionLabel kind;
    const char* text;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.text;
}

class ActionLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(ActionLabelTest, PrintsAtTheStartLabelCellOverThePreviousLabel) {
    const LabelCase c = GetParam();
    Scene scene;
    Context& ctx = *scene.ctx;
    ctx.state.englishMode = c.english;
    const ExerciseLayout layout = rhythmLayout();
    showActionLabel(ctx, layout, ActionLabel::Playing);  // an 8-character label first
    showActionLabel(ctx, layout, c.kind);
    // Eight cells are compared, so a shorter label must wipe what the longer one left. " START "
    // has seven characters: its last space has to cover the G of " EARING ", and the eighth cell
    // must be blank too. Padding with two spaces and cutting at eight leaves the eight-character
    // labels as they are.
    EXPECT_EQ(cellText(ctx, 23, 16, 8), (std::string(c.text) + "  ").substr(0, 8));
}

INSTANTIATE_TEST_SUITE_P(Labels, ActionLabelTest,
                         testing::Values(LabelCase{true, ActionLabel::Start, " START "},
                                         LabelCase{true, ActionLabel::Playing, " EARING "},
                                         LabelCase{true, ActionLabel::Replay, " ?BIS?? "},
                                         LabelCase{false, ActionLabel::Start, " DEPART "},
                                         LabelCase{false, ActionLabel::Playing, " ECOUTE "},
                                         LabelCase{false, ActionLabel::Replay, " ?BIS?? "}));

// ---- Sounds ----

TEST(JudgingSounds, RightIsOneShortToneThatDoesNotHoldTheExercise) {
    Scene scene("wait 10\n");
    rightAnswerSound(*scene.ctx);
    ASSERT_EQ(scene.device.tones.size(), 1u);
    EXPECT_EQ(scene.device.tones[0].frequency_hz, 600);
    EXPECT_NEAR(scene.device.tones[0].length_s, 2 / kClockTicksPerSecond, 1e-9);
    // The time has not moved, so the call returned without waiting for its tone to end.
    EXPECT_EQ(scene.device.now_s(), 0.0);
}

TEST(JudgingSounds, WrongIsAFallingSweepOfSeventeenHalfTicks) {
    Scene scene("wait 10\n");
    wrongAnswerSound(*scene.ctx);
    const auto& tones = scene.device.tones;
    ASSERT_EQ(tones.size(), 17u);
    const double halfTick = 0.5 / kClockTicksPerSecond;
    for (size_t i = 0; i < tones.size(); ++i) {
        // The tones step down from 100 Hz by 3 Hz, so the seventeenth is 100 - 3 * 16 = 52 Hz. The
        // question loop tests below look for 52 Hz to recognise a wrong answer.
        EXPECT_EQ(tones[i].frequency_hz, 100 - 3 * static_cast<int>(i));
        EXPECT_NEAR(tones[i].start_s, halfTick * i, 1e-6);
        EXPECT_NEAR(tones[i].length_s, halfTick, 1e-6);
    }
    // The exercise goes on while the last tone sounds.
    EXPECT_NEAR(scene.device.now_s(), 16 * halfTick, 1e-6);
}

// ---- Inverted box ----

TEST(InvertAnswerBox, InvertsTheBoxOnlyAndCopyingBackUndoesIt) {
    Scene scene;
    Context& ctx = *scene.ctx;
    ExerciseRun run;
    run.layout = pitchContourLayout();
    fillBox(ctx, 0, 0, 639, 349, 10);
    // The four numbers are left, right, top and bottom, not two corner points: the box covers x 10
    // to 350 and y 24 to 93.
    const AnswerBox box{10, 350, 24, 93};
    fillBox(ctx, box.left, box.top, box.right, box.bottom, 15);
    // A line across the white box gives the inversion a second colour to work on: white 15 turns
    // to 0 and the line's 4 turns to 11.
    drawLine(ctx, 20, 88, 340, 32, 4);
    const Page before = ctx.platform.pages[0];
    invertAnswerBox(ctx, run, box);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // The right and bottom edges belong to the box, so the comparison takes them in. Being
            // one pixel off on a side fails here, because the whole page is compared.
            const bool inside = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
            const int was = before[y * kScreenWidth + x];
            ASSERT_EQ(pixelAt(ctx, x, y), inside ? 15 - was : was) << x << "," << y;
        }
    restoreAnswerBox(ctx, run, box);
    EXPECT_TRUE(ctx.platform.pages[0] == before);
}

// ---- The blink and the waits for a click ----

constexpr int kBlinkColour = 12;

struct BlinkCase {
    bool imagePresent;
    bool blinkWithoutImage;
    double at_s;  // when the script ends, the prompt having been shown at 0
    bool imageShown;
    bool pointerHidden;
};

void PrintTo(const BlinkCase& c, std::ostream* os) {
    *os << c.at_s << (c.imagePresent ? " image" : " no image") << (c.blinkWithoutImage ? " hiding" : "");
}

class BlinkTest : public testing::TestWithParam<BlinkCase> {};

// Every 2.0 s from the start of the blink before, the blink image stands for 0.2 s with the
// pointer hidden; the page is as before afterwards.
TEST_P(BlinkTest, ComesEveryTwoSecondsForAFifthOfASecond) {
    const BlinkCase c = GetParam();
    TempDir dir;
    dir.write(imageFileName(11), solidImageFile(16, 8, kBlinkColour));
    Scene scene(ScriptWriter().wait(c.at_s).text, dir.path());
    Context& ctx = *scene.ctx;
    // The image file is written in each case, so it is this flag alone that tells the cases with
    // an image from those without.
    ctx.state.presentFlags[11] = c.imagePresent;
    ExerciseRun run;
    run.layout = rhythmLayout();
    run.layout.blinkWithoutImage = c.blinkWithoutImage;
    fillBox(ctx, 0, 0, 639, 349, 15);
    loadImage(ctx, 11, 1);
    showPointer(ctx);
    restartBlinkTimer(ctx, run);
    // play gives false when the script ran out before the call returned. Nothing is clicked here,
    // so the page and the pointer stay as they stood at at_s.
    EXPECT_FALSE(scene.play([&](Context& x) { waitForClick(x, run); }));
    EXPECT_EQ(pixelAt(ctx, 12, 12), c.imageShown ? kBlinkColour : 15);
    EXPECT_EQ(scene.device.pointerVisible(), !c.pointerHidden);
}

// The 4.1 and 4.25 cases pin where the period is counted from. Measured from the start of the
// blink before, the second blink runs from 4.0 to 4.2 s. Measured from its end it would run from
// 4.2 to 4.4 s, and both cases would fail.
INSTANTIATE_TEST_SUITE_P(
    Times, BlinkTest,
    testing::Values(BlinkCase{true, false, 1.95, false, false}, BlinkCase{true, false, 2.1, true, true},
                    BlinkCase{true, false, 2.25, false, false}, BlinkCase{true, false, 3.95, false, false},
                    BlinkCase{true, false, 4.1, true, true}, BlinkCase{true, false, 4.25, false, false},
                    BlinkCase{true, false, 6.1, true, true},
                    // Without its image the rhythm exercise still hides the pointer; the others do nothing.
                    BlinkCase{false, true, 2.1, false, true}, BlinkCase{false, true, 2.25, false, false},
                    BlinkCase{false, true, 4.1, false, true}, BlinkCase{false, false, 2.1, false, false},
                    BlinkCase{false, false, 4.1, false, false}));

// Late in the day the clock reads tens of thousands of seconds: the blink period is still
// kept to the poll, every 2.0 s from the blink before.
struct DayBlinkCase {
    const char* name;
    void (*exercise)(Context&, int);
    int mascotImage, blinkImage;  // the blink hides the pointer only when its image is present
};

void PrintTo(const DayBlinkCase& c, std::ostream* os) {
    *os << c.name;
}

class DayBlinkTest : public testing::TestWithParam<DayBlinkCase> {};

TEST_P(DayBlinkTest, ComesEveryTwoSecondsLateInTheDay) {
    const DayBlinkCase c = GetParam();
    TempDir dir;
    for (int image : {c.mascotImage, c.blinkImage}) dir.write(imageFileName(image), solidImageFile(16, 8, 5));
    // At 80000 s a single-precision float moves in steps of about 0.0078 s, wider than the 0.0015
    // s allowed below, so times of day need more precision than that. The run from 86399 s goes on
    // past 86400, the length of a day.
    for (const double day_s : {43200.0, 80000.004, 86399.0}) {
        DayClockDevice device("move 600 345\nwait 20\n", day_s);
        Context ctx(device);
        ctx.options.directory = dir.path();
        prepareExercise(ctx, 3);
        ctx.state.presentFlags[c.mascotImage] = ctx.state.presentFlags[c.blinkImage] = 1;
        playOn(ctx, [&](Context& x) { c.exercise(x, 1); });
        std::vector<double> blinks;
        // Hides in the first second are left out, as the first blink is not due before 2 s.
        for (double t : device.hiddenAt_s)
            if (t > 1.0) blinks.push_back(t);
        ASSERT_GE(blinks.size(), 8u) << day_s;
        // Polls come 1 ms apart, so a blink due after 2.0 s may be noticed one poll late. The band
        // of 2.001 plus or minus 0.0015 s takes in 1.9995 to 2.0025 s, and a period that is off by
        // more than about a poll falls outside it.
        for (size_t i = 1; i < blinks.size(); ++i)
            EXPECT_NEAR(blinks[i] - blinks[i - 1], 2.001, 0.0015)
                << "blink " << i << " at " << day_s << " s of the day";
    }
}

INSTANTIATE_TEST_SUITE_P(Exercises, DayBlinkTest,
                         testing::Values(DayBlinkCase{"wrong note", wrongNoteExercise, 12, 12},
                                         DayBlinkCase{"bar lines", barLinesExercise, 13, 14},
                                         DayBlinkCase{"rhythm", rhythmExercise, 10, 11}),
                         [](const testing::TestParamInfo<DayBlinkCase>& info) {
                             // gtest accepts only letters, digits and underscores in a case name,
                             // so "wrong note" has to become "wrong_note".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

struct PressCase {
    double pressAt_s, pressLength_s;
    double seenAt_s;  // when waitForClick returns
};

void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.pressAt_s << " for " << c.pressLength_s;
}

class WaitForClickTest : public testing::TestWithParam<PressCase> {};

// A press is seen between blinks at once; one that begins and ends inside a blink is seen when
// the blink ends, as the desktop and the page keep it.
TEST_P(WaitForClickTest, ReadsTheButtonOnlyBetweenBlinks) {
    const PressCase c = GetParam();
    ScriptWriter script;
    script.wait(c.pressAt_s).line("down").wait(c.pressLength_s).line("up");
    // A second press follows at 3.0 s whatever the case. If the first one is missed, waitForClick
    // still returns, and the time check below shows how late it was.
    script.wait(3.0 - c.pressAt_s - c.pressLength_s).line("down").wait(0.1).line("up").wait(1);
    Scene scene(script.text);
    ExerciseRun run;
    run.layout = rhythmLayout();
    showPointer(*scene.ctx);
    restartBlinkTimer(*scene.ctx, run);
    ASSERT_TRUE(scene.play([&](Context& x) { waitForClick(x, run); }));
    EXPECT_NEAR(scene.device.now_s(), c.seenAt_s, 0.0025);
}

INSTANTIATE_TEST_SUITE_P(Presses, WaitForClickTest,
                         testing::Values(PressCase{1.0, 0.1, 1.0}, PressCase{2.05, 0.1, 2.202},
                                         PressCase{2.15, 0.1, 2.202}, PressCase{1.9, 0.05, 1.9}));

TEST(WaitForClick, OnlyTheLeftButtonAloneOrEnterCounts) {
    // The right button goes down at 0.5 s, the left joins it at 0.7, the right comes up at 0.9,
    // the left at 1.1, and Enter follows at 1.4. Neither the right alone nor both together may end
    // the wait.
    Scene scene(
        "wait 0.5\ndown right\nwait 0.2\ndown left\nwait 0.2\nup right\nwait 0.2\nup left\nwait 0.3\nkey Enter\nwait "
        "1\n");
    ExerciseRun run;
    run.layout = pitchContourLayout();
    restartBlinkTimer(*scene.ctx, run);
    ASSERT_TRUE(scene.play([&](Context& x) { waitForClick(x, run); }));
    EXPECT_NEAR(scene.device.now_s(), 0.9, 0.0025);  // left alone, once the right is released
    // The left button is still down when the first wait returns at 0.9 s. Without waiting for its
    // release the second wait would take the same press again and never get as far as Enter.
    ASSERT_TRUE(scene.play([&](Context& x) {
        waitForRelease(x);
        waitForClick(x, run);
    }));
    EXPECT_NEAR(scene.device.now_s(), 1.4, 0.0025);  // Enter
}

// ---- The question loop as both listening exercises run it ----

struct ExerciseCase {
    const char* name;
    void (*run)(Context&, int);
    ExerciseLayout layout;
    int level;
    double playLength_s;  // how long a question of the level plays
    std::vector<AnswerBox> boxes;
    // Counted from the end of the playing. With 0.0 a blink is due as soon as the playing ends,
    // and with 2.0 a full period passes first.
    double firstBlinkAfterPlaying_s;
    // Whether the exercise shows the right box inverted, and holds it for 1.0 s, before test mode
    // makes it return.
    bool invertedWhenTestModeStops;
};

std::vector<AnswerBox> rhythmLevelOneBoxes() {
    const auto all = rhythmBoxes(4);
    // The end iterator is exclusive, so this takes the boxes at positions 1 to 4 and leaves out
    // the one at 0. The contour's level 1 takes positions 0 to 3 instead.
    return {all.begin() + 1, all.begin() + 5};
}

std::vector<AnswerBox> contourLevelOneBoxes() {
    const auto all = contourBoxes(1.4);
    return {all.begin(), all.begin() + 4};
}

const ExerciseCase kRhythm{"Rhythm", rhythmExercise, rhythmLayout(), 1, 1.5, rhythmLevelOneBoxes(), 2.0, false};
const ExerciseCase kPitch{
    "PitchContour", pitchContourExercise, pitchContourLayout(), 1, 3.0, contourLevelOneBoxes(), 0.0, true};

void PrintTo(const ExerciseCase& c, std::ostream* os) {
    *os << c.name;
}

class QuestionLoopTest : public testing::TestWithParam<ExerciseCase> {
protected:
    const ExerciseCase& c() const { return GetParam(); }
    // The buttons are 23 pixels high, so 11 below the top is the middle row: a top of 303 gives
    // 314.
    int buttonY() const { return c().layout.top + 11; }
    // x 150 lies within START, which covers 105 to 198. The 55 used for quitting lies within a
    // quit box that begins at 10 and ends at 103.
    void clickStart(ScriptWriter& w) const { w.click(150, buttonY()); }
    void clickQuit(ScriptWriter& w) const { w.click(55, buttonY()); }
    void clickBox(ScriptWriter& w, size_t i) const {
        const AnswerBox& b = c().boxes[i];
        w.click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    void clickNowhere(ScriptWriter& w) const { w.click(630, 250); }
    // After a click on START: until half a second after the playing has ended.
    void listen(ScriptWriter& w) const { w.wait(c().playLength_s + 0.3); }
    std::string label(const Context& ctx) const {
        return cellText(ctx, c().layout.startLabelRow, c().layout.startLabelColumn, 8);
    }
    std::string score(const Context& ctx) const {
        return cellText(ctx, c().layout.scoreRow, c().layout.scoreColumn, 5);
    }
    // 600 Hz is the tone of a right answer and 100 Hz the first tone of the wrong answer's sweep,
    // so either one means that an answer was judged.
    bool judged(const Scene& scene) const {
        return countTones(scene.device.tones, 600) + countTones(scene.device.tones, 100) > 0;
    }
    // The box shown as the right answer after one question answered with box 0.
    size_t rightBox() const {
        ScriptWriter w;
        w.wait(0.3);
        clickStart(w);
        listen(w);
        clickBox(w, 0);
        // The script has to end while the right box still stands inverted. The inversion lasts 1.0
        // s, so a much longer wait would find the box restored and no answer to report.
        w.wait(0.4);
        Scene scene(w.text);
        // The result is used for later scenes as well, which holds because a scene prepared this
        // way asks the same first question each time.
        prepareExercise(scene);
        scene.play([&](Context& x) { c().run(x, c().level); });
        // The number of boxes stands for none found. Callers must check for it before using the
        // result as an index.
        size_t found = c().boxes.size();
        for (size_t i = 0; i < c().boxes.size(); ++i)
            if (inverted(*scene.ctx, c().boxes[i].left, c().boxes[i].top)) {
                EXPECT_EQ(found, c().boxes.size()) << "two boxes inverted";
                found = i;
            }
        return found;
    }
};

TEST_P(QuestionLoopTest, ReplayPlaysTheSameQuestionAndChangesNothingElse) {
    ScriptWriter w;
    w.wait(0.3);
    for (int i = 0; i < 3; ++i) {
        clickStart(w);
        listen(w);
    }
    w.line("text replayed");
    clickBox(w, 0);
    w.wait(1.5);
    Scene scene(w.text);
    prepareExercise(scene);
    scene.play([&](Context& x) { c().run(x, c().level); });
    // One round is the 0.2 s of the START click, the playing and the 0.3 s that listen adds. For
    // the rhythm exercise that is 2.0 s, so START is pressed at 0.3, 2.3 and 4.3 s, and the answer
    // comes at 6.3 s.
    const double cycle = c().playLength_s + 0.5;
    // Each playing's tones, as (time from its START click, frequency).
    std::vector<std::vector<std::pair<double, double>>> plays(3);
    for (const auto& t : scene.device.tones) {
        const int play = static_cast<int>((t.start_s - 0.3) / cycle);
        const double at = t.start_s - 0.3 - play * cycle;
        // The cast cuts towards zero, so a tone shortly before 0.3 s would also get number 0,
        // hence the check of its start. Tones of the answer's sound get number 3, and the check
        // below 3 must come before plays is indexed.
        if (t.start_s >= 0.3 && play < 3 && at < c().playLength_s) plays[play].push_back({at, t.frequency_hz});
    }
    ASSERT_FALSE(plays[0].empty());
    for (int i = 1; i < 3; ++i) {
        ASSERT_EQ(plays[i].size(), plays[0].size());
        for (size_t k = 0; k < plays[0].size(); ++k) {
            EXPECT_NEAR(plays[i][k].first, plays[0][k].first, 1e-5);
            EXPECT_EQ(plays[i][k].second, plays[0][k].second);
        }
    }
    ASSERT_EQ(scene.device.texts.size(), 1u);
    const auto& replayed = scene.device.texts[0].rows;
    EXPECT_EQ(cellText(replayed, c().layout.startLabelRow, c().layout.startLabelColumn, 8), " ?BIS?? ");
    EXPECT_EQ(cellText(replayed, c().layout.scoreRow, c().layout.scoreColumn, 5).find('/'), std::string::npos);
    // Box 0 may or may not be the right one, so the first number is read from the state. The
    // second must be 1: three playings of a question count as one question.
    EXPECT_EQ(score(*scene.ctx), " " + std::to_string(scene.ctx->state.correctCount) + "/1 ");
}

TEST_P(QuestionLoopTest, AClickOnNoBoxWhileAnsweringCountsNothing) {
    ScriptWriter w;
    w.wait(0.3);
    clickStart(w);
    listen(w);
    clickNowhere(w);
    w.wait(0.3);
    w.line("text missed");
    // The same question is still open after the stray click, and this answer is the one that
    // counts, so the total ends at 1 and not 2.
    clickBox(w, 1);
    w.wait(1.5);
    Scene scene(w.text);
    prepareExercise(scene);
    scene.play([&](Context& x) { c().run(x, c().level); });
    const auto& missed = scene.device.texts.at(0).rows;
    EXPECT_EQ(cellText(missed, c().layout.startLabelRow, c().layout.startLabelColumn, 8), " ?BIS?? ");
    EXPECT_EQ(cellText(missed, c().layout.scoreRow, c().layout.scoreColumn, 5).find('/'), std::string::npos);
    EXPECT_EQ(score(*scene.ctx), " " + std::to_string(scene.ctx->state.correctCount) + "/1 ");
}

TEST_P(QuestionLoopTest, QuitWhileAnsweringLeavesWithoutCounting) {
    ScriptWriter w;
    w.wait(0.3);
    clickStart(w);
    listen(w);
    clickQuit(w);
    w.wait(1);
    Scene scene(w.text);
    prepareExercise(scene);
    // Starting from 5 shows that quitting neither adds to the count nor clears it.
    scene.ctx->state.correctCount = 5;
    EXPECT_TRUE(scene.play([&](Context& x) { c().run(x, c().level); }));
    EXPECT_EQ(scene.ctx->state.correctCount, 5);
    EXPECT_FALSE(judged(scene));
    EXPECT_EQ(score(*scene.ctx).find('/'), std::string::npos);
    // QUIT is pressed 0.5 s after the playing ends. The script runs on for more than a second
    // after that, so this time shows that the exercise left at the press.
    EXPECT_NEAR(scene.device.now_s(), 0.3 + c().playLength_s + 0.5, 0.01);
}

TEST_P(QuestionLoopTest, QuitWhilePromptingLeaves) {
    ScriptWriter w;
    w.wait(0.3);
    clickQuit(w);
    w.wait(1);
    Scene scene(w.text);
    prepareExercise(scene);
    EXPECT_TRUE(scene.play([&](Context& x) { c().run(x, c().level); }));
    EXPECT_TRUE(scene.device.tones.empty());
}

TEST_P(QuestionLoopTest, AClickOffTheButtonsWhilePromptingPromptsAgain) {
    ScriptWriter w;
    w.wait(0.3);
    clickNowhere(w);
    w.wait(0.3);
    // An answer box is no button while the exercise prompts, so this click must do as little as
    // the one before it. The two clicks of 0.2 s and the three waits of 0.3 s put START at 1.3 s.
    clickBox(w, 0);
    w.wait(0.3);
    w.line("text prompting");
    clickStart(w);  // at 1.3
    w.wait(0.5);
    Scene scene(w.text);
    prepareExercise(scene);
    scene.play([&](Context& x) { c().run(x, c().level); });
    const auto& prompting = scene.device.texts.at(0).rows;
    const std::string start = scene.ctx->state.englishMode ? " START " : " DEPART ";
    EXPECT_EQ(cellText(prompting, c().layout.startLabelRow, c().layout.startLabelColumn, 8), start);
    ASSERT_FALSE(scene.device.tones.empty());
    EXPECT_NEAR(scene.device.tones[0].start_s, 1.3, 0.0025);
}

TEST_P(QuestionLoopTest, TheRightBoxCountsOneAndAnotherBoxNone) {
    const size_t right = rightBox();
    ASSERT_LT(right, c().boxes.size());
    for (const bool clickRight : {true, false}) {
        ScriptWriter w;
        w.wait(0.3);
        clickStart(w);
        listen(w);
        // The remainder wraps round to box 0 when the right box is the last one, so the other box
        // always exists.
        clickBox(w, clickRight ? right : (right + 1) % c().boxes.size());
        w.wait(1.5);
        Scene scene(w.text);
        prepareExercise(scene);
        scene.ctx->state.correctCount = 3;  // the frame adds to it, never resets it
        scene.play([&](Context& x) { c().run(x, c().level); });
        EXPECT_EQ(countTones(scene.device.tones, 600), clickRight ? 1 : 0);
        EXPECT_EQ(countTones(scene.device.tones, 52), clickRight ? 0 : 1);
        EXPECT_EQ(scene.ctx->state.correctCount, clickRight ? 4 : 3);
        // The first number is the state's running count and the second the questions asked in this
        // run, which is why 4/1 is a proper score here.
        EXPECT_EQ(score(*scene.ctx), clickRight ? " 4/1 " : " 3/1 ");
    }
}

TEST_P(QuestionLoopTest, TestModeStopsAfterTheCountInTheExercisesOrder) {
    for (const int count : {1, 2, 0}) {
        ScriptWriter w;
        // Two full questions are scripted for each count. With a count of 1 the exercise must
        // return while input for the second is still waiting. After an answer 1.5 s pass, to leave
        // time for a wrong answer's sweep and the inversion before the next prompt.
        for (int q = 0; q < 2; ++q) {
            w.wait(0.3);
            clickStart(w);
            listen(w);
            clickBox(w, 0);
            w.wait(1.3);
        }
        Scene scene(w.text);
        prepareExercise(scene);
        scene.ctx->state.testMode = 1;
        scene.ctx->state.testQuestionCount = static_cast<int16_t>(count);
        const bool returned = scene.play([&](Context& x) { c().run(x, c().level); });
        // 0 is never reached: the exercise goes on to the end of the script.
        EXPECT_EQ(returned, count != 0) << count;
        if (!returned) continue;
        EXPECT_EQ(score(*scene.ctx),
                  " " + std::to_string(scene.ctx->state.correctCount) + "/" + std::to_string(count) + " ");
        bool anyInverted = false;
        for (const auto& b : c().boxes) anyInverted |= inverted(*scene.ctx, b.left, b.top);
        // The two exercises differ on purpose: the rhythm exercise returns with no box inverted,
        // the pitch contour with the right box still inverted.
        EXPECT_EQ(anyInverted, c().invertedWhenTestModeStops);
        // The answer was clicked 0.5 s after the playing ended; the inversion holds 1.0 s.
        const double answeredAt = count * (0.3 + c().playLength_s + 0.5 + 0.2 + 1.3) - 1.5;
        // A wrong answer's sweep holds the exercise for 16 half ticks.
        const bool lastWrong = scene.device.tones.back().frequency_hz == 52;
        // answeredAt adds up whole rounds and takes off the last 1.5 s, the answer's 0.2 s click
        // and the 1.3 s wait after it. For the rhythm exercise with a count of 1 that is 3.8 - 1.5
        // = 2.3 s, the moment the answer is pressed.
        const double judgedAt = answeredAt + (lastWrong ? 16 * 0.5 / kClockTicksPerSecond : 0.0);
        EXPECT_NEAR(scene.device.now_s(), judgedAt + (c().invertedWhenTestModeStops ? 1.0 : 0.0), 0.005) << count;
    }
}

TEST_P(QuestionLoopTest, WithoutImagesOnlyTheRhythmExerciseHidesThePointerToBlink) {
    for (const double at : {1.9, 2.1, 2.3}) {
        Scene scene(ScriptWriter().wait(at).text);
        prepareExercise(scene);
        scene.play([&](Context& x) { c().run(x, c().level); });
        // The exact comparison of doubles works because at is a copy of the same literal and
        // nothing has been computed from it.
        const bool hidden = c().layout.blinkWithoutImage && at == 2.1;
        EXPECT_EQ(scene.device.pointerVisible(), !hidden) << at;
    }
}

TEST_P(QuestionLoopTest, FirstBlinkAfterThePlaying) {
    TempDir dir;
    const int image = c().layout.blinkImage;
    dir.write(imageFileName(image), solidImageFile(16, 8, kBlinkColour));
    ScriptWriter w;
    w.wait(0.3);
    clickStart(w);
    // The playing starts at the press at 0.3 s, so this is when it ends. The samples are taken
    // relative to it.
    const double labelAt = 0.3 + c().playLength_s;
    const double samples[] = {0.1, 1.0, 2.1};
    double now = 0.5;
    for (double s : samples) {
        // Script waits are relative, so the time already used is taken off and now is moved on
        // after each shot. It begins at 0.5, the first wait plus the click. For the rhythm
        // exercise the first wait is 1.8 + 0.1 - 0.5 = 1.4 s.
        w.wait(labelAt + s - now).line("shot s");
        now = labelAt + s;
    }
    Scene scene(w.text, dir.path());
    prepareExercise(scene);
    scene.ctx->state.presentFlags[image] = 1;
    scene.play([&](Context& x) { c().run(x, c().level); });
    ASSERT_EQ(scene.device.shots.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const bool blinking =
            scene.device.shots[i].page[(c().layout.blinkY + 2) * kScreenWidth + c().layout.blinkX + 2] ==
            kBlinkColour;
        // The rhythm exercise blinks in the sample at 2.1 s alone. The pitch contour blinks at 0.1
        // s and again at 2.1 s, where its second blink, one period after the first, is caught by
        // the last condition. Neither may blink at 1.0 s.
        const bool expected = std::abs(samples[i] - c().firstBlinkAfterPlaying_s) < 0.2 || samples[i] > 2.0;
        EXPECT_EQ(blinking, expected) << samples[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Exercises, QuestionLoopTest, testing::Values(kRhythm, kPitch),
                         [](const testing::TestParamInfo<ExerciseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// The blink stands between two polls of the waiting loop: its 0.2 s is a wait within the loop,
// so a front end keeps a click made during it for the next poll instead of dropping it as a
// click made while a question plays.
class WaitKindDevice : public HeadlessDevice {
public:
    using HeadlessDevice::HeadlessDevice;
    struct Wait {
        double from_s, to_s;
        bool withinLoop;
    };
    std::vector<Wait> waits;
    void idle(double deadline_s) override {
        // The wait is noted before the base class moves the time on, as from_s would otherwise
        // read the end. A deadline already reached is no wait and is left out.
        if (deadline_s > now_s()) waits.push_back({now_s(), deadline_s, false});
        HeadlessDevice::idle(deadline_s);
    }
    void idleWithinLoop(double deadline_s) override {
        if (deadline_s > now_s()) waits.push_back({now_s(), deadline_s, true});
        // The base class's idle is named outright, so the override above is not entered and the
        // wait is recorded once, as one within the loop. Time passes just as in a plain wait.
        HeadlessDevice::idle(deadline_s);
    }
};

TEST(BlinkWait, IsAWaitWithinTheLoop) {
    TempDir dir;
    dir.write(imageFileName(11), solidImageFile(16, 8, kBlinkColour));
    WaitKindDevice device(parseScript("wait 4.5\n"));
    Context ctx(device);
    ctx.options.directory = dir.path();
    ctx.state.presentFlags[11] = 1;
    ExerciseRun run;
    run.layout = rhythmLayout();
    loadImage(ctx, 11, 1);
    showPointer(ctx);
    restartBlinkTimer(ctx, run);
    // Nothing is pressed, so the wait can end only with the script, which throws ProgramEnd. At
    // 4.5 s the blinks of 2 and 4 s are over and the one of 6 s is not reached.
    EXPECT_THROW(waitForClick(ctx, run), ProgramEnd);
    ASSERT_EQ(device.waits.size(), 2u);  // the blinks at 2 s and 4 s
    for (const auto& w : device.waits) {
        EXPECT_TRUE(w.withinLoop);
        EXPECT_NEAR(w.to_s - w.from_s, 0.2, 1e-3);
    }
}

struct BlinkClickCase {
    const char* name;
    const char* script;  // the blink runs from 2.0 to 2.2 s
};

class BlinkClick : public testing::TestWithParam<BlinkClickCase> {};

// A click made while the mascot blinks is the loop's click, headless as on the desktop; so is a
// click the loop reads in the very poll at which the blink falls due (the blink between that
// poll and the loop's test of the buttons does not take it away). Either is seen as the blink
// ends.
TEST_P(BlinkClick, IsTheLoopsClick) {
    TempDir dir;
    dir.write(imageFileName(11), solidImageFile(16, 8, kBlinkColour));
    HeadlessDevice device{std::string(GetParam().script)};
    Context ctx(device);
    ctx.options.directory = dir.path();
    ctx.state.presentFlags[11] = 1;
    ExerciseRun run;
    run.layout = rhythmLayout();
    loadImage(ctx, 11, 1);
    showPointer(ctx);
    restartBlinkTimer(ctx, run);
    // If the click were lost, the wait would run on to the end of the script and throw, so
    // returning at all shows that the click was kept. The time below then shows that it was taken
    // as the blink ended.
    EXPECT_NO_THROW(waitForClick(ctx, run));
    EXPECT_NEAR(device.now_s(), 2.2, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    BlinkWait, BlinkClick,
    testing::Values(BlinkClickCase{"during_the_blink", "wait 2.05\ndown\nwait 0.05\nup\nwait 3\n"},
                    // The press comes at 1.9995 s; the first poll after it
                    // (1 ms a poll) is past the period.
                    BlinkClickCase{"read_as_the_blink_falls_due", "wait 1.9995\ndown\nwait 0.0003\nup\nwait 3\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlinkWait, TheWrongNoteMascotsJumpIsAWaitWithinTheLoop) {
    TempDir dir;
    dir.write(imageFileName(12), solidImageFile(16, 8, 5));
    WaitKindDevice device(parseScript("wait 4.5\n"));
    Context ctx(device);
    ctx.options.directory = dir.path();
    prepareExercise(ctx, 3);
    ctx.state.presentFlags[12] = 1;
    EXPECT_THROW(wrongNoteExercise(ctx, 1), ProgramEnd);
    int jumps = 0;
    for (const auto& w : device.waits)
        if (std::abs(w.to_s - w.from_s - 0.2) < 1e-3) jumps += w.withinLoop ? 1 : -100;
    EXPECT_GE(jumps, 2);  // at 2 s and 4 s, each within the loop
}

// ---- The shared loop's order, with an exercise of hooks only ----

// An exercise that writes down each step of the loop it is given: a button of its own at
// (300..340, 300..330) that acts once a press, its answers on (400..600, 5..45).
struct RecordingExercise {
    // One word and a space for each hook called, in the order of the calls. The test compares the
    // whole string, so a hook called twice or out of turn shows up.
    std::string steps;
    // The hooks hold references to this object and to ctx, so both must outlive the loop that runs
    // them. The ExerciseSteps itself is returned by value.
    ExerciseSteps hooks(Context& ctx) {
        ExerciseSteps s;
        s.releaseBeforePromptClick = true;
        s.beforePrompt = [&] { steps += "prompt "; };
        s.onPromptClick = [&] { steps += "click "; };
        // True tells the loop that the click was used up here, and false lets it go on to its own
        // buttons. The release is awaited because a button held over several polls would otherwise
        // write "own" once for each of them.
        s.ownButton = [&] {
            if (!pointInRect(ctx, 300, 340, 300, 330)) return false;
            steps += "own ";
            waitForRelease(ctx);
            return true;
        };
        s.onStart = [&] { steps += "start "; };
        s.beforePlaying = [&](bool replay) { steps += replay ? "replay " : "first "; };
        s.play = [&] { steps += "play "; };
        // -1 means that the pointer is on no answer. Any other value is handed on to takeAnswer,
        // so the fixed 3 appears in the steps as "answer3".
        s.answerAt = [&] { return pointInRect(ctx, 400, 600, 5, 45) ? 3 : -1; };
        s.takeAnswer = [&](int answer) {
            steps += "answer" + std::to_string(answer) + " ";
            return AnswerStep::Answered;
        };
        s.judge = [&] { steps += "judge "; };
        s.afterCount = [&] { steps += "after "; };
        return s;
    }
};

TEST(ExerciseLoop, RunsTheHooksInTheLoopsOrder) {
    struct Case {
        int testCount;
        const char* steps;
    };
    // At the prompt: the own button, then START; while answering: the own button, a click
    // beside everything, BIS, then an answer.
    const std::string script = ScriptWriter()
                                   .wait(0.3)
                                   .click(320, 315)
                                   .click(150, 314)
                                   .wait(0.3)
                                   .click(320, 315)
                                   .click(630, 250)
                                   .click(150, 314)
                                   .wait(0.3)
                                   .click(500, 20)
                                   .wait(0.3)
                                   .text;
    // Both cases play the same clicks. With a test count of 1 the loop returns right after
    // judging, before afterCount; without test mode it calls afterCount and prompts again. "click"
    // is written at the prompt alone, ahead of the own button, and the click beside everything
    // writes nothing.
    for (const Case& c :
         {Case{1, "prompt click own click start first play own replay play answer3 judge "},
          Case{0, "prompt click own click start first play own replay play answer3 judge after prompt "}}) {
        Scene scene(script);
        Context& ctx = *scene.ctx;
        prepareExercise(scene);
        ctx.state.testMode = c.testCount > 0 ? 1 : 0;
        ctx.state.testQuestionCount = static_cast<int16_t>(c.testCount);
        RecordingExercise exercise;
        ExerciseRun run;
        run.layout = rhythmLayout();
        const bool returned = scene.play([&](Context& x) { runExerciseLoop(x, run, exercise.hooks(x)); });
        EXPECT_EQ(returned, c.testCount > 0);  // the test runner's stop, or still at the next prompt
        EXPECT_EQ(exercise.steps, c.steps);
        // The own button, the stray click and the replay must not count as questions, so one
        // answer makes one question in both cases.
        EXPECT_EQ(run.questionsAsked, 1);
    }
}

namespace {

// ---- The sound's start ----

struct SoundStartCase {
    const char* name;
    void (*run)(Context&, int);
    ScreenPlace start;
    // How long the resting sound takes to start, which is also how much later the question is
    // expected to begin.
    double wake_s;
};

void PrintTo(const SoundStartCase& c, std::ostream* os) {
    *os << c.name << ", the sound waking in " << c.wake_s << " s";
}

// Runs level 1 of the case's exercise on the device until its script ends.
void runQuestion(Device& device, const SoundStartCase& c) {
    Context ctx(device);
    // Both devices get the same 7, because the tones can be compared one by one only if both runs
    // ask the same question.
    prepareExercise(ctx, 7);
    try {
        c.run(ctx, 1);
    } catch (const ProgramEnd&) {}
}

class SoundStartTest : public testing::TestWithParam<SoundStartCase> {};

// START while the device's sound rests: the question plays once the sound runs, with every
// tone in it and its onsets spaced as on a device whose sound is always running.
TEST_P(SoundStartTest, TheQuestionPlaysWholeOnceTheSoundRuns) {
    const SoundStartCase c = GetParam();
    ScriptWriter w;
    // No answer is ever given, so the exercise stays with its one question until the script ends.
    // The 25 s have to cover the longest wake and the whole playing.
    w.wait(0.3).click(c.start).wait(25);
    HeadlessDevice awake(parseScript(w.text));
    runQuestion(awake, c);
    WakingSoundDevice resting(c.wake_s, w.text);
    runQuestion(resting, c);
    // With fewer than two tones there would be no spacing to compare, and the loop below would
    // pass without testing anything.
    ASSERT_GE(awake.tones.size(), 2u);
    ASSERT_EQ(resting.tones.size(), awake.tones.size());
    EXPECT_EQ(resting.lost, 0);
    // Only the first tone carries the delay: awake it starts at some time t, resting at t + 1.9
    // with a wake of 1.9 s. The later tones are compared by their distance from the first, to a
    // far closer tolerance.
    EXPECT_NEAR(resting.tones[0].start_s, awake.tones[0].start_s + c.wake_s, 0.002);
    const auto expected = startsFrom(awake.tones, 0), played = startsFrom(resting.tones, 0);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(played[i], expected[i], 1e-6) << "tone " << i;
        EXPECT_EQ(resting.tones[i].frequency_hz, awake.tones[i].frequency_hz) << "tone " << i;
    }
}

// The cases go by gtest's own numbers. Two of them share the name "rhythm", and gtest does not
// accept duplicate case names.
INSTANTIATE_TEST_SUITE_P(Exercises, SoundStartTest,
                         testing::Values(SoundStartCase{"rhythm", rhythmExercise, kHighStartButton, 1.9},
                                         SoundStartCase{"rhythm", rhythmExercise, kHighStartButton, 0.3},
                                         SoundStartCase{"pitch contour", pitchContourExercise, kStartButton, 1.9},
                                         SoundStartCase{"wrong note", wrongNoteExercise, kStartButton, 1.9},
                                         SoundStartCase{"note recognition", noteRecognitionExercise, kHighStartButton,
                                                        1.9}));

}  // namespace
