// Wrong note in a known melody: a well-known tune is written on two staves while it plays,
// with one note sounding wrong (and, at the first four levels, written wrong too); the pupil
// clicks that note.

#include "exercises/wrong_note.h"

#include <algorithm>

#include "exercises/exercise_frame.h"
#include "exercises/exercises.h"
#include "exercises/melodies.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/glyphs.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace {

constexpr int kBackground = ega::kYellow;
constexpr int kStaffColour = 1;
constexpr int kMascotImage = 12, kMascotX = 449, kMascotJumpX = 455, kMascotY = 160;
constexpr int kHeadingStart = kWrongNoteHeadingStart;
constexpr int kBlockStart = 17500;  // the framed note's pixels, and the inverted answer
constexpr int kButtonTop = 318;
constexpr int kHomeX = 110, kHomeY = 315;
constexpr int kFrameColour = 4;
constexpr double kShowAnswer_s = 1.0;

constexpr ExerciseLayout kLayout{
    .backgroundColour = kBackground,
    .mascotImage = kMascotImage,
    .mascotX = kMascotX,
    .mascotY = kMascotY,
    .blinkImage = kMascotImage,
    .blinkX = kMascotJumpX,
    .blinkY = kMascotY,
    .blinkJumps = true,
    .top = kButtonTop,
    .quitLeft = 10,
    .quitLabelRow = 24,
    .quitLabelColumn = 5,
    .startFillColour = ega::kGreen,
    .startLabelRow = 24,
    .startLabelColumn = 16,
    .homeX = kHomeX,
    .homeY = kHomeY,
    .scoreRow = 25,
    .scoreColumn = 40,
    .scoreWithNextQuestion = true,
    .boxSaveArea = kBlockStart,
};

// The tune is drawn from the first so many melodies. Levels 5 to 7 go through the same growing
// sets as 1 to 3, this time with the wrong note heard but not written; the remaining levels use
// all the tunes.
int melodiesForLevel(int level) {
    switch (level) {
        case 1:
        case 5: return 4;
        case 2:
        case 6: return 6;
        case 3:
        case 7: return 14;
        default: return kMelodyCount;
    }
}

AnswerBox boxOf(const NoteCell& cell) {
    // AnswerBox takes left, right, top, bottom, while NoteCell declares left, top, right, bottom.
    return {cell.boxLeft, cell.boxRight, cell.boxTop, cell.boxBottom};
}

// What one question keeps between its first playing, any replays and the judging.
struct Question {
    WrongNoteQuestion choice;
    int level = 1;
    int metre = 4;
    std::vector<NoteCell> cells;
};

// The staves lie 100 pixels apart, the same distance layOutMelody moves its base for the second
// one. The lower staff stops at 445 to leave room for the mascot at 449.
void drawStaves(Context& ctx) {
    for (int y = 30; y <= 70; y += 10) drawLine(ctx, 25, y, 635, y, kStaffColour);
    for (int y = 130; y <= 170; y += 10) drawLine(ctx, 25, y, 445, y, kStaffColour);
    if (ctx.state.presentFlags[18] && ctx.state.presentFlags[19]) {
        putImage(ctx, 0, 14, kHeadingStart, PutMode::Copy);
        putImage(ctx, 0, 114, kHeadingStart, PutMode::Copy);
    }
}

// Puts up the whole screen without the notes, which playAndWrite adds. The images must already be
// loaded: the mascot at 1 and the heading at kHeadingStart.
void paintScreen(Context& ctx, ExerciseRun& run, Question& q) {
    clearScreen(ctx);
    floodFill(ctx, 0, 0, kBackground, kBackground);
    if (ctx.state.presentFlags[kMascotImage]) putImage(ctx, kMascotX, kMascotY, 1, PutMode::Copy);
    // Clearing the screen wiped the score too, so it is written again once a question has been
    // counted.
    if (run.questionsAsked != 0) showScore(ctx, run.layout.scoreRow, run.layout.scoreColumn, run.questionsAsked);
    drawStartButton(ctx, kButtonTop, run.layout.startFillColour);
    drawQuitButton(ctx, 10, kButtonTop, 24, 5);
    drawStaves(ctx);
    restartBlinkTimer(ctx, run);
    q.cells = layOutMelody(q.choice.working);
    blinkIfDue(ctx, run);
    showActionLabel(ctx, run.layout, ActionLabel::Start);
    setPointerPosition(ctx, kHomeX, kHomeY);
}

void drawNoteGlyph(Context& ctx, const NoteValue& value, int x, int y) {
    drawNoteLetter(ctx, value.letter, x, y, 5, {0, 0, kBackground});
}

// Plays the tune note by note, writing each note as it sounds, with the bar lines and the
// closing double bar. The slots are timed from one origin, the clock reading before the first
// note: each note's slot ends at the sum of the slots so far, so that a wait that ends a little
// late does not delay the notes after it.
void playAndWrite(Context& ctx, const Question& q) {
    const std::string& tune = q.choice.working;
    // Holds the loop to notes that have a cell, as cells is indexed without a check.
    const int count = std::min<int>(melodyNoteCount(tune), static_cast<int>(q.cells.size()));
    int beats = 0;
    int barX = -1, barTop = 0;
    double origin_s = 0, slotsEnd_s = 0;
    for (int k = 1; k <= count; ++k) {
        const NoteCell& cell = q.cells[static_cast<size_t>(k - 1)];
        const NoteValue value = noteValueOf(melodyLetter(tune, k));
        const int x = cell.boxLeft + 5, y = cell.anchorY;
        int pitch = melodyDigit(tune, k);
        // Digit 0 lies below the staff and needs a ledger line, drawn as a short stroke on each
        // side of the note. On the first staff y is 85, so the strokes are at 80, one line spacing
        // below the bottom line at 70.
        if (pitch == 0) {
            drawLine(ctx, x - 4, y - 5, x, y - 5, 0);
            drawLine(ctx, x + 10, y - 5, x + 14, y - 5, 0);
        }
        // From level 5 on only the sound is changed, after the ledger line has been decided from
        // the written digit. At levels 1 to 4 the wrong digit is already in the tune.
        if (q.level >= 5 && k == q.choice.wrongNote) pitch = q.choice.wrongPitch;
        drawNoteGlyph(ctx, value, x, y);
        if (k == 1) origin_s = readClock(ctx);
        if (!value.rest)
            playTone(ctx, ctx.state.noteFrequencies[static_cast<size_t>(std::clamp(pitch, 0, 9))], value.toneTicks);
        slotsEnd_s += value.slot_s;
        waitSeconds(ctx, origin_s, slotsEnd_s);
        beats += value.beats;
        // The metre must be met exactly for a bar to close, with the same count as in
        // layOutMelody. That function leaves 10 pixels after a full bar, and the line stands in
        // the middle of them.
        if (beats == q.metre) {
            beats = 0;
            barX = cell.boxRight + 5;
            barTop = cell.boxBottom - 60;
            // The pixel sets the point from which the path goes up 40: from 70 to 30 on the first
            // staff, its bottom and top lines.
            setPixel(ctx, barX, cell.boxBottom - 20, kStaffColour);
            drawPath(ctx, "U40");
        }
    }
    // The last bar line gets a second one 2 pixels to its left; with no full bar there is none to
    // double.
    if (barX >= 0) {
        drawLine(ctx, barX, barTop, barX - 2, barTop, kStaffColour);
        drawLine(ctx, barX - 2, barTop, barX - 2, barTop + 40, kStaffColour);
    }
}

// The red frame around the note under the pointer, with the pixels it covers kept aside.
struct Frame {
    int note = 0;  // 0: no frame on screen
};

void removeFrame(Context& ctx, Frame& frame, const Question& q) {
    if (frame.note == 0) return;
    const NoteCell& cell = q.cells[static_cast<size_t>(frame.note - 1)];
    putImage(ctx, cell.boxLeft, cell.boxTop, kBlockStart, PutMode::Copy);
    frame.note = 0;
}

// There is room for one saved block, so an earlier frame must be removed before this is called.
// The pixels are saved before the lines go over them.
void drawFrame(Context& ctx, Frame& frame, const Question& q, int note) {
    const NoteCell& c = q.cells[static_cast<size_t>(note - 1)];
    saveBlock(ctx, c.boxLeft, c.boxTop, c.boxRight, c.boxBottom, kBlockStart);
    drawLine(ctx, c.boxLeft, c.boxTop, c.boxRight, c.boxTop, kFrameColour);
    drawLineTo(ctx, c.boxRight, c.boxBottom, kFrameColour);
    drawLineTo(ctx, c.boxLeft, c.boxBottom, kFrameColour);
    drawLineTo(ctx, c.boxLeft, c.boxTop, kFrameColour);
    frame.note = note;
}

// Returns the note's number from 1, or 0 for none. The rectangle is a quick test around both
// staves. Neighbouring boxes within a bar share an edge, and there the earlier note wins.
int noteUnderPointer(const Context& ctx, const Question& q) {
    if (!pointInRect(ctx, 65, 635, 15, 190)) return 0;
    for (size_t i = 0; i < q.cells.size(); ++i)
        if (inAnswerBox(ctx, boxOf(q.cells[i]))) return static_cast<int>(i) + 1;
    return 0;
}

// Redraws only when the note changes. The pointer is hidden meanwhile so that it does not get into
// the saved pixels.
void followPointer(Context& ctx, Frame& frame, const Question& q, int note) {
    if (note == frame.note) return;
    hidePointer(ctx);
    removeFrame(ctx, frame, q);
    if (note != 0) drawFrame(ctx, frame, q, note);
    showPointer(ctx);
}

// Follows the pointer with the frame until a click on QUIT, BIS or a note: the note clicked
// is left framed in frame.
AnswerStep takeAnswer(Context& ctx, ExerciseRun& run, const Question& q, Frame& frame) {
    // The frame is forgotten, not removed: the screen has been painted afresh since, and putting
    // back the old pixels would spoil it.
    frame = Frame{};
    showPointer(ctx);
    waitForRelease(ctx);
    for (;;) {
        blinkIfDue(ctx, run);
        pollInput(ctx);
        const bool clicked = leftButtonAlone(ctx);
        const int note = noteUnderPointer(ctx, q);
        // The frame is moved before the click is looked at, so that frame.note is the clicked note
        // when judge reads it.
        followPointer(ctx, frame, q, note);
        if (!clicked) continue;
        hidePointer(ctx);
        if (inQuitButton(ctx, run.layout)) return AnswerStep::Quit;
        if (inStartButton(ctx, run.layout)) return AnswerStep::Replay;
        if (note != 0) return AnswerStep::Answered;
        showPointer(ctx);
        waitForRelease(ctx);
    }
}

}  // namespace

WrongNoteQuestion chooseWrongNoteQuestion(Context& ctx, int level) {
    level = std::clamp(level, 1, 10);
    WrongNoteQuestion q;
    q.melody = randomBelow(ctx, melodiesForLevel(level)) + 1;
    q.working = std::string(melodyString(q.melody));
    // The range shrinks as the level rises: 0..8 at level 1, just 0 at level 9, where the wrong
    // pitch is therefore a neighbour of the true one.
    q.offset = randomBelow(ctx, 10 - level);
    const int count = melodyNoteCount(q.working);
    // Drawn again while it falls on a rest, so a tune needs at least one sounding note for this to
    // end.
    do q.wrongNote = randomBelow(ctx, count) + 1;
    while (noteValueOf(melodyLetter(q.working, q.wrongNote)).rest);
    const int t = melodyDigit(q.working, q.wrongNote);
    int w = t + q.offset;
    // Wraps past 9 back to 1: true digit 5 with offset 7 gives 12, then 3.
    if (w > 9) w -= 9;
    // Offset 0 would leave the note right, so it takes the digit below, or the one above where
    // that would be less than 1: 5 becomes 4, 1 becomes 2.
    if (w == t) {
        w = t - 1;
        if (w < 1) w = t + 1;
    }
    q.wrongPitch = w;
    // The digit of note k stands at index 2k of the tune, so for note 3 index 6 is overwritten.
    if (level <= 4) q.working[static_cast<size_t>(2 * q.wrongNote)] = static_cast<char>('0' + w);
    return q;
}

// Here base is the height of digit 0, and each digit up is 5 pixels higher: on the first staff
// digit 4 is at 85 - 20 = 65. playAndWrite relies on this spacing for its ledger and bar lines.
std::vector<NoteCell> layOutMelody(const std::string& melody) {
    std::vector<NoteCell> cells;
    const int metre = melodyMetre(melody);
    int x = 75, base = 85, beats = 0;
    bool firstStaff = true;
    for (int k = 1; k <= melodyNoteCount(melody); ++k) {
        const NoteValue value = noteValueOf(melodyLetter(melody, k));
        NoteCell cell;
        cell.boxLeft = static_cast<int16_t>(x - 5);
        cell.boxTop = static_cast<int16_t>(base - 60);
        cell.anchorY = static_cast<int16_t>(base - 5 * melodyDigit(melody, k));
        x += value.step;
        cell.boxRight = static_cast<int16_t>(x - 5);
        cell.boxBottom = static_cast<int16_t>(base + 5);
        cells.push_back(cell);
        beats += value.beats;
        if (beats == metre) {
            x += 10;
            beats = 0;
        }
        // Tested after the note is placed, so the note that passes the limit stays on its staff
        // and the next one starts the new line. The beat count carries on, as the break may fall
        // inside a bar.
        if ((firstStaff && x > 600) || (!firstStaff && x > 440)) {
            base += 100;
            x = 75;
            firstStaff = false;
        }
    }
    return cells;
}

void wrongNoteExercise(Context& ctx, int level) {
    level = std::clamp(level, 1, 10);
    ExerciseRun run;
    run.layout = kLayout;
    loadImage(ctx, kMascotImage, 1);
    Question q;
    Frame frame;
    ExerciseSteps steps;
    // The screen is painted again for each playing; the prompt comes only before the first.
    steps.beforePrompt = [&] {
        q = Question{};
        q.level = level;
        q.choice = chooseWrongNoteQuestion(ctx, level);
        q.metre = melodyMetre(q.choice.working);
        // Must come after the metre is known and before paintScreen, which copies the heading from
        // this place.
        loadImage(ctx, q.metre == 4 ? 18 : 19, kHeadingStart);
        paintScreen(ctx, run, q);
    };
    steps.beforePlaying = [&](bool replay) {
        // The first playing uses the screen painted before the prompt; a replay has to clear away
        // the notes already written.
        if (replay) paintScreen(ctx, run, q);
    };
    steps.play = [&] { playAndWrite(ctx, q); };
    steps.waitForAnswer = [&] { return takeAnswer(ctx, run, q, frame); };
    steps.judge = [&] {
        const bool right = frame.note == q.choice.wrongNote;
        judgeAnswer(ctx, right, completeAnswerSound);
        // The frame's saved pixels and the inversion use the same save area, so a wrong note's
        // frame is taken off first. A right answer keeps its frame, and that same box is inverted.
        if (!right) removeFrame(ctx, frame, q);
        invertAnswerBox(ctx, run, boxOf(q.cells[static_cast<size_t>(q.choice.wrongNote - 1)]));
        waitSeconds(ctx, readClock(ctx), kShowAnswer_s);
    };
    runExerciseLoop(ctx, run, steps);
}
