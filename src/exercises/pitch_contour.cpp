/*
 * Each question fills the level's boxes with different random melodies drawn as contours, plays
 * one of them and checks which box is clicked. pitchContourExercise ties this together: its
 * lambdas go into ExerciseSteps, and runExerciseLoop calls them in turn. They share run, boxes,
 * level and melodies by reference, so these locals must live until the loop returns. The melodies
 * have to be drawn before the prompt, because the click there only picks an index among them;
 * playing and judging then both rely on run.answerIndex.
 */
#include "exercises/pitch_contour.h"

#include <algorithm>

#include "exercises/exercises.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/rounding.h"
#include "platform/sound.h"

namespace {

// A row must allow at least as many different melodies as it has boxes, or drawQuestion would
// never finish. The tightest is level 1, with 2 x 2 x 2 = 8 melodies for 4 boxes.
constexpr ContourLevel kLevels[10] = {
    {"35", 3, 4, 1.4},   {"345", 3, 4, 1.4},  {"345", 4, 4, 1.4},  {"345", 5, 6, 1.0},  {"345", 6, 6, 1.0},
    {"0345", 3, 6, 1.0}, {"0345", 4, 6, 1.0}, {"0345", 5, 6, 1.0}, {"0345", 6, 6, 1.0}, {"0345", 7, 6, 1.0},
};

constexpr double kNoteSpacing_s = 1.0;
constexpr double kInversion_s = 1.0;
constexpr double kContourHeight = 40;  // pixels from the lowest to the highest pitch at scale 1
constexpr int kContourWidth = 320;     // pixels from the first note to the last

using Melodies = std::array<std::string, kContourBoxCount>;
using Boxes = std::array<AnswerBox, kContourBoxCount>;

// New melodies, all different, and their boxes drawn over the old ones.
void drawQuestion(Context& ctx, ExerciseRun& run, const Boxes& boxes, const ContourLevel& level, Melodies& melodies) {
    for (int k = 0; k < level.boxes; ++k) {
        bool repeated = true;
        // Draws again until the melody differs from those of boxes 0..k-1. Entries from k on may
        // still hold the previous question's melodies and are not compared.
        while (repeated) {
            restartBlinkTimer(ctx, run);
            melodies[k] = makeMelody(ctx, level);
            repeated = std::find(melodies.begin(), melodies.begin() + k, melodies[k]) != melodies.begin() + k;
        }
        drawContourBox(ctx, boxes[k], melodies[k], level);
        blinkIfDue(ctx, run);
    }
}

}  // namespace

ContourLevel contourLevel(int level) {
    return kLevels[std::clamp(level, 1, 10) - 1];
}

constexpr ExerciseLayout kPitchContourLayout{
    .backgroundColour = ega::kLightGreen,
    .mascotImage = 8,
    .mascotX = 460,
    .mascotY = 50,
    .blinkImage = 9,
    .blinkX = 460,
    .blinkY = 30,
    .blinkWithoutImage = false,
    .top = 318,
    .quitLeft = 10,
    .quitLabelRow = 24,
    .quitLabelColumn = 5,
    .startFillColour = ega::kGreen,
    .startLabelRow = 24,
    .startLabelColumn = 16,
    .homeX = 110,
    .homeY = 312,
    .scoreRow = 1,
    .scoreColumn = 50,
    .boxSaveArea = 13500,
};

ExerciseLayout pitchContourLayout() {
    return kPitchContourLayout;
}

std::array<AnswerBox, kContourBoxCount> contourBoxes(double scale) {
    std::array<AnswerBox, kContourBoxCount> boxes;
    for (int k = 0; k < kContourBoxCount; ++k) {
        AnswerBox& b = boxes[k];
        b.left = 10;
        b.right = 350;
        // At scale 1 the boxes lie 52 pixels apart and are 49 high: box 0 spans 3..52, box 1
        // 55..104. At scale 1.4 the fourth box spans 242..311, still above the buttons at 318.
        b.top = static_cast<int16_t>(nearest((52.0 * k + 52) * scale - 49));
        b.bottom = static_cast<int16_t>(nearest(b.top + 49 * scale));
    }
    return boxes;
}

std::string makeMelody(Context& ctx, const ContourLevel& level) {
    std::string melody;
    // Keeps randomBelow from being asked for a number below 0 choices.
    if (level.alphabet.empty()) return melody;
    const int size = static_cast<int>(level.alphabet.size());
    for (int i = 0; i < level.notes; ++i) melody += level.alphabet[randomBelow(ctx, size)];
    return melody;
}

void drawContourBox(Context& ctx, const AnswerBox& box, std::string_view melody, const ContourLevel& level) {
    fillBox(ctx, box.left, box.top, box.right, box.bottom, 15);
    outlineAnswerBox(ctx, box);
    // At least 2 of each, so that neither division by pitches - 1 or notes - 1 is by zero.
    const int pitches = std::max(2, static_cast<int>(level.alphabet.size()));
    const int notes = std::max(2, level.notes);
    const int base = box.bottom - 5;
    // Height goes by place in the alphabet, not by musical interval: "345" at scale 1 gives steps
    // of 20 pixels, "0345" steps of 13.
    const int verticalStep = nearest(level.scale / (pitches - 1) * kContourHeight);
    const int horizontalStep = nearest(static_cast<double>(kContourWidth) / (notes - 1));
    int x = box.left + 10, previousX = 0, previousY = 0;
    for (size_t i = 0; i < melody.size(); ++i) {
        const size_t at = level.alphabet.find(melody[i]);
        // A note that is not in the alphabet is drawn at the lowest pitch.
        const int height = at == std::string_view::npos ? 0 : static_cast<int>(at);
        const int y = base - height * verticalStep;
        drawEllipse(ctx, x, y, 4, 1);
        if (i > 0) drawLine(ctx, previousX, previousY, x, y, 4);
        previousX = x, previousY = y;
        x += horizontalStep;
    }
}

void playMelody(Context& ctx, std::string_view melody) {
    // The notes keep their one-second spacing from the first note's start, so that the small
    // lateness with which each wait ends does not add up over the melody.
    double origin_s = 0;
    for (size_t i = 0; i < melody.size(); ++i) {
        const int digit = melody[i] - '0';
        // A character that is no digit stays silent but still takes its second.
        if (digit >= 0 && digit <= 9) playTone(ctx, ctx.state.noteFrequencies[digit], 1);
        if (i == 0) origin_s = readClock(ctx);
        waitSeconds(ctx, origin_s, kNoteSpacing_s * static_cast<double>(i + 1));
    }
}

void pitchContourExercise(Context& ctx, int levelNumber) {
    const ContourLevel level = contourLevel(levelNumber);
    ExerciseRun run;
    run.layout = pitchContourLayout();
    setUpExerciseScreen(ctx, run.layout);
    const Boxes boxes = contourBoxes(level.scale);
    Melodies melodies;
    int chosen = 0;
    ExerciseSteps steps;
    steps.beforePrompt = [&] { drawQuestion(ctx, run, boxes, level, melodies); };
    steps.releaseBeforePromptClick = true;
    // Every click at the prompt draws the answer.
    steps.onPromptClick = [&] { run.answerIndex = randomBelow(ctx, level.boxes); };
    steps.play = [&] { playMelody(ctx, melodies[run.answerIndex]); };
    // Only the boxes in use are tested, and their indices match those of melodies.
    steps.answerAt = [&] { return answerBoxAt(ctx, std::span(boxes).first(level.boxes)); };
    steps.takeAnswer = [&](int answer) {
        chosen = answer;
        return AnswerStep::Answered;
    };
    steps.judge = [&] {
        judgeAnswer(ctx, chosen == run.answerIndex);
        // The clock is read before the inversion is drawn, so the drawing time counts towards the
        // second it is shown.
        const double shown_s = readClock(ctx);
        invertAnswerBox(ctx, run, boxes[run.answerIndex]);
        waitSeconds(ctx, shown_s, kInversion_s);
    };
    runExerciseLoop(ctx, run, steps);
}
