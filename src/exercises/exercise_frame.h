#pragma once
// What the exercises share: the screen furniture, the mascot's blink, the waits for a click,
// the judging sounds and the inverted answer box.

#include <cstdint>
#include <span>

#include "platform/context.h"

struct AnswerBox {
    int16_t left = 0, right = 0, top = 0, bottom = 0;  // inclusive
};

struct ExerciseLayout {
    int backgroundColour = 15;
    int mascotImage = 0, mascotX = 0, mascotY = 0;
    int blinkImage = 0, blinkX = 0, blinkY = 0;
    // The rhythm exercise hides the pointer for the blink's 0.2 s even without its image.
    bool blinkWithoutImage = false;
    int top = 0;  // the button row's top y
    int quitLeft = 10;
    int quitLabelRow = 0, quitLabelColumn = 0;
    int startFillColour = -1;  // -1: no START button
    int startLabelRow = 0, startLabelColumn = 0;
    int homeX = -1, homeY = -1;  // pointer home, -1: not moved
    int scoreRow = 0, scoreColumn = 0;
    int boxSaveArea = 0;  // imageBuffer element of the saved answer box
};

// The per-call state every exercise keeps.
struct ExerciseRun {
    ExerciseLayout layout;
    int16_t questionsAsked = 0;
    int answerIndex = 0;
    double blinkTimer = 0;  // clock time of the last blink or restart of the blink period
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
void rightAnswerSound(Context& ctx);
void wrongAnswerSound(Context& ctx);
void invertAnswerBox(Context& ctx, const ExerciseRun& run, const AnswerBox& box);
// Puts the block saved by invertAnswerBox back, undoing the inversion.
void restoreAnswerBox(Context& ctx, const ExerciseRun& run, const AnswerBox& box);
// Starts the blink period now (and wakes the next pause for its end).
void restartBlinkTimer(Context& ctx, ExerciseRun& run);
// Counts the judged question and shows the score at the layout's score cell.
void countQuestion(Context& ctx, ExerciseRun& run);
// True when the test runner's count of questions has been reached.
bool testModeStop(const Context& ctx, const ExerciseRun& run);
bool inQuitButton(const Context& ctx, const ExerciseLayout& layout);
bool inStartButton(const Context& ctx, const ExerciseLayout& layout);
bool inAnswerBox(const Context& ctx, const AnswerBox& box);
// The position in boxes of the first box that holds the pointer, or -1 when none does.
int answerBoxAt(const Context& ctx, std::span<const AnswerBox> boxes);
// The box's outline in colour 0: down the left edge, along the bottom, up the right, back along the top.
void outlineAnswerBox(Context& ctx, const AnswerBox& box);
// The judging sound of the answer, and the count of right answers.
void judgeAnswer(Context& ctx, bool right);
