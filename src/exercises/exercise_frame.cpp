/*
 * Gives the exercises their common screen parts, waits and judging sounds, and a ready-made
 * question loop. An exercise either hands its hooks to runExerciseLoop or, like the bar lines and
 * the intervals, calls the pieces from a loop of its own. Both ways keep one ExerciseRun, whose
 * layout places the furniture and whose question count and blink timer carry over from question to
 * question. The waits for a click set a wake time before polling, so that the mascot's blink comes
 * on time, and a box is tested against the pointer held in the context.
 */
#include "exercises/exercise_frame.h"

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace {

constexpr double kBlinkPeriod_s = 2.0;
constexpr double kBlinkLength_s = 0.2;

std::string_view actionLabelText(const Texts& texts, ActionLabel kind) {
    switch (kind) {
        case ActionLabel::Start: return texts.actionStart.text;
        case ActionLabel::Playing: return texts.actionPlaying.text;
        case ActionLabel::Replay: return texts.actionReplay.text;
    }
    return "";
}

}  // namespace

void drawQuitButton(Context& ctx, int left, int top, int labelRow, int labelColumn) {
    drawOutlinedBox(ctx, left, top, kButtonWidth, kButtonHeight);
    // The label is placed by text row and column, the box by pixels, so moving the button means
    // changing both in the layout.
    printAt(ctx, labelRow, labelColumn, texts(ctx).quit.text);
}

void drawStartButton(Context& ctx, int top, int fillColour) {
    fillBox(ctx, kStartButtonLeft, top, kStartButtonLeft + kButtonWidth, top + kButtonHeight, fillColour);
    // The outline lies one pixel inside the fill: x 106 to 197 within 105 to 198.
    drawRectangle(ctx, kStartButtonLeft + 1, top + 1, kButtonWidth - 2, kButtonHeight - 2, 4);
}

void showActionLabel(Context& ctx, const ExerciseLayout& layout, ActionLabel kind) {
    printAt(ctx, layout.startLabelRow, layout.startLabelColumn, actionLabelText(texts(ctx), kind));
}

void setUpExerciseScreen(Context& ctx, const ExerciseLayout& layout) {
    clearScreen(ctx);
    floodFill(ctx, 0, 0, layout.backgroundColour, layout.backgroundColour);
    putImageIfPresent(ctx, layout.mascotImage, layout.mascotX, layout.mascotY);
    loadImage(ctx, layout.blinkImage, 1);
    if (layout.startFillColour >= 0) drawStartButton(ctx, layout.top, layout.startFillColour);
    drawQuitButton(ctx, layout.quitLeft, layout.top, layout.quitLabelRow, layout.quitLabelColumn);
}

// The blink stands between two polls of a waiting loop: a click made during it still counts.
void blinkMascot(Context& ctx, const ExerciseRun& run) {
    const ExerciseLayout& layout = run.layout;
    const bool present = ctx.state.presentFlags[layout.blinkImage] != 0;
    // With blinkWithoutImage the function goes on without a picture, and only the pointer's
    // absence marks the blink.
    if (!present && !layout.blinkWithoutImage) return;
    hidePointer(ctx);
    if (layout.blinkJumps) {
        const double t0_s = readClock(ctx);
        putImage(ctx, layout.blinkX, layout.blinkY, 1, PutMode::Copy);
        waitSecondsWithinLoop(ctx, t0_s, kBlinkLength_s);
        putImage(ctx, layout.mascotX, layout.mascotY, 1, PutMode::Copy);
    } else {
        // The pointer is already hidden here; otherwise the saved page would hold its picture and
        // restorePage would leave a stray copy.
        savePage(ctx);
        // Read before the picture is put, so the drawing time is part of the 0.2 s.
        const double t0_s = readClock(ctx);
        if (present) putImage(ctx, layout.blinkX, layout.blinkY, 1, PutMode::Copy);
        waitSecondsWithinLoop(ctx, t0_s, kBlinkLength_s);
        restorePage(ctx);
    }
    showPointer(ctx);
}

void restartBlinkTimer(Context& ctx, ExerciseRun& run) {
    run.blinkTimer = readClock(ctx);
    wakeBy(ctx, nextBlinkTime(run));
}

double nextBlinkTime(const ExerciseRun& run) {
    // A microsecond past the period, when "more than the period" is true.
    return run.blinkTimer + kBlinkPeriod_s + 1e-6;
}

void blinkIfDue(Context& ctx, ExerciseRun& run) {
    const double now = readClock(ctx);
    if (now - run.blinkTimer > kBlinkPeriod_s) {
        // The new period counts from this reading, taken before the blink, so the blink's own 0.2
        // s is part of it. A blink noticed at 12.1 s makes the next one due just after 14.1 s;
        // periods missed meanwhile are not made up.
        run.blinkTimer = now;
        // The blink ends by showing the pointer, which clears the buttons: a click read by the
        // poll just before it is still the loop's click.
        const int16_t buttons = ctx.state.pointer.buttons;
        blinkMascot(ctx, run);
        ctx.state.pointer.buttons = buttons;
    }
    wakeBy(ctx, nextBlinkTime(run));
}

// A button that is still down ends this wait at the first poll. A caller that needs a fresh press
// calls waitForRelease first.
void waitForClick(Context& ctx, ExerciseRun& run) {
    do {
        wakeBy(ctx, nextBlinkTime(run));
        pollInput(ctx);
        blinkIfDue(ctx, run);
    } while (!leftButtonAlone(ctx));
}

// Waits for all the buttons, not just the left one, and does not blink the mascot meanwhile.
void waitForRelease(Context& ctx) {
    do pollInput(ctx);
    while (ctx.state.pointer.buttons != 0);
}

void holdForSpanOrNewClick(Context& ctx, double span_s) {
    const double t0_s = readClock(ctx);
    bool released = false;
    for (;;) {
        wakeBy(ctx, t0_s + span_s);
        pollInput(ctx);
        if (readClock(ctx) - t0_s >= span_s) return;
        // Anything other than the left button alone counts as a release, even a second button held
        // with it. Only after that can the left button alone end the wait early.
        if (!leftButtonAlone(ctx)) released = true;
        else if (released) return;
    }
}

void rightAnswerSound(Context& ctx) {
    playTone(ctx, 600, 2);
}

void completeAnswerSound(Context& ctx) {
    playTone(ctx, 500, 2);
}

void wrongAnswerSound(Context& ctx) {
    // Seventeen falling tones, from 100 down to 52 in steps of 3.
    for (int f = 100; f >= 50; f -= 3) playTone(ctx, f, 0.5);
}

void invertAnswerBox(Context& ctx, const ExerciseRun& run, const AnswerBox& box) {
    // All boxes share the one save area of the layout, so an inverted box must be restored before
    // another is inverted, or its original pixels are lost.
    saveBlock(ctx, box.left, box.top, box.right, box.bottom, run.layout.boxSaveArea);
    putImage(ctx, box.left, box.top, run.layout.boxSaveArea, PutMode::InvertedCopy);
}

void restoreAnswerBox(Context& ctx, const ExerciseRun& run, const AnswerBox& box) {
    putImage(ctx, box.left, box.top, run.layout.boxSaveArea, PutMode::Copy);
}

void countQuestion(Context& ctx, ExerciseRun& run) {
    ++run.questionsAsked;
    const ExerciseLayout& layout = run.layout;
    // With scoreWithNextQuestion the exercise itself has to show the score when it paints the next
    // question, as the bar lines do.
    if (!layout.scoreWithNextQuestion) showScore(ctx, layout.scoreRow, layout.scoreColumn, run.questionsAsked);
}

bool testModeStop(const Context& ctx, const ExerciseRun& run) {
    // The match is exact, so this has to be asked after each count; once the number is passed, the
    // run would not stop here.
    return ctx.state.testMode == 1 && ctx.state.testQuestionCount == run.questionsAsked;
}

namespace {

AnswerBox buttonBox(int left, int top) {
    // The fields go left, right, top, bottom, not corner by corner. The bar lines' QUIT at (442,
    // 318) becomes 442, 535, 318, 340.
    return {static_cast<int16_t>(left), static_cast<int16_t>(left + kButtonWidth), static_cast<int16_t>(top),
            static_cast<int16_t>(top + kButtonHeight)};
}

}  // namespace

AnswerBox quitButtonBox(const ExerciseLayout& layout) {
    return buttonBox(layout.quitLeft, layout.top);
}

AnswerBox startButtonBox(const ExerciseLayout& layout) {
    return buttonBox(kStartButtonLeft, layout.top);
}

AnswerBox insideBy(const AnswerBox& box, int by) {
    return {static_cast<int16_t>(box.left + by), static_cast<int16_t>(box.right - by),
            static_cast<int16_t>(box.top + by), static_cast<int16_t>(box.bottom - by)};
}

bool inQuitButton(const Context& ctx, const ExerciseLayout& layout) {
    return inAnswerBox(ctx, quitButtonBox(layout));
}

bool inStartButton(const Context& ctx, const ExerciseLayout& layout) {
    return inAnswerBox(ctx, startButtonBox(layout));
}

bool inAnswerBox(const Context& ctx, const AnswerBox& box) {
    return pointInRect(ctx, box.left, box.right, box.top, box.bottom);
}

int answerBoxAt(const Context& ctx, std::span<const AnswerBox> boxes) {
    for (size_t i = 0; i < boxes.size(); ++i)
        if (inAnswerBox(ctx, boxes[i])) return static_cast<int>(i);
    return -1;
}

void outlineAnswerBox(Context& ctx, const AnswerBox& box) {
    drawLine(ctx, box.left, box.top, box.left, box.bottom, 0);
    // Each drawLineTo goes on from where the previous line ended, so these calls depend on their
    // order.
    drawLineTo(ctx, box.right, box.bottom, 0);
    drawLineTo(ctx, box.right, box.top, 0);
    drawLineTo(ctx, box.left, box.top, 0);
}

void judgeAnswer(Context& ctx, bool right, void (*rightSound)(Context&)) {
    if (!right) {
        wrongAnswerSound(ctx);
        return;
    }
    // rightSound is called directly, so it has to point to a function; a wrong answer returns
    // above and leaves correctCount as it was.
    rightSound(ctx);
    ++ctx.state.correctCount;
}

namespace {

void call(const std::function<void()>& hook) {
    // Calling an empty std::function throws, so optional hooks are tested first.
    if (hook) hook();
}

bool ownButtonClicked(const ExerciseSteps& steps) {
    return steps.ownButton && steps.ownButton();
}

// The prompt: true once START is clicked, false for QUIT.
bool promptForStart(Context& ctx, ExerciseRun& run, const ExerciseSteps& steps) {
    const ExerciseLayout& layout = run.layout;
    for (;;) {
        // Inside the loop, so a click that neither starts nor quits sends the pointer home again,
        // if the layout has a home, and prints the labels anew.
        setPointerPosition(ctx, layout.homeX, layout.homeY);
        if (steps.showPromptLabels) steps.showPromptLabels();
        else showActionLabel(ctx, layout, ActionLabel::Start);
        showPointer(ctx);
        if (steps.restartBlinkAtPrompt) restartBlinkTimer(ctx, run);
        if (steps.releaseBeforePromptClick) waitForRelease(ctx);
        waitForClick(ctx, run);
        hidePointer(ctx);
        // Runs for every click, including one on QUIT, before it is known what was hit.
        call(steps.onPromptClick);
        if (inQuitButton(ctx, layout)) return false;
        if (ownButtonClicked(steps)) continue;
        if (inStartButton(ctx, layout)) return true;
    }
}

AnswerStep waitForAnswerClick(Context& ctx, ExerciseRun& run, const ExerciseSteps& steps) {
    for (;;) {
        showPointer(ctx);
        if (steps.restartBlinkAtAnswer) restartBlinkTimer(ctx, run);
        waitForRelease(ctx);  // the press that started the playing, or a click beside the answers
        waitForClick(ctx, run);
        hidePointer(ctx);
        if (inQuitButton(ctx, run.layout)) return AnswerStep::Quit;
        if (inStartButton(ctx, run.layout)) return AnswerStep::Replay;  // the BIS button
        if (ownButtonClicked(steps)) continue;
        const int answer = steps.answerAt ? steps.answerAt() : -1;
        // A click on no answer falls through to another round, which first waits for the button to
        // be released.
        if (answer >= 0) return steps.takeAnswer ? steps.takeAnswer(answer) : AnswerStep::Answered;
    }
}

// The playing and the wait for the answer, again after each BIS: false for QUIT.
bool listenAndAnswer(Context& ctx, ExerciseRun& run, const ExerciseSteps& steps) {
    // replay is false for a question's first playing and true for each later one, which lets
    // beforePlaying tell them apart.
    for (bool replay = false;; replay = true) {
        if (steps.beforePlaying) steps.beforePlaying(replay);
        showActionLabel(ctx, run.layout, ActionLabel::Playing);
        // The playing's times count from when the sound runs: a rhythm takes its origin before
        // its first tone.
        awaitSound(ctx);
        call(steps.play);
        showActionLabel(ctx, run.layout, ActionLabel::Replay);
        // An exercise's own wait replaces the shared one completely, so it must deal with QUIT and
        // BIS itself and return the matching step.
        const AnswerStep step = steps.waitForAnswer ? steps.waitForAnswer() : waitForAnswerClick(ctx, run, steps);
        if (step != AnswerStep::Replay) return step == AnswerStep::Answered;
    }
}

}  // namespace

void runExerciseLoop(Context& ctx, ExerciseRun& run, const ExerciseSteps& steps) {
    for (;;) {
        call(steps.beforePrompt);
        if (!promptForStart(ctx, run, steps)) return;
        // Runs once per question; a replay stays inside listenAndAnswer and does not come back
        // here.
        call(steps.onStart);
        if (!listenAndAnswer(ctx, run, steps)) return;
        // The judging precedes the count, so during judge questionsAsked still holds the number of
        // earlier questions.
        call(steps.judge);
        countQuestion(ctx, run);
        if (testModeStop(ctx, run)) return;
        call(steps.afterCount);
    }
}
