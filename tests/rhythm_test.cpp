/*
 * Checks a listen-and-choose rhythm exercise, from its tables up to whole scripted runs. The first
 * tests pin the rhythms of a level and the boxes they stand in; the next compare a drawn rhythm
 * with one composed glyph by glyph, and a played one with a list of tone times. The last group
 * runs the exercise under a fixed seed, finds the rhythm it will pick by repeating its random
 * draw, and feeds it timed clicks whose effects are read back from the screen, the score and the
 * recorded tones. Rhythms and boxes share one numbering from 1, and a beat lasts half a second,
 * which tells a script how long to wait before it answers.
 */
#include <gtest/gtest.h>

#include <set>

#include "exercise_test_support.h"
#include "exercises/exercises.h"
#include "exercises/rhythm.h"
#include "platform/clock.h"
#include "platform/glyphs.h"
#include "platform/sound.h"

namespace {

// Length in quarter-note beats: the half note B and the half rest P count 2, other letters 1,
// since a pair C or a triplet T fills one beat however many notes it holds. CPN gives 1 + 2 + 1 =
// 4. An unknown letter would count 1 too, so the level test checks the alphabet separately.
int beatsOf(const std::string& rhythm) {
    int beats = 0;
    for (char c : rhythm) beats += (c == 'B' || c == 'P') ? 2 : 1;
    return beats;
}

// ---- The level tables ----

struct LevelCase {
    // n is the number of rhythms in the level; first and last are the entries at index 1 and index
    // n.
    int level, n;
    const char* first;
    const char* last;
    int beats;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class RhythmLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(RhythmLevelTest, ListBecomesDistinctRhythmsOfEqualLengthEndingOnAQuarterNote) {
    const LevelCase c = GetParam();
    const RhythmTable table = buildRhythmTable(c.level);
    // A wrong count must stop the test here, because c.n indexes the table below.
    ASSERT_EQ(table.n, c.n);
    EXPECT_EQ(table.rhythms[1], c.first);
    EXPECT_EQ(table.rhythms[c.n], c.last);
    std::set<std::string> seen;
    // Rhythms are numbered 1 to n like their boxes, so index 0 is passed over.
    for (int k = 1; k <= c.n; ++k) {
        const std::string& r = table.rhythms[k];
        EXPECT_EQ(beatsOf(r), c.beats) << r;
        EXPECT_EQ(r.back(), 'N') << r;
        EXPECT_EQ(r.find_first_not_of("NCTSBP"), std::string::npos) << r;
        // The second member of insert's result is false when the set already holds the string,
        // which is how a repeated rhythm shows.
        EXPECT_TRUE(seen.insert(r).second) << "repeated " << r;
    }
}

// The counts reach all three box layouts: 4, 6 and 8 fit one column, 12 and 16 need two, and 21,
// 23 and 30 need three.
INSTANTIATE_TEST_SUITE_P(Levels, RhythmLevelTest,
                         testing::Values(LevelCase{1, 4, "NNN", "CCN", 3}, LevelCase{2, 8, "NNNN", "CCCN", 4},
                                         LevelCase{3, 6, "NNN", "CSN", 3}, LevelCase{4, 16, "NNNN", "CSCN", 4},
                                         LevelCase{5, 12, "NNNN", "BCN", 4}, LevelCase{6, 21, "NNNN", "BSN", 4},
                                         LevelCase{7, 23, "NNNN", "CPN", 4}, LevelCase{8, 16, "NNNN", "TSTN", 4},
                                         LevelCase{9, 16, "NNNN", "CTCN", 4}, LevelCase{10, 30, "NNNN", "CTSN", 4}));

TEST(RhythmLevels, LevelOneInFull) {
    const RhythmTable table = buildRhythmTable(1);
    // The range is half open: begin + 1 to begin + 5 takes the entries 1 to 4 and leaves out entry
    // 0.
    EXPECT_EQ(std::vector<std::string>(table.rhythms.begin() + 1, table.rhythms.begin() + 5),
              (std::vector<std::string>{"NNN", "CNN", "NCN", "CCN"}));
}

// ---- The box layouts ----

struct BoxCase {
    // Box k of a level with n rhythms. The box values stand in the order left, right, top, bottom;
    // s is the glyph size, which depends on n alone.
    int n, k;
    AnswerBox box;
    int s;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << "n " << c.n << " box " << c.k;
}

class RhythmBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(RhythmBoxTest, CornersAndGlyphSize) {
    const BoxCase c = GetParam();
    const AnswerBox b = rhythmBoxes(c.n)[c.k];
    EXPECT_EQ(b.left, c.box.left);
    EXPECT_EQ(b.right, c.box.right);
    EXPECT_EQ(b.top, c.box.top);
    EXPECT_EQ(b.bottom, c.box.bottom);
    EXPECT_EQ(rhythmGlyphSize(c.n), c.s);
}

// The cases sit on both sides of each change of layout: 8 is the last count with one column and 9
// the first with two, 19 the last with two and 20 the first with three. With an odd count the left
// column gets the smaller half, so of 9 boxes number 4 ends the left column and number 5 starts
// the right one.
INSTANTIATE_TEST_SUITE_P(Layouts, RhythmBoxTest,
                         testing::Values(
                             // one column
                             BoxCase{4, 1, {400, 600, 5, 41}, 6}, BoxCase{4, 4, {400, 600, 125, 161}, 6},
                             BoxCase{8, 8, {400, 600, 285, 321}, 6},
                             // two columns: the first half on the left
                             BoxCase{9, 4, {270, 450, 125, 161}, 5}, BoxCase{9, 5, {455, 635, 5, 41}, 5},
                             BoxCase{12, 6, {270, 450, 205, 241}, 5}, BoxCase{12, 7, {455, 635, 5, 41}, 5},
                             BoxCase{12, 12, {455, 635, 205, 241}, 5}, BoxCase{16, 8, {270, 450, 285, 321}, 5},
                             BoxCase{16, 9, {455, 635, 5, 41}, 5}, BoxCase{19, 10, {455, 635, 5, 41}, 5},
                             // three columns of ten
                             BoxCase{20, 1, {200, 343, 2, 34}, 4}, BoxCase{30, 10, {200, 343, 308, 340}, 4},
                             BoxCase{30, 11, {346, 489, 2, 34}, 4}, BoxCase{21, 21, {492, 635, 2, 34}, 4},
                             BoxCase{30, 30, {492, 635, 308, 340}, 4}));

// The exercise draws every box of its level, black on the white screen.
TEST(RhythmScreen, DrawsEveryBoxOfTheLevel) {
    // These levels have 4, 12 and 30 rhythms, one level for each layout.
    for (const int level : {1, 5, 10}) {
        // The script only waits, so the screen is read before any click could start a rhythm or
        // invert a box.
        ExerciseScene run("wait 0.1\n", rhythmExercise, level, 7);
        Scene& scene = run;
        const Context& ctx = *scene.ctx;
        const int n = buildRhythmTable(level).n;
        const auto boxes = rhythmBoxes(n);
        for (int k = 1; k <= n; ++k) {
            const AnswerBox& b = boxes[k];
            for (const auto& [x, y] :
                 {std::pair{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}})
                EXPECT_EQ(pixelAt(ctx, x, y), 0) << level << " box " << k;
            // White just inside the corner means an outline, not a filled or inverted box; the
            // tests of the inversion rely on this pixel.
            EXPECT_EQ(pixelAt(ctx, b.left + 1, b.top + 1), 15);
            // The pixels diagonally outside must stay white too. In three columns the gap between
            // two boxes is a single row: box 1 ends at y 34 and box 2 starts at y 36.
            EXPECT_EQ(pixelAt(ctx, b.left - 1, b.top - 1), 15);
            EXPECT_EQ(pixelAt(ctx, b.right + 1, b.bottom + 1), 15);
        }
    }
}

// ---- Drawing a rhythm ----

struct Glyph {
    // One of the six rhythm letters; it selects the drawing function in the test below.
    char letter;
    int x, y;
};

struct DrawCase {
    const char* rhythm;
    int s;
    AnswerBox box;
    std::vector<Glyph> glyphs;  // where each glyph's anchor goes
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.rhythm;
}

class RhythmDrawingTest : public testing::TestWithParam<DrawCase> {};

// Draws the same box twice, once through drawRhythmBox and once from four lines and single glyph
// calls, then compares the two screens pixel by pixel. A glyph that is misplaced, missing or extra
// shows up as a difference.
TEST_P(RhythmDrawingTest, GlyphsStandOnOneLineAtTheirAdvances) {
    const DrawCase c = GetParam();
    Scene drawn, expected;
    // Both screens need the same white ground, as the comparison covers the whole screen and not
    // just the box.
    for (Scene* scene : {&drawn, &expected}) fillBox(*scene->ctx, 0, 0, 639, 349, 15);
    drawRhythmBox(*drawn.ctx, c.box, c.rhythm, c.s);
    Context& e = *expected.ctx;
    drawLine(e, c.box.left, c.box.top, c.box.right, c.box.top, 0);
    drawLine(e, c.box.left, c.box.bottom, c.box.right, c.box.bottom, 0);
    drawLine(e, c.box.left, c.box.top, c.box.left, c.box.bottom, 0);
    drawLine(e, c.box.right, c.box.top, c.box.right, c.box.bottom, 0);
    for (const Glyph& g : c.glyphs) {
        switch (g.letter) {
            case 'N': drawQuarterNote(e, g.x, g.y, c.s); break;
            case 'C': drawEighthPair(e, g.x, g.y, c.s); break;
            case 'T': drawEighthTriplet(e, g.x, g.y, c.s); break;
            case 'S': drawQuarterRest(e, g.x, g.y, c.s); break;
            case 'B': drawHalfNote(e, g.x, g.y, c.s); break;
            case 'P': drawHalfRest(e, g.x, g.y, c.s); break;
        }
    }
    // ASSERT ends the test at the first differing pixel; one shifted glyph would otherwise report
    // hundreds of failures.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(pixelAt(*drawn.ctx, x, y), pixelAt(e, x, y)) << c.rhythm << " at " << x << "," << y;
}

// The positions follow from s. The first anchor is 10 px right of the box's left edge and s px
// above its bottom; then N, S, B and P advance by 4s, C by 8s and T by 10s. For CPN at size 4 in a
// box from x 492 that is 502, 502 + 32 = 534 and 534 + 16 = 550. The quarter rest alone is raised
// by 2 px.
INSTANTIATE_TEST_SUITE_P(
    Rhythms, RhythmDrawingTest,
    testing::Values(
        DrawCase{"CCN", 6, {400, 600, 125, 161}, {{'C', 410, 155}, {'C', 458, 155}, {'N', 506, 155}}},
        // the quarter rest stands 2 pixels higher than the notes
        DrawCase{"NSNN", 5, {270, 450, 5, 41}, {{'N', 280, 36}, {'S', 300, 34}, {'N', 320, 36}, {'N', 340, 36}}},
        DrawCase{"TBN", 5, {455, 635, 45, 81}, {{'T', 465, 76}, {'B', 515, 76}, {'N', 535, 76}}},
        DrawCase{"CPN", 4, {492, 635, 308, 340}, {{'C', 502, 336}, {'P', 534, 336}, {'N', 550, 336}}},
        DrawCase{"TTTN", 4, {346, 489, 36, 68}, {{'T', 356, 64}, {'T', 396, 64}, {'T', 436, 64}, {'N', 476, 64}}}));

// ---- Playing a rhythm ----

struct PlayCase {
    // starts and ticks run in parallel, one entry for each tone. A rest has no entry and shows
    // only as a longer gap before the next start.
    const char* rhythm;
    std::vector<double> starts;  // s from the first attack
    // Sounding length in clock ticks, 10 for a half note and 1 for the other notes; it is much
    // shorter than the time the note occupies.
    std::vector<double> ticks;
    double length_s;  // from the first attack to the return
};

void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.rhythm;
}

class RhythmPlayingTest : public testing::TestWithParam<PlayCase> {};

TEST_P(RhythmPlayingTest, AttacksAtTheTimesOfTheNoteValues) {
    const PlayCase c = GetParam();
    Scene scene("wait 100\n");
    Context& ctx = *scene.ctx;
    waitSeconds(ctx, 0, 0.1234);  // any start time
    playRhythm(ctx, c.rhythm);
    const auto& tones = scene.device.tones;
    // The loop indexes starts and ticks by tone, so a different number of tones must end the test
    // first.
    ASSERT_EQ(tones.size(), c.starts.size());
    for (size_t i = 0; i < tones.size(); ++i) {
        EXPECT_NEAR(tones[i].start_s, 0.1234 + c.starts[i], 2e-6) << c.rhythm << " attack " << i;
        EXPECT_EQ(tones[i].frequency_hz, 440);
        EXPECT_NEAR(tones[i].length_s, c.ticks[i] / kClockTicksPerSecond, 1e-6);
    }
    // playRhythm returns only when the last note's full beat is over, not when its tone stops: CCN
    // attacks last at 1.0 s and returns at 1.5 s.
    EXPECT_NEAR(scene.device.now_s(), 0.1234 + c.length_s, 2e-6);
}

// A triplet splits a beat of 0.5 s into three, so its notes are 0.5 / 3 = 1/6 s apart.
constexpr double kSixth = 1.0 / 6;

// In CPN the pair sounds at 0 and 0.25, the half rest fills 0.5 to 1.5 in silence, N attacks at
// 1.5 and the call returns at 2.0.
INSTANTIATE_TEST_SUITE_P(
    Rhythms, RhythmPlayingTest,
    testing::Values(PlayCase{"CCN", {0, 0.25, 0.5, 0.75, 1.0}, {1, 1, 1, 1, 1}, 1.5},
                    PlayCase{"NBN", {0, 0.5, 1.5}, {1, 10, 1}, 2.0},
                    PlayCase{"NTN", {0, 0.5, 0.5 + kSixth, 0.5 + 2 * kSixth, 1.0}, {1, 1, 1, 1, 1}, 1.5},
                    PlayCase{"TCN", {0, kSixth, 2 * kSixth, 0.5, 0.75, 1.0}, {1, 1, 1, 1, 1, 1}, 1.5},
                    PlayCase{"NSN", {0, 1.0}, {1, 1}, 1.5}, PlayCase{"CPN", {0, 0.25, 1.5}, {1, 1, 1}, 2.0},
                    PlayCase{"BSN", {0, 1.5}, {10, 1}, 2.0}));

// On a clock whose waits end late, each attack is late by that much at most: the lateness of
// one wait does not delay the attacks after it.
TEST(RhythmPlaying, LateWaitsDoNotAddUp) {
    LateDevice device(0.004);
    Context ctx(device);
    playRhythm(ctx, "TTTTCCCCN");
    const auto& tones = device.tones;
    // Four triplets, four pairs and one note give 12 + 8 + 1 = 21 tones.
    ASSERT_EQ(tones.size(), 21u);
    // The triplets fill the first 2 s and the pairs the next 2 s, which puts the last note at 4.0
    // s.
    std::vector<double> nominal;
    for (int i = 0; i < 12; ++i) nominal.push_back(i * kSixth);
    for (int i = 0; i < 8; ++i) nominal.push_back(2.0 + i * 0.25);
    nominal.push_back(4.0);
    // The limit is one lateness of 4 ms plus half a millisecond. If each wait were counted from
    // the end of the one before, the error would grow with every attack and pass the limit within
    // a few notes.
    for (size_t i = 0; i < tones.size(); ++i)
        EXPECT_NEAR(tones[i].start_s - tones[0].start_s, nominal[i], 0.0045) << "attack " << i;
}

// A device on which starting a tone takes time (as on a real one): the rhythm keeps its
// spacing from the first attack on.
class SlowToneDevice : public HeadlessDevice {
public:
    SlowToneDevice() : HeadlessDevice(parseScript("wait 1000\n")) {}
    // The tone is recorded first, at the time asked for, and the clock moves on 3 ms afterwards,
    // so the delay can show only in the tones that follow.
    void startTone(double start_s, double frequency_hz, double length_s) override {
        HeadlessDevice::startTone(start_s, frequency_hz, length_s);
        HeadlessDevice::idle(now_s() + 0.003);
    }
};

TEST(RhythmPlaying, TheTimeAToneTakesToStartDoesNotLengthenTheFirstBeat) {
    for (const char* rhythm : {"NNN", "TN", "CN", "BN"}) {
        SlowToneDevice device;
        Context ctx(device);
        playRhythm(ctx, rhythm);
        const auto& tones = device.tones;
        ASSERT_GE(tones.size(), 2u) << rhythm;
        // A rhythm timed from the moment after the first startTone returned would have this gap 3
        // ms too long, far beyond the tolerance.
        const double first = tones[1].start_s - tones[0].start_s;
        // The second tone is inside the first figure for T and C, but is the following N for N and
        // B, hence a sixth, a quarter, half a second or a whole one.
        const double expected = rhythm[0] == 'T' ? kSixth : rhythm[0] == 'C' ? 0.25 : rhythm[0] == 'B' ? 1.0 : 0.5;
        EXPECT_NEAR(first, expected, 1e-6) << rhythm;
    }
}

// ---- The exercise ----

// The answer of the first question under that seed: the exercise's only chance.
int firstAnswer(double seed, int n) {
    Scene scene;
    seedRandom(*scene.ctx, seed);
    // Holds only while the exercise draws its answer first and with the same n. An added draw
    // before it would make this function name another box. The + 1 turns 0 to n - 1 into box
    // numbers.
    return randomBelow(*scene.ctx, n) + 1;
}

// Pixel positions on the START and QUIT buttons, which share one height.
constexpr int kStartX = 150, kButtonY = 314, kQuitX = 55;

struct QuestionCase {
    int level;
    double seed;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
    *os << "level " << c.level << " seed " << c.seed;
}

class RhythmQuestionTest : public testing::TestWithParam<QuestionCase> {};

// START plays rhythm answerIndex; the label changes when its last beat is over; after the
// answer that rhythm's box is the one shown inverted.
TEST_P(RhythmQuestionTest, PlaysTheRhythmOfTheAnswerBoxAndShowsThatBox) {
    const QuestionCase c = GetParam();
    const RhythmTable table = buildRhythmTable(c.level);
    const auto boxes = rhythmBoxes(table.n);
    const int answer = firstAnswer(c.seed, table.n);
    const double length = beatsOf(table.rhythms[answer]) * 0.5;
    // The next box, with the last one wrapping round to the first: of 4 boxes, answer 2 gives 3
    // and answer 4 gives 4 % 4 + 1 = 1. It is never the right box, so the click is a wrong answer.
    const AnswerBox other = boxes[answer % table.n + 1];
    ScriptWriter w;
    w.wait(0.3).click(kStartX, kButtonY);  // START at 0.3
    // The two text captures lie just before and just after the end of the last beat, so they
    // bracket the change of the label.
    w.wait(length - 0.25).line("text playing");
    w.wait(0.1).line("text answering");
    w.wait(0.3).click((other.left + other.right) / 2, (other.top + other.bottom) / 2);
    w.wait(0.5);
    ExerciseScene run(w.text, rhythmExercise, c.level, c.seed);
    Scene& scene = run;

    Scene reference("wait 100\n");
    // Plays the same rhythm from time 0, so its start times can be compared directly with offsets
    // from the exercise's first attack.
    playRhythm(*reference.ctx, table.rhythms[answer]);
    std::vector<double> played;
    for (const auto& t : scene.device.tones)
        if (t.frequency_hz == 440) played.push_back(t.start_s);
    ASSERT_EQ(played.size(), reference.device.tones.size());
    // The start may lag the click by up to 2 ms; the spacing afterwards is held to 2 microseconds.
    EXPECT_NEAR(played[0], 0.3, 0.002);
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_NEAR(played[i] - played[0], reference.device.tones[i].start_s, 2e-6) << i;

    ASSERT_EQ(scene.device.texts.size(), 2u);
    EXPECT_EQ(cellText(scene.device.texts[0].rows, 23, 16, 8), " ECOUTE ");
    EXPECT_EQ(cellText(scene.device.texts[1].rows, 23, 16, 8), " ?BIS?? ");
    EXPECT_EQ(scene.ctx->state.correctCount, 0);
    EXPECT_EQ(cellText(*scene.ctx, 25, 1, 5), " 0/1 ");
    // The box clicked by mistake must not be inverted, only the one that was played.
    for (int k = 1; k <= table.n; ++k) EXPECT_EQ(inverted(*scene.ctx, boxes[k].left, boxes[k].top), k == answer) << k;
}

INSTANTIATE_TEST_SUITE_P(Levels, RhythmQuestionTest,
                         testing::Values(QuestionCase{1, 7}, QuestionCase{1, 11}, QuestionCase{7, 3},
                                         QuestionCase{10, 5}, QuestionCase{10, 21}));

// The inverted box stays until the next click at the prompt, which restores it whatever it hits.
TEST(RhythmExercise, TheInversionStaysUntilTheNextClickAtThePrompt) {
    const RhythmTable table = buildRhythmTable(1);
    const auto boxes = rhythmBoxes(table.n);
    const int answer = firstAnswer(7, table.n);
    const AnswerBox& box = boxes[answer];
    // One point outside the boxes, then START, then QUIT: each must restore the box, whatever else
    // it does.
    for (const auto& [x, y] : {std::pair{630, 250}, {kStartX, kButtonY}, {kQuitX, kButtonY}}) {
        ScriptWriter w;
        // A level 1 rhythm has 3 beats, 1.5 s, so after 1.8 s the exercise is waiting for the
        // answer.
        w.wait(0.3).click(kStartX, kButtonY).wait(1.8);
        w.click((box.left + box.right) / 2, (box.top + box.bottom) / 2).wait(1.5).line("shot judged");
        w.click(x, y).wait(0.1);
        ExerciseScene run(w.text, rhythmExercise, 1, 7);
        Scene& scene = run;
        ASSERT_EQ(scene.device.shots.size(), 1u);
        const Page& judged = scene.device.shots[0].page;
        // This pixel is white in a plain box, so 0 means inverted. A page is stored row by row,
        // hence y times the width plus x.
        EXPECT_EQ(judged[(box.top + 1) * kScreenWidth + box.left + 1], 0) << "inverted before the click";
        EXPECT_FALSE(inverted(*scene.ctx, box.left, box.top)) << x << "," << y;
        EXPECT_EQ(scene.ctx->state.correctCount, 1);
    }
}

// After an answer the prompt reacts only to a new press: a press held from the answer onto
// START plays nothing.
TEST(RhythmExercise, ThePromptWaitsForTheAnswersPressToBeReleased) {
    const AnswerBox box = rhythmBoxes(4)[2];
    Scene reference("wait 100\n");
    playRhythm(*reference.ctx, buildRhythmTable(1).rhythms[firstAnswer(7, 4)]);
    ScriptWriter w;
    w.wait(0.3).click(kStartX, kButtonY).wait(1.8);
    // The press goes down inside a box, which answers, and is then dragged onto START and held
    // there for half a second before its release.
    w.line("move " + std::to_string(box.left + 5) + " " + std::to_string(box.top + 5)).line("down").wait(0.1);
    w.line("move " + std::to_string(kStartX) + " " + std::to_string(kButtonY)).wait(0.5).line("up").wait(1.0);
    ExerciseScene run(w.text, rhythmExercise, 1, 7);
    Scene& scene = run;
    EXPECT_EQ(countTones(scene.device.tones, 440), static_cast<int>(reference.device.tones.size()));  // one playing
    EXPECT_EQ(cellText(*scene.ctx, 23, 16, 8), " DEPART ");
    // Box 2 may or may not be the right one, so only the number of questions asked is compared: in
    // a score such as 0/1 with a blank before it, characters 2 and 3 are the slash and the 1.
    EXPECT_EQ(cellText(*scene.ctx, 25, 1, 5).substr(2, 2), "/1");
}

// ---- Where a click answers ----

// Box k of n, by the layout rules: one column of boxes 36 px tall, 40 px apart, from y 5 below
// 9 rhythms; two such columns up to 19, the first half on the left; three columns of ten
// boxes 32 px tall, 34 px apart, from y 2, from 20 on.
AnswerBox ruleBox(int n, int k) {
    if (n < 9) return {400, 600, static_cast<int16_t>(40 * k - 35), static_cast<int16_t>(40 * k + 1)};
    if (n < 20) {
        const bool left = k <= n / 2.0;
        // With 12 boxes, number 7 is past 6, so it goes right in row 7 - 6 = 1, at y 5 to 41. With
        // 9, the limit is 4.5 but the integer half is 4, so box 5 also starts at row 1.
        const int row = left ? k : k - n / 2;
        return {static_cast<int16_t>(left ? 270 : 455), static_cast<int16_t>(left ? 450 : 635),
                static_cast<int16_t>(40 * row - 35), static_cast<int16_t>(40 * row + 1)};
    }
    // Box 11 gives column 1 and row 1, so x 346 to 489 and y 2 to 34.
    const int column = (k - 1) / 10, row = (k - 1) % 10 + 1;
    return {static_cast<int16_t>(200 + 146 * column), static_cast<int16_t>(343 + 146 * column),
            static_cast<int16_t>(34 * row - 32), static_cast<int16_t>(34 * row)};
}

struct EdgeCase {
    // n must equal the level's number of rhythms, since it decides both the expected answer and
    // the boxes probed.
    int level, n;
    double seed;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << "level " << c.level << " seed " << c.seed;
}

class RhythmBoxEdgeTest : public testing::TestWithParam<EdgeCase> {};

// Each corner pixel of every box answers that box (right when it holds the rhythm played, else
// wrong); the pixel just outside each of its edges, in the gap to the next box or column,
// answers nothing and leaves the exercise waiting for an answer.
TEST_P(RhythmBoxEdgeTest, CornersAnswerTheBoxAndThePixelsBesideItNothing) {
    const EdgeCase c = GetParam();
    const int answer = firstAnswer(c.seed, c.n);
    for (int k = 1; k <= c.n; ++k) {
        const AnswerBox b = ruleBox(c.n, k);
        struct Probe {
            int x, y;
            bool answers;
        };
        // The outside probes matter most in three columns, where only y 35 separates rows 1 and 2
        // and only x 344 and 345 separate the first two columns.
        const Probe probes[] = {{b.left, b.top, true},      {b.right, b.top, true},
                                {b.left, b.bottom, true},   {b.right, b.bottom, true},
                                {b.left - 1, b.top, false}, {b.right + 1, b.bottom, false},
                                {b.left, b.top - 1, false}, {b.right, b.bottom + 1, false}};
        for (const Probe& p : probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y) + " by box " + std::to_string(k) +
                         ", answer " + std::to_string(answer));
            ScriptWriter w;
            // Waits 3 s, longer than the 2 s of a four-beat rhythm, so the click arrives in the
            // answering phase. Each probe gets a run of its own, as an answer would change the
            // state for the next.
            w.wait(0.3).click(kStartX, kButtonY).wait(3).click(p.x, p.y).wait(0.5);
            ExerciseScene run(w.text, rhythmExercise, c.level, c.seed);
            const Context& ctx = *run.ctx;
            const bool right = p.answers && k == answer;
            EXPECT_EQ(ctx.state.correctCount, right ? 1 : 0);
            EXPECT_EQ(countTones(run.device.tones, 600), right ? 1 : 0);
            const auto& tones = run.device.tones;
            // A wrong answer ends with a sweep of 17 tones. The size is tested first because the
            // subtraction is unsigned and would wrap round with fewer tones.
            EXPECT_EQ(tones.size() >= 17 && isSweep(tones, tones.size() - 17), p.answers && !right);
            // Without an answer the score cells are still solid blocks, which tells an ignored
            // click from a wrong one.
            EXPECT_EQ(cellText(ctx, 25, 1, 5), !p.answers ? "█████" : right ? " 1/1 " : " 0/1 ");
            EXPECT_EQ(cellText(ctx, 23, 16, 8), p.answers ? " DEPART " : " ?BIS?? ");
        }
    }
}

// Two levels for each layout, and for each of them the test makes 8 runs per box: 240 for level
// 10.
INSTANTIATE_TEST_SUITE_P(Layouts, RhythmBoxEdgeTest,
                         testing::Values(EdgeCase{1, 4, 7}, EdgeCase{2, 8, 3}, EdgeCase{5, 12, 8}, EdgeCase{4, 16, 2},
                                         EdgeCase{6, 21, 9}, EdgeCase{10, 30, 5}));

}  // namespace
