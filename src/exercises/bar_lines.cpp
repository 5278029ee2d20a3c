// Bar lines: a random score of level + 1 bars is written without its bar lines; the pupil
// clicks, one at a time, the places where they belong. A black trial line shows where the
// pointer would put one.

#include "exercises/bar_lines.h"

#include <algorithm>
#include <string_view>

#include "exercises/exercise_frame.h"
#include "exercises/exercises.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/glyphs.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace {

// The order matters: barAlphabet takes a prefix of this string, so moving a letter changes the
// level from which it is drawn. N must stay first, because pickScore needs a letter of one beat at
// every level.
constexpr std::string_view kNoteAlphabet = "NBCTRSP.";
constexpr int kBackground = ega::kLightMagenta;
constexpr int kStaffColour = 14;
constexpr int kStaffImageStart = kBarLinesHeadingStart;
constexpr int kColumnStart = 17500;  // the pixels under the trial line
constexpr int kBarLineColour = 4;

// The four staves: the note line of each, where its lines start, and its heading picture.
struct Staff {
    int noteY, lineLeft, headingX, headingY;
};
// The note lines lie 78 pixels apart (65, 143, 221, 299). layOutBarScore adds kStaffStep instead
// of reading the later rows, so this table, kStaffStep and kLastNoteY have to change together.
constexpr Staff kStaves[4] = {{65, 25, 0, 14}, {143, 255, 230, 92}, {221, 255, 230, 170}, {299, 255, 230, 248}};
constexpr int kLastNoteY = 299;
constexpr int kStaffRight = 635;
constexpr int kLineBreakX = 580;
constexpr int kStaffStep = 78;

constexpr ExerciseLayout kLayout{
    .backgroundColour = kBackground,
    .mascotImage = 13,
    .mascotX = 0,
    .mascotY = 122,
    .blinkImage = 14,
    .blinkX = 65,
    .blinkY = 145,
    .top = 318,
    .quitLeft = 442,
    .quitLabelRow = 24,
    .quitLabelColumn = 59,
    .scoreRow = 25,
    .scoreColumn = 40,
    .scoreWithNextQuestion = true,
    .boxSaveArea = kColumnStart,
};

// One score's notes, picked bar by bar: a letter that would overfill the bar is picked again.
BarQuestion pickScore(Context& ctx, int level, int beatsPerBar) {
    const std::string alphabet = barAlphabet(level);
    BarQuestion q;
    q.beatsPerBar = beatsPerBar;
    for (int bar = 1; bar <= level + 1; ++bar) {
        int beats = 0;
        while (beats < beatsPerBar) {
            const char letter = alphabet[static_cast<size_t>(randomBelow(ctx, static_cast<int>(alphabet.size())))];
            // With 2 of 3 beats filled, a B (2 beats) is picked again while an N (1 beat) fits. N
            // is in every alphabet, so a bar can always be completed; R, with 4 beats, never
            // enters a bar of 3.
            if (beats + barLetterBeats(letter) > beatsPerBar) continue;
            beats += barLetterBeats(letter);
            q.letters += letter;
            // True once per bar, so a score holds level + 1 true entries and its last note has one
            // of them.
            q.endsBar.push_back(beats == beatsPerBar);
        }
    }
    return q;
}

// The rests stand above the notes' line, the quarter rest by 5 pixels, the half rest by 15.
constexpr NoteLetterStyle kLetterStyle{5, 15, kBackground};

void drawBarLetter(Context& ctx, char letter, int x, int y) {
    drawNoteLetter(ctx, letter, x, y, 5, kLetterStyle);
}

void drawStaves(Context& ctx, int staffImage) {
    for (const Staff& staff : kStaves)
        for (int line = 0; line < 5; ++line) {
            // The five lines run from noteY - 35 to noteY + 5, which is 30 to 70 on the first
            // staff. The places for bar lines use the same bottom line.
            const int y = staff.noteY - 35 + 10 * line;
            drawLine(ctx, staff.lineLeft, y, kStaffRight, y, kStaffColour);
        }
    // Without the heading picture the staves are still drawn and the exercise can be played.
    if (!ctx.state.presentFlags[staffImage]) return;
    for (const Staff& staff : kStaves) putImage(ctx, staff.headingX, staff.headingY, kStaffImageStart, PutMode::Copy);
}

void writeScore(Context& ctx, ExerciseRun& run, const BarLayout& layout) {
    restartBlinkTimer(ctx, run);
    for (const BarPlacedNote& note : layout.notes) {
        drawBarLetter(ctx, note.letter, note.x, note.y);
        blinkIfDue(ctx, run);
    }
    // The closing double bar spans the staff's height and starts at endX - 6, the very place of
    // the last note's gap. That is why placeBarLines does not offer that gap.
    for (int x : {layout.endX - 6, layout.endX - 3}) drawLine(ctx, x, layout.endY + 5, x, layout.endY - 35, 0);
}

void paintQuestion(Context& ctx, ExerciseRun& run, const BarQuestion& q, const BarLayout& layout) {
    const int staffImage = q.beatsPerBar == 4 ? 20 : 21;
    loadImage(ctx, staffImage, kStaffImageStart);
    clearScreen(ctx);
    floodFill(ctx, 0, 0, kBackground, kBackground);
    // The screen was just cleared, so the count of the questions already judged is written anew;
    // before the first question there is none to show.
    if (run.questionsAsked != 0) showScore(ctx, run.layout.scoreRow, run.layout.scoreColumn, run.questionsAsked);
    drawQuitButton(ctx, run.layout.quitLeft, run.layout.top, run.layout.quitLabelRow, run.layout.quitLabelColumn);
    drawStaves(ctx, staffImage);
    putImageIfPresent(ctx, run.layout.mascotImage, run.layout.mascotX, run.layout.mascotY);
    // writeScore may blink the mascot between two notes, and blinkMascot reads its picture from
    // element 1, so this load has to come first.
    loadImage(ctx, run.layout.blinkImage, 1);
    writeScore(ctx, run, layout);
}

// The places still open to the pupil, and the trial line.
struct Placing {
    std::vector<BarGap> open;  // every note's place but the last's, less those already filled
    int found = 0;
    bool previewShown = false;
    // Counted from one like placeUnderPointer's result, and meaningful only while previewShown is
    // true.
    size_t previewIndex = 0;
};

// The open place near the pointer, as an index into open plus one; 0 for none.
size_t placeUnderPointer(const Context& ctx, const Placing& p) {
    if (!pointInRect(ctx, 65, 635, 25, 309)) return 0;
    for (size_t i = 0; i < p.open.size(); ++i) {
        const BarGap& g = p.open[i];
        // Neighbouring places can overlap, and the earlier one wins. Two N at the start of the
        // first staff give places at x 84 and 109, reaching 69 to 99 and 94 to 124, so a pointer
        // at 96 picks the first while it is open.
        if (pointInRect(ctx, g.placeX - 15, g.placeX + 15, g.bottomY - 50, g.bottomY + 10)) return i + 1;
    }
    return 0;
}

// Keeps at most one trial line on the screen, since there is a single save area for the pixels
// beneath it. When the pointer goes straight from one place to another, the old column is put back
// before the new one is saved. The pointer is hidden around each step so that its own picture does
// not get into the saved pixels.
void updateTrialLine(Context& ctx, Placing& p, size_t k) {
    if (p.previewShown && k != p.previewIndex) {
        const BarGap& g = p.open[p.previewIndex - 1];
        hidePointer(ctx);
        putImage(ctx, g.placeX, g.bottomY - 40, kColumnStart, PutMode::Copy);
        showPointer(ctx);
        p.previewShown = false;
    }
    if (k != 0 && !p.previewShown) {
        const BarGap& g = p.open[k - 1];
        hidePointer(ctx);
        saveBlock(ctx, g.placeX, g.bottomY - 40, g.placeX, g.bottomY, kColumnStart);
        drawLine(ctx, g.placeX, g.bottomY - 40, g.placeX, g.bottomY, 0);
        showPointer(ctx);
        p.previewIndex = k;
        p.previewShown = true;
    }
}

enum class Outcome { Quit, Right, Wrong };

Outcome placeBarLines(Context& ctx, ExerciseRun& run, int level, const BarLayout& layout) {
    Placing p;
    // Leaving out the last place leaves exactly level bar lines to find among level + 1 bars: one
    // at level 1, ten at level 10.
    p.open.assign(layout.gaps.begin(), layout.gaps.end() - (layout.gaps.empty() ? 0 : 1));
    showPointer(ctx);
    waitForRelease(ctx);
    for (;;) {
        wakeBy(ctx, nextBlinkTime(run));
        pollInput(ctx);
        blinkIfDue(ctx, run);
        const bool clicked = leftButtonAlone(ctx);
        const size_t k = placeUnderPointer(ctx, p);
        // Done before the click is looked at, so the trial line already stands at place k when the
        // click is judged.
        updateTrialLine(ctx, p, k);
        if (!clicked) continue;
        hidePointer(ctx);
        // Here QUIT answers inside its outline only.
        if (inAnswerBox(ctx, insideBy(quitButtonBox(run.layout), 1))) return Outcome::Quit;
        // A click beside every open place costs nothing; the wait for the release keeps the same
        // press from being read again.
        if (k == 0) {
            showPointer(ctx);
            waitForRelease(ctx);
            continue;
        }
        const BarGap g = p.open[k - 1];
        // One wrong place ends the question, however many were found before it.
        if (g.barLineHere == 0) return Outcome::Wrong;
        rightAnswerSound(ctx);
        // The line now belongs to the score. Were the preview still marked as shown, the next
        // updateTrialLine would copy the old pixels over it, using an index that the erase below
        // makes stale.
        p.previewShown = false;
        ++p.found;
        drawLine(ctx, g.placeX, g.bottomY - 40, g.placeX, g.bottomY, kBarLineColour);
        if (p.found == level) return Outcome::Right;
        // A filled place cannot be counted twice. The later places move down by one, so k is not
        // to be used after this.
        p.open.erase(p.open.begin() + static_cast<std::ptrdiff_t>(k - 1));
        showPointer(ctx);
        waitForRelease(ctx);
    }
}

}  // namespace

std::string barAlphabet(int level) {
    level = std::clamp(level, 1, 10);
    return std::string(
        kNoteAlphabet.substr(0, std::min<size_t>(static_cast<size_t>(level) + 1, kNoteAlphabet.size())));
}

int barLetterBeats(char letter) {
    switch (letter) {
        case 'B':
        case 'P': return 2;
        case '.': return 3;
        case 'R': return 4;
        default: return 1;
    }
}

// The advance does not follow the duration: T takes 55 pixels for one beat, R only 25 for four.
int barLetterWidth(char letter) {
    switch (letter) {
        case 'C': return 45;
        case 'T': return 55;
        case '.': return 35;
        default: return 25;
    }
}

BarQuestion chooseBarQuestion(Context& ctx, int level) {
    level = std::clamp(level, 1, 10);
    // The metre is drawn once, outside the loop, so rejected scores do not change it.
    const int beatsPerBar = 3 + randomBelow(ctx, 2);
    int discarded = 0;
    for (;;) {
        BarQuestion q = pickScore(ctx, level, beatsPerBar);
        if (barScoreFits(layOutBarScore(q))) {
            q.discarded = discarded;
            return q;
        }
        ++discarded;
    }
}

BarLayout layOutBarScore(const BarQuestion& q) {
    BarLayout layout;
    int x = 65, y = kStaves[0].noteY;
    for (size_t i = 0; i < q.letters.size(); ++i) {
        const char letter = q.letters[i];
        const int width = barLetterWidth(letter);
        // The break goes by pixels, not bars, so a bar may continue on the next staff. In a row of
        // N, the twentieth stands at x 540; the next would reach 565 + 25 = 590, so it moves down
        // to x 300.
        if (x + width > kLineBreakX) {
            y += kStaffStep;
            x = 300;
        }
        layout.notes.push_back({letter, static_cast<int16_t>(x), static_cast<int16_t>(y)});
        x += width;
        const bool ends = i < q.endsBar.size() && q.endsBar[i];
        // Taken before the next note can break the line, so the place after a staff's last note
        // stays on that staff.
        layout.gaps.push_back(
            {static_cast<int16_t>(ends ? 1 : 0), static_cast<int16_t>(x - 6), static_cast<int16_t>(y + 5)});
    }
    layout.endX = x;
    layout.endY = y;
    return layout;
}

bool barScoreFits(const BarLayout& layout) {
    // y never decreases during the layout, so the last note's staff answers for the whole score. A
    // fifth staff would give 299 + 78 = 377 and fail.
    return layout.endY <= kLastNoteY;
}

void barLinesExercise(Context& ctx, int level) {
    level = std::clamp(level, 1, 10);
    ExerciseRun run;
    run.layout = kLayout;
    for (;;) {
        const BarQuestion q = chooseBarQuestion(ctx, level);
        const BarLayout layout = layOutBarScore(q);
        paintQuestion(ctx, run, q, layout);
        const Outcome outcome = placeBarLines(ctx, run, level, layout);
        // Leaving by QUIT comes before the judging and the count, so the unfinished question
        // enters neither number.
        if (outcome == Outcome::Quit) return;
        judgeAnswer(ctx, outcome == Outcome::Right, completeAnswerSound);
        countQuestion(ctx, run);
        if (testModeStop(ctx, run)) return;
    }
}
