#include "exercises/note_recognition.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "exercises/exercise_frame.h"
#include "exercises/exercises.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/staff.h"

namespace {

constexpr std::string_view kPlayableOrder = "3547081629";

constexpr int kBackgroundColour = ega::kLightCyan;
constexpr int kBlinkImage = 7;
constexpr int kAnswerRowSave = 16000;  // imageBuffer element of the saved answer row
constexpr int kReferenceHz = 440;
constexpr double kNoteSpacing_s = 1.0;  // between the notes of a question
constexpr int kDotColour = 2;           // playable notes
constexpr int kCorrectionColour = 5;    // the note the correction is playing
constexpr int kCorrectedColour = 14;    // a note the correction has played

struct PaintedImage {
    int slot, x, y;
};
constexpr PaintedImage kPaintedImages[] = {{5, 0, 0}, {6, 270, 258}, {25, 392, 48}};

constexpr ExerciseLayout kLayout{
    .backgroundColour = kBackgroundColour,
    .mascotImage = 25,
    .mascotX = 392,
    .mascotY = 48,
    .blinkImage = kBlinkImage,
    .blinkX = 396,
    .blinkY = 46,
    .top = 303,
    .quitLeft = 10,
    .quitLabelRow = 23,
    .quitLabelColumn = 5,
    .startFillColour = ega::kLightGreen,
    .startLabelRow = 23,
    .startLabelColumn = 16,
    .homeX = 110,
    .homeY = 300,
    .scoreRow = 25,
    .scoreColumn = 1,
    .boxSaveArea = kAnswerRowSave,
};

// The state of one call.
struct Listening {
    ExerciseRun run;
    int level = 1;
    std::string playable;
    std::array<std::string, 10> noteNames;
    std::string question;
    int errorCount = 0;
    bool answerRowSaved = false;  // the answer row's area is in the buffer, covered by boxes
};

int noteOf(char digit) {
    return std::clamp(digit - '0', 0, 9);
}

void playNote(Context& ctx, int note, double ticks) {
    playTone(ctx, ctx.state.noteFrequencies[note], ticks);
}

// The A button: drawn over these pixels, it answers from one pixel inside its left, top and
// right edges to one below its bottom.
constexpr AnswerBox kReferenceButton{200, 250, 304, 324};

bool inReferenceButton(const Context& ctx) {
    const AnswerBox& b = kReferenceButton;
    return pointInRect(ctx, b.left + 1, b.right - 1, b.top + 1, b.bottom + 1);
}

bool inStaffArea(const Context& ctx) {
    return pointInRect(ctx, 14, 384, 145, 269);
}

// The reference A, once per press: the press is over before the caller waits again.
void playReference(Context& ctx) {
    playTone(ctx, kReferenceHz, 2);
    showPointer(ctx);
    waitForRelease(ctx);
    hidePointer(ctx);
}

void printInReferenceButton(Context& ctx, std::string_view text) {
    printAt(ctx, 23, 28, text);
}

void drawPlayableDots(Context& ctx, const Listening& l) {
    for (char d : l.playable) drawScaleDot(ctx, noteOf(d), kDotColour);
}

void drawReferenceButton(Context& ctx) {
    const AnswerBox& b = kReferenceButton;
    drawOutlinedBox(ctx, b.left, b.top, b.right - b.left, b.bottom - b.top);
    printInReferenceButton(ctx, texts(ctx).referenceButton.text);
}

void drawListeningStaff(Context& ctx) {
    for (int y = 150; y <= 230; y += 20) fillShape(ctx, 10, y, 3, "R375D3L375U3");
    fillShape(ctx, 10, 250, 3, "R36D3L36U3");
}

void paintScreen(Context& ctx, Listening& l) {
    clearScreen(ctx);
    floodFill(ctx, 0, 0, kBackgroundColour, kBackgroundColour);
    for (const auto& image : kPaintedImages) putImageIfPresent(ctx, image.slot, image.x, image.y);
    loadImage(ctx, kBlinkImage, 1);
    for (int j = 0; j < 10; ++j) l.noteNames[j] = texts(ctx).noteNames[static_cast<size_t>(j)].text;
    l.playable = playableNotes(l.level);
    const ExerciseLayout& layout = l.run.layout;
    drawStartButton(ctx, layout.top, layout.startFillColour);
    drawQuitButton(ctx, layout.quitLeft, layout.top, layout.quitLabelRow, layout.quitLabelColumn);
    drawReferenceButton(ctx);
    drawListeningStaff(ctx);
    drawPlayableDots(ctx, l);
}

void putBackAnswerRow(Context& ctx, Listening& l) {
    putImage(ctx, 60, 100, kAnswerRowSave, PutMode::Copy);
    l.answerRowSaved = false;
}

void showPromptLabels(Context& ctx, const Listening& l) {
    const ExerciseLayout& layout = l.run.layout;
    printAt(ctx, layout.startLabelRow, layout.startLabelColumn, texts(ctx).listeningStart.text);
    printInReferenceButton(ctx, texts(ctx).referencePrompt.text);
}

bool referenceClicked(Context& ctx) {
    if (!inReferenceButton(ctx)) return false;
    playReference(ctx);
    return true;
}

// The notes of a question are a second apart, timed from one origin, the clock reading after
// the first note starts: note k's second ends at k seconds from it, so that a wait that ends a
// little late does not delay the notes after it.
void listen(Context& ctx, const Listening& l) {
    double origin_s = 0;
    for (size_t k = 0; k < l.question.size(); ++k) {
        stopTone(ctx);
        playNote(ctx, noteOf(l.question[k]), 4);
        if (k == 0) origin_s = readClock(ctx);
        waitSeconds(ctx, origin_s, kNoteSpacing_s * static_cast<double>(k + 1));
    }
}

void openAnswerRow(Context& ctx, Listening& l) {
    saveBlock(ctx, 60, 100, 340, 120, kAnswerRowSave);
    l.answerRowSaved = true;
    for (int i = 1; i <= static_cast<int>(l.question.size()); ++i) {
        fillShape(ctx, 60 + 40 * i, 100, 0, rectanglePath(40, 20));
        drawRectangle(ctx, 60 + 40 * i, 100, 40, 20, 15);
    }
    l.errorCount = 0;
}

// Takes the answer note by note into the boxes of the answer row.
AnswerStep answer(Context& ctx, Listening& l) {
    for (int i = 1; i <= static_cast<int>(l.question.size()); ++i) {
        for (;;) {
            showPointer(ctx);
            waitForClick(ctx, l.run);
            hidePointer(ctx);
            if (inQuitButton(ctx, l.run.layout)) {
                putBackAnswerRow(ctx, l);
                return AnswerStep::Quit;
            }
            if (inStartButton(ctx, l.run.layout)) {
                putBackAnswerRow(ctx, l);
                return AnswerStep::Replay;
            }
            if (referenceClicked(ctx)) continue;
            if (inStaffArea(ctx)) break;
        }
        const int j = std::clamp((ctx.state.pointer.x - 14) / 38, 0, 9);
        const bool right = j == noteOf(l.question[i - 1]);
        if (!right) ++l.errorCount;
        fillBox(ctx, 40 * i + 61, 101, 40 * i + 99, 119, right ? 2 : 4);
        printInReferenceButton(ctx, l.noteNames[j]);
        playNote(ctx, j, 1);
        showPointer(ctx);
        waitForRelease(ctx);
        hidePointer(ctx);
    }
    return AnswerStep::Answered;
}

// Plays the question again, naming each note and marking it on the scale; the notes are a
// second apart from one origin, as in the listening.
void playCorrection(Context& ctx, const Listening& l) {
    double origin_s = 0;
    for (size_t k = 0; k < l.question.size(); ++k) {
        const int d = noteOf(l.question[k]);
        stopTone(ctx);
        playNote(ctx, d, 4);
        printInReferenceButton(ctx, l.noteNames[d]);
        if (k == 0) origin_s = readClock(ctx);
        drawScaleDot(ctx, d, kCorrectionColour);
        waitSeconds(ctx, origin_s, kNoteSpacing_s * static_cast<double>(k + 1));
        drawScaleDot(ctx, d, kCorrectedColour);
    }
}

}  // namespace

std::string playableNotes(int level) {
    level = std::clamp(level, 1, 10);
    return std::string(kPlayableOrder.substr(0, std::min(level + 1, 10)));
}

int notesPerQuestion(int level) {
    switch (std::clamp(level, 1, 10)) {
        case 1: return 2;
        case 2: return 3;
        case 10: return 6;
        default: return 4;
    }
}

std::string noteQuestion(Context& ctx, int level) {
    const std::string playable = playableNotes(level);
    const int p = static_cast<int>(playable.size());
    std::string question;
    for (int k = notesPerQuestion(level); k > 0; --k) question += playable[randomBelow(ctx, p)];
    return question;
}

void noteRecognitionExercise(Context& ctx, int level) {
    Listening l;
    l.run.layout = kLayout;
    l.level = std::clamp(level, 1, 10);
    paintScreen(ctx, l);
    ExerciseSteps steps;
    steps.showPromptLabels = [&] { showPromptLabels(ctx, l); };
    steps.restartBlinkAtPrompt = true;
    steps.onPromptClick = [&] {
        if (l.answerRowSaved) putBackAnswerRow(ctx, l);
    };
    steps.ownButton = [&] { return referenceClicked(ctx); };
    steps.onStart = [&] {
        drawPlayableDots(ctx, l);
        l.question = noteQuestion(ctx, l.level);
    };
    steps.play = [&] { listen(ctx, l); };
    steps.answerAt = [&] { return inStaffArea(ctx) ? 0 : -1; };
    steps.takeAnswer = [&](int) {
        openAnswerRow(ctx, l);
        return answer(ctx, l);
    };
    steps.judge = [&] {
        if (l.errorCount == 0) ++ctx.state.correctCount;
        else playCorrection(ctx, l);
    };
    runExerciseLoop(ctx, l.run, steps);
}
