#include "exercises/rhythm.h"

#include <algorithm>

#include "exercises/exercises.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/glyphs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace {

// Each level's rhythms, separated by "/"; the first gets two quarter notes in front and every
// one a quarter note at its end (see buildRhythmTable).
constexpr std::string_view kLevelLists[10] = {
    "/CN/NC/CC",
    "N/CNN/NCN/NNC/CCN/CNC/NCC/CCC",
    "/CN/NC/CC/NS/CS",
    "N/CNN/NCN/NNC/CCN/CNC/NCC/CCC/NSN/NNS/CSN/CNS/NCS/NSC/CCS/CSC",
    "N/CNN/NCN/NNC/CCN/CNC/NCC/CCC/NB/BN/CB/BC",
    "N/CNN/NCN/NNC/CCN/CNC/NCC/CCC/NSN/NNS/CSN/CNS/NCS/NSC/CCS/CSC/NB/BN/CB/BC/BS",
    "N/CNN/NCN/NNC/CCN/CNC/NCC/CCC/NSN/NNS/CSN/CNS/NCS/NSC/CCS/CSC/NB/BN/CB/BC/BS/NP/CP",
    "N/TNN/NTN/NNT/TTN/TNT/NTT/TTT/NSN/NNS/TSN/TNS/NTS/NST/TTS/TST",
    "N/TNN/NTN/NNT/TTN/TNT/NTT/TTT/NB/BN/TB/BT/CTN/CNT/CCT/CTC",
    "N/TNN/NTN/NNT/TTN/TNT/NTT/TTT/NSN/NNS/TSN/TNS/NTS/NST/TTS/TST/NB/BN/TB/BT/BS/CTN/CNT/CCT/CTC/TCC/TNC/"
    "CST/TSC/CTS",
};

constexpr int kPitch_hz = 440;
constexpr double kAttack_ticks = 1;
constexpr double kHalfNote_ticks = 10;
// Attack times are counted in sixths of a beat (the beat is 0.5 s), which hold the eighths
// and the triplet eighths exactly.
constexpr int kUnitsPerBeat = 6;
constexpr double kBeat_s = 0.5;

// The rhythm's attacks, timed from one origin: the first reading of the clock, taken before the
// first attack (so that the time a tone takes to start does not lengthen the first beat). Each wait ends
// at its deadline from that origin, so a wait that ends a little late (as on a real clock)
// does not delay the attacks after it.
struct AttackClock {
    bool started = false;
    double origin_s = 0;
    int units = 0;  // the current letter's start, from the origin
};

void markLetter(Context& ctx, AttackClock& clock) {
    if (clock.started) return;
    clock.origin_s = readClock(ctx);
    clock.started = true;
}

// Waits until `units` after the current letter's start.
void waitWithinLetter(Context& ctx, const AttackClock& clock, int units) {
    waitSeconds(ctx, clock.origin_s, (clock.units + units) * kBeat_s / kUnitsPerBeat);
}

// Waits until the end of the current letter, `units` long, which starts the next one.
void endLetter(Context& ctx, AttackClock& clock, int units) {
    waitWithinLetter(ctx, clock, units);
    clock.units += units;
}

void attack(Context& ctx) {
    playTone(ctx, kPitch_hz, kAttack_ticks);
}

void playLetter(Context& ctx, AttackClock& clock, char letter) {
    constexpr int beat = kUnitsPerBeat;
    switch (letter) {
        case 'N':
            markLetter(ctx, clock);
            attack(ctx);
            endLetter(ctx, clock, beat);
            break;
        case 'B':
            markLetter(ctx, clock);
            playTone(ctx, kPitch_hz, kHalfNote_ticks);
            endLetter(ctx, clock, 2 * beat);
            break;
        case 'S':
            markLetter(ctx, clock);
            endLetter(ctx, clock, beat);
            break;
        case 'P':
            markLetter(ctx, clock);
            endLetter(ctx, clock, 2 * beat);
            break;
        case 'C':
            markLetter(ctx, clock);
            attack(ctx);
            waitWithinLetter(ctx, clock, beat / 2);
            attack(ctx);
            endLetter(ctx, clock, beat);
            break;
        case 'T':
            for (int i = 0; i < 3; ++i) {
                markLetter(ctx, clock);
                attack(ctx);
                endLetter(ctx, clock, beat / 3);
            }
            break;
        default: break;  // no other letter is written
    }
}

// The quarter rest stands 2 pixels above the notes' line.
constexpr NoteLetterStyle kLetterStyle{2, 0, -1};

// The letter's glyph at (x, y) of size s, and how far the next glyph goes to the right.
int drawLetter(Context& ctx, char letter, int x, int y, int s) {
    if (!drawNoteLetter(ctx, letter, x, y, s, kLetterStyle)) return 0;
    return (letter == 'C' ? 8 : letter == 'T' ? 10 : 4) * s;
}

}  // namespace

RhythmTable buildRhythmTable(int level) {
    const std::string text = "NN" + std::string(kLevelLists[std::clamp(level, 1, 10) - 1]) + "/";
    RhythmTable table;
    size_t from = 0;
    for (size_t cut = text.find('/'); cut != std::string::npos && table.n < kMaxRhythms; cut = text.find('/', from)) {
        table.rhythms[++table.n] = text.substr(from, cut - from) + "N";
        from = cut + 1;
    }
    return table;
}

std::array<AnswerBox, kMaxRhythms + 1> rhythmBoxes(int n) {
    std::array<AnswerBox, kMaxRhythms + 1> boxes;
    const int count = std::clamp(n, 0, kMaxRhythms);
    for (int k = 1; k <= count; ++k) {
        int left, right, top, height;
        if (n < 9) {
            left = 400, right = 600, top = 40 * k - 35, height = 36;
        } else if (n < 20) {
            const bool leftColumn = k <= n / 2.0;
            left = leftColumn ? 270 : 455;
            right = leftColumn ? 450 : 635;
            top = leftColumn ? 40 * k - 35 : 40 * (k - n / 2) - 35;
            height = 36;
        } else {
            const int column = k <= 10 ? 0 : k <= 20 ? 1 : 2;
            left = 200 + 146 * column;
            right = left + 143;
            top = 34 * k - 32 - 340 * column;
            height = 32;
        }
        boxes[k] = {static_cast<int16_t>(left), static_cast<int16_t>(right), static_cast<int16_t>(top),
                    static_cast<int16_t>(top + height)};
    }
    return boxes;
}

int rhythmGlyphSize(int n) {
    return n < 9 ? 6 : n < 20 ? 5 : 4;
}

constexpr ExerciseLayout kRhythmLayout{
    .backgroundColour = ega::kWhite,
    .mascotImage = 10,
    .mascotX = 10,
    .mascotY = 10,
    .blinkImage = 11,
    .blinkX = 10,
    .blinkY = 10,
    .blinkWithoutImage = true,
    .top = 303,
    .quitLeft = 10,
    .quitLabelRow = 23,
    .quitLabelColumn = 5,
    .startFillColour = ega::kLightGreen,
    .startLabelRow = 23,
    .startLabelColumn = 16,
    .homeX = 100,
    .homeY = 300,
    .scoreRow = 25,
    .scoreColumn = 1,
    .boxSaveArea = 16050,
};

ExerciseLayout rhythmLayout() {
    return kRhythmLayout;
}

void drawRhythmBox(Context& ctx, const AnswerBox& box, std::string_view rhythm, int s) {
    outlineAnswerBox(ctx, box);
    int x = box.left + 10;
    const int y = box.bottom - s;
    for (char letter : rhythm) x += drawLetter(ctx, letter, x, y, s);
}

void playRhythm(Context& ctx, std::string_view rhythm) {
    AttackClock clock;
    for (char letter : rhythm) playLetter(ctx, clock, letter);
}

void rhythmExercise(Context& ctx, int level) {
    ExerciseRun run;
    run.layout = rhythmLayout();
    setUpExerciseScreen(ctx, run.layout);
    const RhythmTable table = buildRhythmTable(level);
    const auto boxes = rhythmBoxes(table.n);
    const int s = rhythmGlyphSize(table.n);
    for (int k = 1; k <= table.n; ++k) drawRhythmBox(ctx, boxes[k], table.rhythms[k], s);
    run.answerIndex = 1;
    int chosen = 0;
    ExerciseSteps steps;
    steps.restartBlinkAtPrompt = true;
    steps.restartBlinkAtAnswer = true;
    // The first click at the prompt takes the previous answer's inversion off, whatever it hits.
    steps.onPromptClick = [&] {
        if (!run.highlightShown) return;
        restoreAnswerBox(ctx, run, boxes[run.answerIndex]);
        run.highlightShown = false;
    };
    steps.onStart = [&] { run.answerIndex = randomBelow(ctx, table.n) + 1; };
    steps.play = [&] { playRhythm(ctx, table.rhythms[run.answerIndex]); };
    steps.answerAt = [&] {
        const int at = answerBoxAt(ctx, std::span(boxes).subspan(1, table.n));
        return at < 0 ? -1 : at + 1;
    };
    steps.takeAnswer = [&](int answer) {
        chosen = answer;
        return AnswerStep::Answered;
    };
    steps.judge = [&] { judgeAnswer(ctx, chosen == run.answerIndex); };
    steps.afterCount = [&] {
        invertAnswerBox(ctx, run, boxes[run.answerIndex]);
        run.highlightShown = true;
        showPointer(ctx);
        waitForRelease(ctx);
        hidePointer(ctx);
    };
    runExerciseLoop(ctx, run, steps);
}
