#pragma once
// What the exercises share: the screen furniture, the mascot's blink, the waits for a click,
// the judging sounds, the inverted answer box and the prompt -> listen -> answer loop.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/context.h"

struct AnswerBox {
    int16_t left = 0, right = 0, top = 0, bottom = 0;  // inclusive
};

// The QUIT and START buttons: kButtonWidth x kButtonHeight pixels past their top left corner,
// edges included; drawn and hit-tested from these numbers.
constexpr int kButtonWidth = 93, kButtonHeight = 22;
constexpr int kStartButtonLeft = 105;

struct ExerciseLayout {
    int backgroundColour = ega::kWhite;
    int mascotImage = 0, mascotX = 0, mascotY = 0;
    int blinkImage = 0, blinkX = 0, blinkY = 0;
    // The rhythm exercise hides the pointer for the blink's 0.2 s even without its image.
    bool blinkWithoutImage = false;
    // The mascot itself jumps to (blinkX, blinkY) and back to its place, no page saved, so the
    // strip the jump uncovers keeps what the jump drew there (blinkImage is the mascot's).
    bool blinkJumps = false;
    int top = 0;  // the button row's top y
    int quitLeft = 10;
    int quitLabelRow = 0, quitLabelColumn = 0;
    int startFillColour = -1;  // -1: no START button
    int startLabelRow = 0, startLabelColumn = 0;
    int homeX = -1, homeY = -1;  // pointer home, -1: not moved
    int scoreRow = 0, scoreColumn = 0;
    // The score is shown when the next question's screen is painted, not when it is counted.
    bool scoreWithNextQuestion = false;
    int boxSaveArea = 0;  // imageBuffer element of the saved answer box
};

// The per-call state every exercise keeps.
struct ExerciseRun {
    ExerciseLayout layout;
    int16_t questionsAsked = 0;
    int answerIndex = 0;
    double blinkTimer = 0;  // seconds of the program clock at the last blink or restart of the blink period
    bool highlightShown = false;
};

enum class ActionLabel { Start, Playing, Replay };

// Background, mascot, blink image loaded, START (if any) and QUIT buttons.
void setUpExerciseScreen(Context& ctx, const ExerciseLayout& layout);
void drawQuitButton(Context& ctx, int left, int top, int labelRow, int labelColumn);
void drawStartButton(Context& ctx, int top, int fillColour);
void showActionLabel(Context& ctx, const ExerciseLayout& layout, ActionLabel kind);
void blinkMascot(Context& ctx, const ExerciseRun& run);
// Blinks the mascot when more than 2.0 s have passed since blinkTimer, restarting the period;
// the waiting loop's next pause ends at the next blink.
void blinkIfDue(Context& ctx, ExerciseRun& run);
// When the blink is next due.
double nextBlinkTime(const ExerciseRun& run);
// Polls until the left button alone (or Enter), blinking the mascot every 2.0 s.
void waitForClick(Context& ctx, ExerciseRun& run);
void waitForRelease(Context& ctx);
// Waits span_s or until a new press of the left button alone (a button still held from the
// answering click does not end it).
void holdForSpanOrNewClick(Context& ctx, double span_s);
void rightAnswerSound(Context& ctx);
void wrongAnswerSound(Context& ctx);
// The sound of an answer right as a whole, where each of its parts has had rightAnswerSound
// (the bar lines) or where the exercise has its own (the wrong note).
void completeAnswerSound(Context& ctx);
void invertAnswerBox(Context& ctx, const ExerciseRun& run, const AnswerBox& box);
// Puts the block saved by invertAnswerBox back, undoing the inversion.
void restoreAnswerBox(Context& ctx, const ExerciseRun& run, const AnswerBox& box);
// Starts the blink period now (and wakes the next pause for its end).
void restartBlinkTimer(Context& ctx, ExerciseRun& run);
// Counts the judged question and shows the score at the layout's score cell.
void countQuestion(Context& ctx, ExerciseRun& run);
// True when the test runner's count of questions has been reached.
bool testModeStop(const Context& ctx, const ExerciseRun& run);
AnswerBox quitButtonBox(const ExerciseLayout& layout);
AnswerBox startButtonBox(const ExerciseLayout& layout);
// The box less `by` pixels on every side.
AnswerBox insideBy(const AnswerBox& box, int by);
bool inQuitButton(const Context& ctx, const ExerciseLayout& layout);
bool inStartButton(const Context& ctx, const ExerciseLayout& layout);
bool inAnswerBox(const Context& ctx, const AnswerBox& box);
// The position in boxes of the first box that holds the pointer, or -1 when none does.
int answerBoxAt(const Context& ctx, std::span<const AnswerBox> boxes);
// The box's outline in colour 0: down the left edge, along the bottom, up the right, back along the top.
void outlineAnswerBox(Context& ctx, const AnswerBox& box);
// The judging sound of the answer, and the count of right answers.
void judgeAnswer(Context& ctx, bool right, void (*rightSound)(Context&) = rightAnswerSound);

// ---- The prompt -> listen -> answer loop ------------------------------------------------------

// What a click while waiting for an answer comes to.
enum class AnswerStep { Quit, Replay, Answered };

// What an exercise adds to the shared loop; a hook left empty does nothing. The loop: a
// prompt until START (or QUIT), then the playing between the PLAYING and BIS labels and the
// wait for the answer, again after each replay; then the judging, the count and the test
// runner's stop.
struct ExerciseSteps {
    // Before each question's prompt: a new question drawn, the screen painted.
    std::function<void()> beforePrompt;
    // The prompt's labels, printed before each wait at the prompt; empty: the START label.
    std::function<void()> showPromptLabels;
    // The blink period starts again at each wait at the prompt, and at each wait for the answer.
    bool restartBlinkAtPrompt = false;
    bool restartBlinkAtAnswer = false;
    // The prompt lets go of a held button before each wait for a click.
    bool releaseBeforePromptClick = false;
    // Every click at the prompt, as soon as the pointer is hidden.
    std::function<void()> onPromptClick;
    // A button of the exercise's own (the reference tone), at the prompt and while waiting for
    // the answer: true when the click was on it and has been dealt with.
    std::function<bool()> ownButton;
    // START clicked at the prompt.
    std::function<void()> onStart;
    // Before each playing, replay true after BIS.
    std::function<void(bool replay)> beforePlaying;
    // The question played (between the PLAYING and BIS labels).
    std::function<void()> play;
    // The whole wait for the answer, when the exercise has its own; empty: the shared wait for
    // a click on QUIT, BIS, the exercise's own button or an answer (answerAt, takeAnswer).
    std::function<AnswerStep()> waitForAnswer;
    // The answer under the click, -1 for none.
    std::function<int()> answerAt;
    // The answer clicked: Answered, unless what follows it (a row of notes to click) ends in
    // QUIT or BIS. Empty: Answered.
    std::function<AnswerStep(int answer)> takeAnswer;
    // The judging, before the question is counted.
    std::function<void()> judge;
    // After the count, when the test runner has not stopped the exercise.
    std::function<void()> afterCount;
};

// Runs the loop until QUIT or the test runner's stop.
void runExerciseLoop(Context& ctx, ExerciseRun& run, const ExerciseSteps& steps);
