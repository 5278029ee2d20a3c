#include "exercises/intervals.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "exercises/exercise_frame.h"
#include "exercises/exercises.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/staff.h"

namespace {

// Second .. octave: the qualities each has (D diminished, m minor, M major, J perfect, A
// augmented), in the list's order, and the semitones of its diminished form. The list's entries
// follow the kinds and their qualities in this order; their names are the language's.
struct IntervalKind {
    std::string_view qualityCodes;
    int diminishedSemitones;
};

constexpr std::array<IntervalKind, 7> kIntervalKinds = {{
    {"DmMA", 0},
    {"DmMA", 2},
    {"DJA", 4},
    {"DJA", 6},
    {"DmMA", 7},
    {"DmMA", 9},
    {"DJA", 11},
}};

// Semitones above C4 of the natural note on staff steps 0..8 (C4 .. D5).
constexpr std::array<int, 9> kScaleSemitones = {0, 2, 4, 5, 7, 9, 11, 12, 14};

constexpr int kBackgroundColour = ega::kLightCyan;
constexpr int kHighlightSave = 16000;  // imageBuffer element of the saved list block
constexpr int kLowerNoteX = 150;
constexpr int kUpperNoteX = 300;
constexpr double kRightShown_s = 1.0;      // the pause after a right answer
constexpr double kCorrectionSpan_s = 2.0;  // the right entry shown after a wrong one

int kindsAsked(int level) {
    return level <= 6 ? level : 7;
}

// The lower note's accidental: none up to level 4, one sharp or flat at most from level 5,
// up to two at level 9.
int drawLowerAccidental(Context& ctx, int level) {
    if (level <= 4) return 0;
    if (level == 9) return 2 - randomBelow(ctx, 5);
    return 1 - randomBelow(ctx, 3);
}

// The white rules to the right of the list's columns: the two column rules and the box's
// inner outline.
constexpr std::array<int, 3> kColumnRightRuleX = {154, 297, 451};

// The highlight block of list column c (0..2) and row r (1..9): the 18 text cells of the
// column's labels and one pixel more, one text row and one pixel tall, stopping short of the
// rule to the column's right (which stands in the 18th cell of the first two columns, whose
// labels are shorter).
AnswerBox entryBox(int c, int r) {
    AnswerBox box;
    box.left = static_cast<int16_t>(144 * c + 16);
    box.right = static_cast<int16_t>(
        std::min(144 * c + 16 + kCellWidth * 18, kColumnRightRuleX[static_cast<size_t>(c)] - 1));
    box.top = static_cast<int16_t>(kCellHeight * r);
    box.bottom = static_cast<int16_t>(kCellHeight * r + kCellHeight);
    return box;
}

AnswerBox entryBox(int entry) {
    const int c = (entry - 1) / 9;
    return entryBox(c, entry - 9 * c);
}

constexpr ExerciseLayout kLayout{
    .backgroundColour = kBackgroundColour,
    .top = 318,
    .quitLeft = 8,
    .quitLabelRow = 24,
    .quitLabelColumn = 5,
    .scoreRow = 24,
    .scoreColumn = 40,
    .boxSaveArea = kHighlightSave,
};

void drawListBox(Context& ctx) {
    // The white outline stops short of the black box's right edge, at x 451.
    fillShape(ctx, 8, 7, 0, rectanglePath(446, 140));
    drawRectangle(ctx, 9, 8, 442, 138, 15);
    drawLine(ctx, 154, 8, 154, 146, 15);
    drawLine(ctx, 297, 8, 297, 146, 15);
    for (int e = 1; e <= kIntervalEntries; ++e) {
        const int c = (e - 1) / 9;
        printAt(ctx, 1 + e - 9 * c, 3 + 18 * c, intervalName(texts(ctx), e));
    }
}

void setUpScreen(Context& ctx, const ExerciseLayout& layout) {
    clearScreen(ctx);
    floodFill(ctx, 0, 0, kBackgroundColour, kBackgroundColour);
    putImageIfPresent(ctx, 22, 413, 69);
    drawListBox(ctx);
    putImageIfPresent(ctx, 5, 0, 165);
    drawQuitButton(ctx, layout.quitLeft, layout.top, layout.quitLabelRow, layout.quitLabelColumn);
}

void drawQuestion(Context& ctx, const IntervalQuestion& q) {
    fillBox(ctx, 80, 180, 380, 310, kBackgroundColour);
    for (int y = 190; y <= 270; y += 20) fillShape(ctx, 80, y, 3, "R300D3L300U3");
    drawStaffNote(ctx, kLowerNoteX, q.lowerStep, q.lowerAccidental);
    drawStaffNote(ctx, kUpperNoteX, q.upperStep, q.upperAccidental);
}

// The enabled entry under the pointer, 0 for none.
int entryUnderPointer(const Context& ctx, int enabled) {
    const int col = ctx.state.pointer.x / kCellWidth;
    const int row = ctx.state.pointer.y / kCellHeight;
    if (col < 2 || col > 55 || row < 1 || row > 9) return 0;
    const int e = 9 * ((col - 2) / 18) + row;
    return e > enabled ? 0 : e;
}

// Follows the pointer over the list, keeping the entry under it inverted, until a click.
// Returns the entry under the click (0 for none), still inverted; the pointer is hidden.
int hoverUntilClick(Context& ctx, const ExerciseRun& run, int enabled) {
    int hovered = 0;
    do {
        pollInput(ctx);
        const int e = entryUnderPointer(ctx, enabled);
        if (hovered != 0 && e != hovered) {
            hidePointer(ctx);
            restoreAnswerBox(ctx, run, entryBox(hovered));
            showPointer(ctx);
        }
        if (e != hovered && e != 0) {
            hidePointer(ctx);
            invertAnswerBox(ctx, run, entryBox(e));
            showPointer(ctx);
        }
        hovered = e;
    } while (!leftButtonAlone(ctx));
    hidePointer(ctx);
    return hovered;
}

}  // namespace

int enabledEntries(int level) {
    const int kinds = kindsAsked(std::clamp(level, 1, 10));
    int n = 0;
    for (int k = 0; k < kinds; ++k) n += static_cast<int>(kIntervalKinds[k].qualityCodes.size());
    return n;
}

int intervalAnswerEntry(int kindIndex, int qualityIndex) {
    if (kindIndex < 0 || kindIndex >= static_cast<int>(kIntervalKinds.size())) return 0;
    if (qualityIndex < 0 || qualityIndex >= static_cast<int>(kIntervalKinds[kindIndex].qualityCodes.size())) return 0;
    int entry = qualityIndex + 1;
    for (int k = 0; k < kindIndex; ++k) entry += static_cast<int>(kIntervalKinds[k].qualityCodes.size());
    return entry;
}

std::string intervalLabel(int entry, Language language) {
    return std::string(intervalName(textsOf(language), entry));
}

IntervalQuestion drawIntervalCandidate(Context& ctx, int level) {
    level = std::clamp(level, 1, 10);
    IntervalQuestion q;
    const int kind = randomBelow(ctx, kindsAsked(level));
    const IntervalKind& k = kIntervalKinds[kind];
    const int quality = randomBelow(ctx, static_cast<int>(k.qualityCodes.size()));
    const int lowerStep = randomBelow(ctx, 8 - kind);
    const int lowerAccidental = drawLowerAccidental(ctx, level);
    const int lowerPitch = kScaleSemitones[lowerStep] + lowerAccidental;
    const int upperPitch = lowerPitch + k.diminishedSemitones + quality;
    const int upperStep = lowerStep + kind + 1;
    q.kindIndex = static_cast<int16_t>(kind);
    q.qualityIndex = static_cast<int16_t>(quality);
    q.lowerStep = static_cast<int16_t>(lowerStep);
    q.lowerAccidental = static_cast<int16_t>(lowerAccidental);
    q.upperStep = static_cast<int16_t>(upperStep);
    q.upperAccidental = static_cast<int16_t>(upperPitch - kScaleSemitones[upperStep]);
    q.answerEntry = static_cast<int16_t>(intervalAnswerEntry(kind, quality));
    return q;
}

bool fitsOnStaff(const IntervalQuestion& q) {
    auto drawable = [](int a) { return a >= kLowestAccidental && a <= kHighestAccidental; };
    return drawable(q.lowerAccidental) && drawable(q.upperAccidental);
}

IntervalQuestion intervalQuestion(Context& ctx, int level) {
    IntervalQuestion q;
    do q = drawIntervalCandidate(ctx, level);
    while (!fitsOnStaff(q));
    return q;
}

void intervalsExercise(Context& ctx, int level) {
    level = std::clamp(level, 1, 10);
    ExerciseRun run;
    run.layout = kLayout;
    const int enabled = enabledEntries(level);
    setUpScreen(ctx, run.layout);
    for (;;) {
        const IntervalQuestion q = intervalQuestion(ctx, level);
        drawQuestion(ctx, q);
        waitForRelease(ctx);
        showPointer(ctx);
        const int chosen = hoverUntilClick(ctx, run, enabled);
        if (inQuitButton(ctx, run.layout)) return;
        if (chosen != 0) restoreAnswerBox(ctx, run, entryBox(chosen));
        const bool right = chosen == q.answerEntry;
        // A wrong answer's correction: the right entry inverted while the sound plays and after.
        if (!right) invertAnswerBox(ctx, run, entryBox(q.answerEntry));
        judgeAnswer(ctx, right);
        if (right) {
            waitSeconds(ctx, readClock(ctx), kRightShown_s);
        } else {
            showPointer(ctx);
            holdForSpanOrNewClick(ctx, kCorrectionSpan_s);
            hidePointer(ctx);
            restoreAnswerBox(ctx, run, entryBox(q.answerEntry));
        }
        countQuestion(ctx, run);
        if (testModeStop(ctx, run)) return;
    }
}
