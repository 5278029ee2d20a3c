#include <gtest/gtest.h>

#include "exercise_test_support.h"
#include "screen_reading.h"

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "exercises/melodies.h"
#include "exercises/wrong_note.h"
#include "headless/text_readback.h"
#include "platform/chance.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "scene.h"
#include "screen_places.h"
#include "test_support.h"

namespace {

// Draws on a scratch scene, so the random sequence of the run under test stays untouched. It gives
// only the first question after seeding; a test that needs the second one has to draw twice from
// one context.
WrongNoteQuestion predict(double seed, int level) {
    Scene scratch;
    seedRandom(*scratch.ctx, seed);
    return chooseWrongNoteQuestion(*scratch.ctx, level);
}

// The seventeen well-known tunes: the metre, then a note value letter and a staff step
// (0 = C4 .. 9 = E5) per note.
constexpr const char* kKnownTunes[17] = {
    "4N0N0N0N1B2B1N0N2N1N1R0",
    "3B2N1B0N0N1N0N1B2N0B2N1B0N0N1N2N1.0",
    "4B0N0N2N2N1N2N0B0N0N2N2N1B2",
    "4N3N3N3N4B3B0N3N3N3N4B3B0",
    "4N2N2N2N2B2N1N2B3B2R1N1N1N1N1B1N0N1B2B1R0",
    "4N3N3N3N0N3N3B3N3N3N3N0N3N3B3N3N3B3N3N3B4N3N3N4N3N4N7B3",
    "4B4B2N4N4B2N1N2N3N2N1N4N2N0B4B2N4N4B2N1N2N3N2N1N4B0",
    "4N0N1N2N0B1N1N2B3B3B2B2N0N1N2N0B1N1N2B3B4B0P7",
    "4S5N3N2N1B0B2N4N4N1N3N2N1B0B2N4N4N1N1N2N3B4B4N3N2B1",
    "4N4N2B2N3N1B1N0N1N2N3N4N4B4N4N2B2N3N1B1N0N2N4N4B0P7",
    "4P7N3N3B3N4N4B0N3N3N3N3N4N4B0N3N3B3B4B5N4N3B4B7B3P7",
    "4N3N3N3N3N3N0N3N4B5B4B3S5N3N2N1N2N3N4N5N4N3B2B1B0P7",
    "4S5N0N3N4B5N4N4B1N3N2N1N0N1N2N3S5N3N2N1N0N1N2N3S5N3N2N1N0N1N2N3S5P7",
    "4N3N0B3B4N5N3N5N7B5B4B3",
    "4N0N0N4N4N5N5B4N3N3N2N2N1N1B0",
    "3N0N1N2B3N3B3N5.3N4N4N4B4N3B2N1.0",
    "4N5N5B3B5B4N3N2N1N0N1N2N3N3N5N5B3B5B4N3N2N1N0N1N2B3",
};

// Each letter of the tunes: its note value's beats, the length of its tone in clock ticks (0 for
// a rest), its time slot and its advance on the staff.
struct MelodyLetter {
    char letter;
    const char* value;
    int beats, toneTicks;
    double slot_s;
    int step_px;
    bool rest;
};
constexpr MelodyLetter kMelodyLetters[] = {
    {'N', "quarter note", 1, 1, 0.5, 25, false},      {'B', "half note", 2, 10, 1.0, 25, false},
    {'.', "dotted half note", 3, 12, 1.5, 35, false}, {'R', "whole note", 4, 15, 2.0, 25, false},
    {'S', "quarter rest", 1, 0, 0.5, 25, true},       {'P', "half rest", 2, 0, 1.0, 25, true},
};

// Notes are counted from 1. An unknown letter fails the test but still returns an entry, with 0
// beats and no value name; it is static because the caller gets a reference to it.
const MelodyLetter& letterOf(const std::string& tune, int k) {
    const char letter = melodyLetter(tune, k);
    for (const MelodyLetter& l : kMelodyLetters)
        if (l.letter == letter) return l;
    ADD_FAILURE() << "no note value " << letter;
    static const MelodyLetter none{};
    return none;
}

// Sums the whole slots, rests included, not the shorter tones: "4N0B1" takes 0.5 + 1.0 = 1.5 s,
// though its half note sounds for only 10 / 18.2 = 0.55 s.
double playingTime(const std::string& tune) {
    double t = 0;
    for (int k = 1; k <= melodyNoteCount(tune); ++k) t += letterOf(tune, k).slot_s;
    return t;
}

// The slots are compared exactly, which works because multiples of 0.5 have an exact binary form.
TEST(MelodyLetters, BeatsToneAndSlotOfEachNoteValue) {
    for (const MelodyLetter& l : kMelodyLetters) {
        const NoteValue value = noteValueOf(l.letter);
        EXPECT_EQ(value.beats, l.beats) << l.value;
        EXPECT_EQ(value.toneTicks, l.toneTicks) << l.value;
        EXPECT_EQ(value.slot_s, l.slot_s) << l.value;
        EXPECT_EQ(value.step, l.step_px) << l.value;
        EXPECT_EQ(value.rest, l.rest) << l.value;
    }
}

std::string num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The script's start: wait, click the start button, and wait for the tune to be played.
std::string startAndListen(const WrongNoteQuestion& q) {
    // The 0.5 s on top of the slots is a margin, so that the script's next line comes after the
    // last slot has ended, even when the tune closes with a rest.
    return "wait 0.2\n" + click(kStartButton) + "wait " + num(playingTime(q.working) + 0.5) + "\n";
}

std::string centreOf(const NoteCell& c) {
    return num((c.boxLeft + c.boxRight) / 2) + " " + num((c.boxTop + c.boxBottom) / 2);
}

// The page is stored row by row, so y counts whole rows of kScreenWidth pixels. Nothing is checked
// here: x and y must lie on the screen.
int at(const Page& page, int x, int y) {
    return page[static_cast<size_t>(y * kScreenWidth + x)];
}

// A stored tune is one digit for the metre, then a letter and a digit for each note. The notes
// counted here include rests, and staves is the number of staff lines the layout spreads them
// over.
struct MelodyCase {
    int number;
    const char* stored;
    int metre, notes, staves;
};

class StoredMelodies : public testing::TestWithParam<MelodyCase> {};

// Walks each tune twice: first over the string, to see that its beats fill whole bars, then over
// the layout, to see that each cell keeps to its staff and leaves room for the bar lines.
TEST_P(StoredMelodies, FillWholeBarsAndFitTheTwoStaves) {
    const MelodyCase c = GetParam();
    const std::string tune(melodyString(c.number));
    ASSERT_EQ(tune, c.stored);
    EXPECT_EQ(melodyMetre(tune), c.metre);
    ASSERT_EQ(melodyNoteCount(tune), c.notes);
    // One metre digit and two characters a note: 11 notes make 23 characters, so a stray character
    // at the end is noticed.
    EXPECT_EQ(tune.size(), static_cast<size_t>(2 * c.notes + 1));

    // Every note is a known value; no note runs over a bar line; the last one closes a bar.
    int beats = 0;
    for (int k = 1; k <= c.notes; ++k) {
        const MelodyLetter& value = letterOf(tune, k);
        ASSERT_GT(value.beats, 0) << "note " << k;
        // Index 0 holds the metre, so the letter of note k stands at 2k - 1 and its digit at 2k.
        const char digit = tune[static_cast<size_t>(2 * k)];
        ASSERT_TRUE(digit >= '0' && digit <= '9') << "note " << k;
        beats += value.beats;
        ASSERT_LE(beats, c.metre) << "note " << k << " runs over the bar line";
        // Only an exactly full bar starts the count again. Melody 1 in metre 4 goes N N N N, then
        // B B, and so on; a half note after three quarters would reach 5 and fail above.
        if (beats == c.metre) beats = 0;
    }
    // Anything left here would be a last bar that was begun but not filled.
    EXPECT_EQ(beats, 0);

    const std::vector<NoteCell> layout = layOutMelody(tune);
    ASSERT_EQ(layout.size(), static_cast<size_t>(c.notes));
    std::set<int> bases;
    beats = 0;
    for (int k = 1; k <= c.notes; ++k) {
        const NoteCell& cell = layout[static_cast<size_t>(k - 1)];
        // A box reaches from 60 px above its staff's base line to 5 px below it, so the base can
        // be read back from the bottom edge.
        const int base = cell.boxBottom - 5;
        bases.insert(base);
        ASSERT_TRUE(base == 85 || base == 185) << "note " << k;
        // The lower staff is shorter: it ends at column 445, just left of the mascot, which the
        // last test finds from column 449 on.
        const int staffRight = base == 85 ? 635 : 445;
        // Inside the score area, on its staff, clear of its neighbour.
        EXPECT_GE(cell.boxLeft, 65);
        EXPECT_LE(cell.boxRight, staffRight) << "note " << k;
        EXPECT_EQ(cell.boxTop, base - 60);
        // Each step of the digit raises the note by 5 px: digit 3 on the upper staff gives 85 - 15
        // = 70.
        EXPECT_EQ(cell.anchorY, base - 5 * melodyDigit(tune, k));
        if (k > 1) {
            // Cells are compared only when they share a bottom edge, that is a staff. The first
            // note of the lower staff starts again at the left and would fail against the end of
            // the upper one.
            const NoteCell& before = layout[static_cast<size_t>(k - 2)];
            // Neighbours may share an edge column; the earlier note is found first there.
            if (before.boxBottom == cell.boxBottom) {
                EXPECT_GE(cell.boxLeft, before.boxRight) << "note " << k;
            }
        }
        beats += letterOf(tune, k).beats;
        if (beats == c.metre) {
            beats = 0;
            // After a full bar there must still be 5 px between the box and the end of the staff,
            // where the bar line goes.
            EXPECT_LE(cell.boxRight + 5, staffRight) << "bar line after note " << k;
        }
    }
    EXPECT_EQ(static_cast<int>(bases.size()), c.staves);
}

INSTANTIATE_TEST_SUITE_P(
    AllSeventeen, StoredMelodies,
    testing::Values(MelodyCase{1, kKnownTunes[0], 4, 11, 1}, MelodyCase{2, kKnownTunes[1], 3, 17, 1},
                    MelodyCase{3, kKnownTunes[2], 4, 13, 1}, MelodyCase{4, kKnownTunes[3], 4, 12, 1},
                    MelodyCase{5, kKnownTunes[4], 4, 20, 2}, MelodyCase{6, kKnownTunes[5], 4, 27, 2},
                    MelodyCase{7, kKnownTunes[6], 4, 25, 2}, MelodyCase{8, kKnownTunes[7], 4, 22, 2},
                    MelodyCase{9, kKnownTunes[8], 4, 25, 2}, MelodyCase{10, kKnownTunes[9], 4, 25, 2},
                    MelodyCase{11, kKnownTunes[10], 4, 25, 2}, MelodyCase{12, kKnownTunes[11], 4, 25, 2},
                    MelodyCase{13, kKnownTunes[12], 4, 33, 2}, MelodyCase{14, kKnownTunes[13], 4, 11, 1},
                    MelodyCase{15, kKnownTunes[14], 4, 14, 1}, MelodyCase{16, kKnownTunes[15], 3, 16, 1},
                    MelodyCase{17, kKnownTunes[16], 4, 25, 2}),
    [](const auto& info) { return "melody" + std::to_string(info.param.number); });

// Numbers outside 1 to 17 give an empty string, and the readers answer 0 for a missing metre, note
// or digit, so a caller needs no check of its own before reading.
TEST(MelodyStrings, OutOfRangeAndMalformedReadSafely) {
    EXPECT_EQ(melodyString(0), "");
    EXPECT_EQ(melodyString(18), "");
    EXPECT_EQ(melodyNoteCount(""), 0);
    EXPECT_EQ(melodyMetre("N0"), 0);
    EXPECT_EQ(melodyLetter("4N0", 2), 0);
    EXPECT_EQ(melodyDigit("4Nx", 1), 0);
    // A string longer than the tune table allows is read up to its limit.
    EXPECT_EQ(melodyNoteCount("4" + std::string(100, 'N')), kMaxMelodyNotes);
    EXPECT_TRUE(layOutMelody("").empty());
    // Unknown letters and digits still get a cell each. The layout so keeps one cell a note, and
    // indexing it by note number - 1 stays valid.
    EXPECT_EQ(layOutMelody("4X0Q9").size(), 2u);
}

// A level draws from tunes 1 to melodies. With drawnWrong the score shows the wrong height too;
// without it only the ear can find the note.
struct LevelRule {
    int level;
    int melodies;
    bool drawnWrong;
};

class WrongNoteRules : public testing::TestWithParam<LevelRule> {};

// Draws 6000 questions from a seed fixed for each level, so the result is the same on every run.
// With at most 17 tunes that is about 350 questions a tune, enough to expect each of its notes, 33
// at the most, to come up.
TEST_P(WrongNoteRules, HoldOverManyQuestions) {
    const LevelRule rule = GetParam();
    Scene scene;
    seedRandom(*scene.ctx, 1000 + rule.level);
    std::set<int> melodies, offsets;
    std::set<std::pair<int, int>> wrongNotes;
    for (int i = 0; i < 6000; ++i) {
        const WrongNoteQuestion q = chooseWrongNoteQuestion(*scene.ctx, rule.level);
        ASSERT_GE(q.melody, 1);
        ASSERT_LE(q.melody, rule.melodies);
        ASSERT_GE(q.offset, 0);
        // The offset range shrinks as the level rises: 0 to 6 at level 3, and only 0 from level 9
        // on.
        ASSERT_LE(q.offset, std::max(0, 9 - rule.level));
        melodies.insert(q.melody);
        offsets.insert(q.offset);
        const std::string stored(melodyString(q.melody));
        ASSERT_GE(q.wrongNote, 1);
        ASSERT_LE(q.wrongNote, melodyNoteCount(stored));
        wrongNotes.insert({q.melody, q.wrongNote});
        const char letter = melodyLetter(stored, q.wrongNote);
        ASSERT_NE(letter, 'S');
        ASSERT_NE(letter, 'P');
        const int t = melodyDigit(stored, q.wrongNote);
        ASSERT_GE(q.wrongPitch, 1);
        ASSERT_LE(q.wrongPitch, 9);
        ASSERT_NE(q.wrongPitch, t);
        // The pitch moves up by the offset and wraps past 9 to 1: digit 7 with offset 4 gives 11 -
        // 9 = 2. As offsets stay below 9, the result equals the true digit only for offset 0; the
        // wrong note then lies one step below, or one above for digits 0 and 1, which keeps it
        // within 1 to 9.
        const int shifted = t + q.offset > 9 ? t + q.offset - 9 : t + q.offset;
        if (shifted != t) ASSERT_EQ(q.wrongPitch, shifted);
        else ASSERT_EQ(q.wrongPitch, t >= 2 ? t - 1 : t + 1);
        // Written: at the first four levels the wrong note at its wrong height, else the tune as stored.
        std::string expected = stored;
        if (rule.drawnWrong) expected[static_cast<size_t>(2 * q.wrongNote)] = static_cast<char>('0' + q.wrongPitch);
        ASSERT_EQ(q.working, expected);
    }
    EXPECT_EQ(static_cast<int>(melodies.size()), rule.melodies);
    // Every offset of the range has to turn up: nine of them (0 to 8) at level 1, one at level 9.
    // At level 10 the formula gives 0, but offset 0 is still there, hence the 1.
    EXPECT_EQ(static_cast<int>(offsets.size()), 10 - rule.level > 0 ? 10 - rule.level : 1);
    // Every note that is not a rest, of every tune of the level, is chosen some time.
    size_t soundingNotes = 0;
    for (int m = 1; m <= rule.melodies; ++m)
        for (int k = 1; k <= melodyNoteCount(melodyString(m)); ++k)
            soundingNotes += !letterOf(std::string(melodyString(m)), k).rest;
    // Comparing the sizes is enough, since each pair in the set was already checked to be an
    // existing note that is not a rest.
    EXPECT_EQ(wrongNotes.size(), soundingNotes);
}

INSTANTIATE_TEST_SUITE_P(AllLevels, WrongNoteRules,
                         testing::Values(LevelRule{1, 4, true}, LevelRule{2, 6, true}, LevelRule{3, 14, true},
                                         LevelRule{4, 17, true}, LevelRule{5, 4, false}, LevelRule{6, 6, false},
                                         LevelRule{7, 14, false}, LevelRule{8, 17, false}, LevelRule{9, 17, false},
                                         LevelRule{10, 17, false}),
                         [](const auto& info) { return "level" + std::to_string(info.param.level); });

TEST(WrongNoteExercise, PlaysTheTuneInItsSlotsWithOneWrongTone) {
    // A tune with a rest, at a level where only the sound is wrong.
    double seed = 1;
    while (predict(seed, 8).working.find('S') == std::string::npos) ++seed;
    const WrongNoteQuestion q = predict(seed, 8);
    const double half = playingTime(q.working) / 2;
    const std::string script = "wait 0.2\n" + click(kStartButton) + "wait " + num(half) + "\nshot playing\nwait " +
                               num(half + 0.5) + "\nshot played\n";
    ExerciseScene run(script, wrongNoteExercise, 8, seed);
    Scene& scene = run;

    const auto& tones = scene.device.tones;
    const std::string& tune = q.working;
    size_t next = 0;
    double slotStart = 0, firstSlot = -1;
    ASSERT_FALSE(tones.empty());
    const double first = tones[0].start_s;
    for (int k = 1; k <= melodyNoteCount(tune); ++k) {
        const MelodyLetter& value = letterOf(tune, k);
        if (!value.rest) {
            if (firstSlot < 0) firstSlot = slotStart;
            ASSERT_LT(next, tones.size());
            const ToneRecord& tone = tones[next++];
            const int pitch = k == q.wrongNote ? q.wrongPitch : melodyDigit(tune, k);
            EXPECT_EQ(tone.frequency_hz, kNoteFrequencies_hz[static_cast<size_t>(pitch)]) << "note " << k;
            EXPECT_NEAR(tone.start_s - first, slotStart - firstSlot, 1e-9) << "note " << k;
            EXPECT_NEAR(tone.length_s, value.toneTicks / 18.2, 1e-9) << "note " << k;
        }
        slotStart += value.slot_s;
    }
    EXPECT_EQ(next, tones.size());
    // Playing begins with the click on the start button at 0.2 s.
    EXPECT_NEAR(first - firstSlot, 0.2, 0.01);

    ASSERT_EQ(scene.device.shots.size(), 2u);
    EXPECT_EQ(cells(scene.device.shots[0].page, 24, 16, 8), " ECOUTE ");
    EXPECT_EQ(cells(scene.device.shots[1].page, 24, 16, 8), " ?BIS?? ");
    // Written as stored: the wrong note's head stands at its true height.
    const NoteCell cell = layOutMelody(tune)[static_cast<size_t>(q.wrongNote - 1)];
    EXPECT_EQ(at(scene.device.shots[1].page, cell.boxLeft + 5, cell.anchorY - 5), 0);
}

// On a clock whose waits end late, each note keeps its place in the tune: onsets are the sums
// of the slots before them from the first note, the lateness of one wait not delaying the rest.
TEST(WrongNoteExercise, LateWaitsDoNotAddUp) {
    const double seed = 2;
    const WrongNoteQuestion q = predict(seed, 8);
    LateDevice device(0.004, startAndListen(q));
    Context ctx(device);
    prepareExercise(ctx, seed);
    playOn(ctx, [](Context& c) { wrongNoteExercise(c, 8); });
    const auto& tones = device.tones;
    ASSERT_FALSE(tones.empty());
    size_t next = 0;
    double slotStart = 0, firstSlot = -1;
    for (int k = 1; k <= melodyNoteCount(q.working); ++k) {
        const MelodyLetter& value = letterOf(q.working, k);
        if (!value.rest) {
            if (firstSlot < 0) firstSlot = slotStart;
            ASSERT_LT(next, tones.size());
            // The tolerance lets one lateness of 0.004 s pass but not two. If the waits added up,
            // the third sounding note would already be 0.008 s off.
            EXPECT_NEAR(tones[next].start_s - tones[0].start_s, slotStart - firstSlot, 0.0045) << "note " << k;
            ++next;
        }
        slotStart += value.slot_s;
    }
    EXPECT_EQ(next, tones.size());
    // Guards the test itself: with only a few notes, adding up could hardly show.
    EXPECT_GT(next, 10u) << q.working;
}

TEST(WrongNoteExercise, RightThenWrongClick) {
    const double seed = 4;
    Scene probe;
    seedRandom(*probe.ctx, seed);
    const WrongNoteQuestion q1 = chooseWrongNoteQuestion(*probe.ctx, 1);
    const WrongNoteQuestion q2 = chooseWrongNoteQuestion(*probe.ctx, 1);
    const std::vector<NoteCell> cells1 = layOutMelody(q1.working), cells2 = layOutMelody(q2.working);
    const NoteCell right = cells1[static_cast<size_t>(q1.wrongNote - 1)];
    const int other = q2.wrongNote == 1 ? 2 : 1;
    const std::string script = startAndListen(q1) + "shot written\nclick " + centreOf(right) +
                               "\nwait 0.2\nshot inverted\nwait 1.5\n" + startAndListen(q2) + "click " +
                               centreOf(cells2[static_cast<size_t>(other - 1)]) + "\nwait 3\n";
    ExerciseScene run(script, wrongNoteExercise, 1, seed, inTestMode(2));
    Scene& scene = run;
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(scene.ctx->state.correctCount, 1);

    const auto& tones = scene.device.tones;
    const size_t notes1 = static_cast<size_t>(std::count_if(q1.working.begin() + 1, q1.working.end(), [](char ch) {
        return ch == 'N' || ch == 'B' || ch == '.' || ch == 'R';
    }));
    ASSERT_GT(tones.size(), notes1);
    EXPECT_EQ(tones[notes1].frequency_hz, 500);
    EXPECT_NEAR(tones[notes1].length_s, 2 / 18.2, 1e-9);
    EXPECT_TRUE(isSweep(tones, tones.size() - 17));

    ASSERT_EQ(scene.device.shots.size(), 2u);
    const Page& written = scene.device.shots[0].page;
    const Page& inverted = scene.device.shots[1].page;
    // Drawn wrong at level 1: the head at the wrong height, nothing (no ledger line) at the true one.
    const int x = right.boxLeft + 5, base = right.boxBottom - 5;
    const int trueDigit = melodyDigit(melodyString(q1.melody), q1.wrongNote);
    EXPECT_EQ(at(written, x, base - 5 * q1.wrongPitch - 5), 0);
    EXPECT_NE(at(written, x, base - 5 * trueDigit - 5), 0);
    // The answer's box is shown inverted (its red frame too), the rest of the screen as it was.
    for (int yy = right.boxTop; yy <= right.boxBottom; ++yy)
        for (int xx = right.boxLeft; xx <= right.boxRight; ++xx) {
            const bool edge = yy == right.boxTop || yy == right.boxBottom || xx == right.boxLeft ||
                              xx == right.boxRight;
            ASSERT_EQ(at(inverted, xx, yy), 15 - (edge ? 4 : at(written, xx, yy))) << xx << "," << yy;
        }
    EXPECT_EQ(at(inverted, right.boxLeft - 1, right.boxTop), at(written, right.boxLeft - 1, right.boxTop));
}

TEST(WrongNoteExercise, FrameFollowsThePointerAndRestoresTheNote) {
    const double seed = 9;
    const WrongNoteQuestion q = predict(seed, 3);
    const std::vector<NoteCell> layout = layOutMelody(q.working);
    const NoteCell a = layout[1], b = layout[2];
    const std::string between = num((a.boxLeft + a.boxRight) / 2) + " " + num(a.boxBottom + 5);  // under the note
    const std::string script = startAndListen(q) + "move 600 250\nwait 0.1\nshot bare\nmove " + centreOf(a) +
                               "\nwait 0.1\nshot framed\nmove " + between + "\nwait 0.1\nshot between\nmove " +
                               centreOf(b) + "\nwait 0.1\nshot moved\nmove " + centreOf(a) +
                               "\nwait 0.1\nshot back\nclick " + between + "\nwait 0.3\nshot clickedBetween\n";
    ExerciseScene run(script, wrongNoteExercise, 3, seed);
    Scene& scene = run;
    EXPECT_FALSE(run.returned);
    ASSERT_EQ(scene.device.shots.size(), 6u);
    const Page& bare = scene.device.shots[0].page;
    auto framedOnly = [&](const Page& page, const NoteCell& c) {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const bool inside = x >= c.boxLeft && x <= c.boxRight && y >= c.boxTop && y <= c.boxBottom;
                const bool edge = inside && (y == c.boxTop || y == c.boxBottom || x == c.boxLeft || x == c.boxRight);
                const int expected = edge ? 4 : at(bare, x, y);
                if (at(page, x, y) != expected) return false;
            }
        return true;
    };
    EXPECT_TRUE(framedOnly(scene.device.shots[1].page, a));
    EXPECT_TRUE(scene.device.shots[2].page == bare);
    EXPECT_TRUE(framedOnly(scene.device.shots[3].page, b));
    EXPECT_TRUE(framedOnly(scene.device.shots[4].page, a));
    // A click in the score area but on no note judges nothing.
    EXPECT_TRUE(scene.device.shots[5].page == bare);
    EXPECT_EQ(scene.ctx->state.correctCount, 0);
    EXPECT_EQ(scene.device.tones.size(),
              static_cast<size_t>(std::count_if(q.working.begin() + 1, q.working.end(), [](char ch) {
                  return ch == 'N' || ch == 'B' || ch == '.' || ch == 'R';
              })));
}

TEST(WrongNoteExercise, ReplayRepaintsAndReplaysTheSameQuestion) {
    const double seed = 21;
    const WrongNoteQuestion q = predict(seed, 6);
    const std::string script = startAndListen(q) + "shot first\n" + click(kStartButton) + "wait " +
                               num(playingTime(q.working) + 0.5) + "\nshot second\n" + click(kQuitButton) +
                               "wait 0.5\n";
    ExerciseScene run(script, wrongNoteExercise, 6, seed);
    Scene& scene = run;
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(scene.ctx->state.correctCount, 0);
    const auto& tones = scene.device.tones;
    ASSERT_EQ(tones.size() % 2, 0u);
    const size_t n = tones.size() / 2;
    ASSERT_GT(n, 0u);
    const double shift = tones[n].start_s - tones[0].start_s;
    EXPECT_GT(shift, playingTime(q.working));
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(tones[n + i].frequency_hz, tones[i].frequency_hz) << i;
        EXPECT_NEAR(tones[n + i].start_s - tones[i].start_s, shift, 1e-9) << i;
    }
    ASSERT_EQ(scene.device.shots.size(), 2u);
    EXPECT_TRUE(scene.device.shots[0].page == scene.device.shots[1].page);
}

TEST(WrongNoteExercise, QuitLeavesWithoutCounting) {
    for (const bool listened : {false, true}) {
        const double seed = 2;
        const WrongNoteQuestion q = predict(seed, 10);
        const std::string script = (listened ? startAndListen(q) : std::string("wait 0.3\n")) + click(kQuitButton) +
                                   "wait 0.5\n";
        ExerciseScene run(script, wrongNoteExercise, 10, seed);
        Scene& scene = run;
        ASSERT_TRUE(run.returned);
        EXPECT_EQ(scene.ctx->state.correctCount, 0);
        for (const ToneRecord& tone : scene.device.tones) EXPECT_NE(tone.frequency_hz, 100);
    }
}

TEST(WrongNoteExercise, ScoreShowsFromTheSecondQuestion) {
    const double seed = 6;
    Scene probe;
    seedRandom(*probe.ctx, seed);
    const WrongNoteQuestion q1 = chooseWrongNoteQuestion(*probe.ctx, 2);
    const NoteCell right = layOutMelody(q1.working)[static_cast<size_t>(q1.wrongNote - 1)];
    const std::string script = "wait 0.1\nshot first\n" + startAndListen(q1) + "click " + centreOf(right) +
                               "\nwait 1.5\nshot second\n";
    ExerciseScene run(script, wrongNoteExercise, 2, seed);
    Scene& scene = run;
    ASSERT_EQ(scene.device.shots.size(), 2u);
    const Page& first = scene.device.shots[0].page;
    for (int y = 14 * 24; y < 14 * 25; ++y)
        for (int x = 8 * 39; x < 8 * 45; ++x) ASSERT_EQ(at(first, x, y), 14) << "no score on the first question";
    EXPECT_EQ(cells(scene.device.shots[1].page, 25, 40, 5), " 1/1 ");
    EXPECT_EQ(cells(scene.device.shots[1].page, 24, 16, 8), " DEPART ");
}

TEST(WrongNoteExercise, MascotJumpsAndKeepsTheStrip) {
    TempDir dir;
    dir.write("KORVEX12.KVX", solidImageFile(16, 8, 5));
    const std::string script = "wait 1\nshot before\nwait 1.1\nshot jumped\nwait 0.3\nshot back\n";
    ExerciseScene run(script, wrongNoteExercise, 1, 3, withPictures(dir.path(), {12}));
    Scene& scene = run;
    ASSERT_EQ(scene.device.shots.size(), 3u);
    const Page& before = scene.device.shots[0].page;
    const Page& jumped = scene.device.shots[1].page;
    const Page& back = scene.device.shots[2].page;
    EXPECT_EQ(at(before, 449, 160), 5);
    EXPECT_EQ(at(before, 464, 167), 5);
    EXPECT_EQ(at(before, 465, 160), 14);
    EXPECT_EQ(at(jumped, 470, 167), 5);  // 6 px to the right
    EXPECT_EQ(at(jumped, 471, 160), 14);
    EXPECT_EQ(at(back, 449, 160), 5);
    EXPECT_EQ(at(back, 470, 167), 5);  // the strip the jump drew stays
    EXPECT_EQ(at(back, 471, 160), 14);
}

// ---- What the pupil hears and sees at each level ----------------------------------------------

int tuneNotes(const std::string& tune) {
    return static_cast<int>(tune.size() - 1) / 2;
}
char tuneLetter(const std::string& tune, int k) {
    return tune[static_cast<size_t>(2 * k - 1)];
}
int tuneStep(const std::string& tune, int k) {
    return tune[static_cast<size_t>(2 * k)] - '0';
}
const MelodyLetter& valueOf(char letter) {
    for (const MelodyLetter& l : kMelodyLetters)
        if (l.letter == letter) return l;
    ADD_FAILURE() << "no note value " << letter;
    static const MelodyLetter none{};
    return none;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};

// The notes' boxes on the two staves: from x 75 on the first staff, whose notes stand on y 85,
// each note a value's step further, 10 px more after the last note of a bar, and on the next
// staff, 100 px lower, from x 75 again once x passes 600 (440 on the second staff).
std::vector<Box> noteBoxes(const std::string& tune) {
    std::vector<Box> boxes;
    const int metre = tune[0] - '0';
    int x = 75, base = 85, beats = 0;
    for (int k = 1; k <= tuneNotes(tune); ++k) {
        const MelodyLetter& value = valueOf(tuneLetter(tune, k));
        Box box{x - 5, base - 60, 0, base + 5};
        x += value.step_px;
        box.right = x - 5;
        boxes.push_back(box);
        beats += value.beats;
        if (beats == metre) {
            x += 10;
            beats = 0;
        }
        if (x > (base == 85 ? 600 : 440)) {
            base += 100;
            x = 75;
        }
    }
    return boxes;
}

int tunesOfLevel(int level) {
    switch (level) {
        case 1:
        case 5: return 4;
        case 2:
        case 6: return 6;
        case 3:
        case 7: return 14;
        default: return 17;
    }
}

// The wrong steps a note written at step t may sound at a level: t raised by an offset of 0 to
// 9 - level, from 9 on wrapping round to 1; where that gives t itself, one step lower, or one
// higher from C4 and D4.
std::set<int> allowedWrongSteps(int t, int level) {
    std::set<int> steps;
    for (int offset = 0; offset <= std::max(0, 9 - level); ++offset) {
        int w = t + offset > 9 ? t + offset - 9 : t + offset;
        if (w == t) w = t - 1 >= 1 ? t - 1 : t + 1;
        steps.insert(w);
    }
    return steps;
}

int stepOfFrequency(double hz) {
    for (size_t j = 0; j < kNoteFrequencies_hz.size(); ++j)
        if (kNoteFrequencies_hz[j] == hz) return static_cast<int>(j);
    return -1;
}

struct HeardTune {
    int melody = 0;      // 0: no known tune of that rhythm within one wrong tone
    int wrongNote = 0;   // the note (from 1) heard at another step than written
    int heardStep = -1;  // the step it was heard at
    int wrongTones = 0;  // tones at another step than the tune's
};

// Which known tune the tones are: the one with the same note values whose steps differ in at
// most one note.
HeardTune recogniseTune(const std::vector<ToneRecord>& tones) {
    std::vector<HeardTune> found;
    for (int m = 1; m <= 17; ++m) {
        const std::string tune = kKnownTunes[m - 1];
        HeardTune heard;
        heard.melody = m;
        size_t next = 0;
        bool sameValues = true;
        for (int k = 1; k <= tuneNotes(tune) && sameValues; ++k) {
            const MelodyLetter& value = valueOf(tuneLetter(tune, k));
            if (value.rest) continue;
            if (next == tones.size() || std::abs(tones[next].length_s - value.toneTicks / 18.2) > 1e-6) {
                sameValues = false;
                break;
            }
            const int step = stepOfFrequency(tones[next++].frequency_hz);
            if (step != tuneStep(tune, k)) {
                ++heard.wrongTones;
                heard.wrongNote = k;
                heard.heardStep = step;
            }
        }
        if (sameValues && next == tones.size() && heard.wrongTones <= 1) found.push_back(heard);
    }
    return found.size() == 1 ? found[0] : HeardTune{};
}

// The bounds of the pixels that differ between two pages (left > right when none does).
Box changedArea(const Page& before, const Page& after) {
    Box area{kScreenWidth, kScreenHeight, -1, -1};
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (at(before, x, y) != at(after, x, y)) {
                area.left = std::min(area.left, x);
                area.right = std::max(area.right, x);
                area.top = std::min(area.top, y);
                area.bottom = std::max(area.bottom, y);
            }
    return area;
}

// Every note of every tune is framed, hit and inverted in the box the layout rules give it,
// its glyph anchored 5 px a step above its staff's base line, which lies 15 px under the staff.
TEST(WrongNoteLayout, EveryNoteOfEveryTuneInItsBox) {
    for (int m = 1; m <= 17; ++m) {
        const std::string tune = kKnownTunes[m - 1];
        const std::vector<Box> expected = noteBoxes(tune);
        const std::vector<NoteCell> cells = layOutMelody(tune);
        ASSERT_EQ(cells.size(), expected.size()) << "tune " << m;
        for (size_t i = 0; i < cells.size(); ++i) {
            const NoteCell& c = cells[i];
            EXPECT_EQ((Box{c.boxLeft, c.boxTop, c.boxRight, c.boxBottom}), expected[i])
                << "tune " << m << " note " << i + 1;
            EXPECT_EQ(c.anchorY, expected[i].bottom - 5 - 5 * tuneStep(tune, static_cast<int>(i) + 1))
                << "tune " << m << " note " << i + 1;
        }
    }
}

class WrongNoteAtEachLevel : public testing::TestWithParam<int> {};

// The pupil hears a known tune of the level with exactly one tone at another step than written,
// at a step the level allows; after a click the box shown inverted is that note's; it is written
// at its wrong step at the first four levels and at its true one from the fifth on.
TEST_P(WrongNoteAtEachLevel, OneToneOfAKnownTuneIsWrongAndItsBoxIsShown) {
    const int level = GetParam();
    const std::string script = "wait 0.2\n" + click(kStartButton) +
                               "wait 45\nshot played\nclick 80 57\nwait 0.3\nshot judged\nend\n";
    for (const double seed : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        SCOPED_TRACE("seed " + num(seed));
        ExerciseScene run(script, wrongNoteExercise, level, seed);
        std::vector<ToneRecord> played;
        for (const ToneRecord& tone : run.device.tones)
            if (tone.start_s < 45) played.push_back(tone);
        const HeardTune heard = recogniseTune(played);
        ASSERT_NE(heard.melody, 0) << "no known tune with at most one wrong tone was heard";
        EXPECT_LE(heard.melody, tunesOfLevel(level));
        ASSERT_EQ(heard.wrongTones, 1) << "tune " << heard.melody << " was heard without a wrong tone";
        const std::string tune = kKnownTunes[heard.melody - 1];
        const int trueStep = tuneStep(tune, heard.wrongNote);
        const std::set<int> allowed = allowedWrongSteps(trueStep, level);
        EXPECT_TRUE(allowed.count(heard.heardStep)) << "note " << heard.wrongNote << " of tune " << heard.melody
                                                    << " written at " << trueStep << ", heard at " << heard.heardStep;

        const std::vector<Box> boxes = noteBoxes(tune);
        const Box box = boxes[static_cast<size_t>(heard.wrongNote - 1)];
        EXPECT_EQ(changedArea(run.shot("played"), run.shot("judged")), box) << "note " << heard.wrongNote;
        EXPECT_EQ(run.ctx->state.correctCount, heard.wrongNote == 1 ? 1 : 0);

        // The head's left edge, at the step it is written at.
        const Page& written = run.shot("played");
        const int x = box.left + 5, base = box.bottom - 5;
        const int writtenStep = level <= 4 ? heard.heardStep : trueStep;
        EXPECT_EQ(at(written, x, base - 5 * writtenStep - 5), 0) << "written at " << writtenStep;
        if (level <= 4) {
            EXPECT_NE(at(written, x, base - 5 * trueStep - 5), 0) << "also written at " << trueStep;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, WrongNoteAtEachLevel, testing::Range(1, 11),
                         [](const auto& info) { return "menu" + std::to_string(info.param - 1); });

}  // namespace
