#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "exercise_test_support.h"
#include "exercises/exercises.h"
#include "exercises/pitch_contour.h"
#include "platform/sound.h"

namespace {

// ---- The box tables ----

struct BoxCase {
    double scale;
    // One (top, bottom) pair per box, from the top of the screen down. At scale 1.4 the four boxes
    // are 69 rows from top to bottom; at 1.0 the six are 49 rows, each starting 52 below the one
    // before.
    std::vector<std::pair<int, int>> topsAndBottoms;
};

class ContourBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(ContourBoxTest, TopsAndBottomsForTheScaleFactor) {
    const BoxCase c = GetParam();
    const auto boxes = contourBoxes(c.scale);
    // The table sets how many boxes are compared; entries of contourBoxes beyond it are not looked
    // at.
    for (size_t k = 0; k < c.topsAndBottoms.size(); ++k) {
        EXPECT_EQ(boxes[k].left, 10);
        EXPECT_EQ(boxes[k].right, 350);
        EXPECT_EQ(boxes[k].top, c.topsAndBottoms[k].first) << k;
        EXPECT_EQ(boxes[k].bottom, c.topsAndBottoms[k].second) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ContourBoxTest,
    testing::Values(BoxCase{1.4, {{24, 93}, {97, 166}, {169, 238}, {242, 311}}},
                    BoxCase{1.0, {{3, 52}, {55, 104}, {107, 156}, {159, 208}, {211, 260}, {263, 312}}}));

// ---- Reading contours back from the screen ----

struct LevelCase {
    // The steps are pixel distances between neighbouring pitches and neighbouring notes. With 3
    // notes and a horizontal step of 160 the dots stand 10, 170 and 330 to the right of the box's
    // left edge, inside its width of 340.
    int level, boxes, notes, pitches, verticalStep, horizontalStep;
    // Digits that index kNoteFrequencies_hz, lowest pitch first; a digit's place in this string is
    // its height in the contour.
    const char* alphabet;
};

// The height (0 = lowest pitch) of each note of the contour in the box, read from the dots'
// centres: -1 for a note whose dot is missing or off the steps.
std::vector<int> contourHeights(const Page& page, const AnswerBox& box, const LevelCase& c, int dotColour = 1) {
    std::vector<int> heights;
    // The centre of a dot at height 0 lies 5 above the bottom edge. For the box 24 to 93 with a
    // vertical step of 56, a centre at 88 gives height 0 and one at 32 gives (88 - 32) / 56 = 1.
    const int base = box.bottom - 5;
    for (int i = 0; i < c.notes; ++i) {
        const int x = box.left + 10 + i * c.horizontalStep;
        int low = -1, high = -1;
        // The scan leaves out both border rows and keeps the first and last row of the dot colour.
        // The joining lines have another colour, so they do not shift the centre.
        for (int y = box.top + 1; y < box.bottom; ++y)
            if (page[y * kScreenWidth + x] == dotColour) {
                if (low < 0) low = y;
                high = y;
            }
        const int centre = (low + high) / 2;
        const bool onStep = low >= 0 && (base - centre) % c.verticalStep == 0;
        heights.push_back(onStep ? (base - centre) / c.verticalStep : -1);
    }
    return heights;
}

std::vector<int> heightsOfTones(const std::vector<ToneRecord>& tones, const char* alphabet) {
    std::vector<int> heights;
    for (const auto& t : tones) {
        int h = -1;
        for (int i = 0; alphabet[i]; ++i)
            if (kNoteFrequencies_hz[alphabet[i] - '0'] == t.frequency_hz) h = i;
        heights.push_back(h);
    }
    return heights;
}

const LevelCase kLevels[] = {
    {1, 4, 3, 2, 56, 160, "35"},   {2, 4, 3, 3, 28, 160, "345"}, {3, 4, 4, 3, 28, 107, "345"},
    {4, 6, 5, 3, 20, 80, "345"},   {5, 6, 6, 3, 20, 64, "345"},  {6, 6, 3, 4, 13, 160, "0345"},
    {7, 6, 4, 4, 13, 107, "0345"}, {8, 6, 5, 4, 13, 80, "0345"}, {9, 6, 6, 4, 13, 64, "0345"},
    {10, 6, 7, 4, 13, 53, "0345"},
};

// GoogleTest finds PrintTo through the parameter's type and uses it in failure messages, in place
// of a dump of the struct's bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << "scale " << c.scale;
}

class ContourLevelTest : public testing::TestWithParam<LevelCase> {};

// Every used box holds a contour of the level's length over its pitches, the dots joined by
// lines; the melodies of one question all differ; no box is drawn beyond the used ones.
TEST_P(ContourLevelTest, BoxesHoldDifferentContoursOfTheLevel) {
    const LevelCase c = GetParam();
    for (const double seed : {7.0, 8.0}) {
        ExerciseScene run("wait 0.1\n", pitchContourExercise, c.level, seed);
        Scene& scene = run;
        const Context& ctx = *scene.ctx;
        const Page& page = ctx.platform.pages[0];
        const auto boxes = contourBoxes(c.boxes == 4 ? 1.4 : 1.0);
        std::set<std::vector<int>> melodies;
        for (int k = 0; k < c.boxes; ++k) {
            const AnswerBox& b = boxes[k];
            EXPECT_EQ(pixelAt(ctx, b.left, b.top), 0);
            EXPECT_EQ(pixelAt(ctx, b.right, b.bottom), 0);
            EXPECT_EQ(pixelAt(ctx, b.left + 1, b.top + 1), 15);
            const auto heights = contourHeights(page, b, c);
            for (int i = 0; i < c.notes; ++i) {
                ASSERT_GE(heights[i], 0) << "level " << c.level << " box " << k << " note " << i;
                ASSERT_LT(heights[i], c.pitches);
                if (i == 0) continue;
                // The line from the dot before passes half-way between the two dots.
                const int x = b.left + 10 + i * c.horizontalStep - c.horizontalStep / 2;
                const double y = b.bottom - 5 - (heights[i - 1] + heights[i]) * c.verticalStep / 2.0;
                bool line = false;
                for (int dy = -1; dy <= 1; ++dy) line |= pixelAt(ctx, x, static_cast<int>(std::lround(y)) + dy) == 4;
                EXPECT_TRUE(line) << "level " << c.level << " box " << k << " note " << i;
            }
            melodies.insert(heights);
        }
        EXPECT_EQ(static_cast<int>(melodies.size()), c.boxes) << "repeated melody at level " << c.level;
        EXPECT_EQ(pixelAt(ctx, 200, boxes[c.boxes - 1].bottom + 3), 10);  // the green background
        EXPECT_EQ(pixelAt(ctx, 351, boxes[0].top + 1), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ContourLevelTest, testing::ValuesIn(kLevels));

// ---- Playing ----

struct QuestionCase {
    int level;
    double seed;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
    *os << "level " << c.level << " seed " << c.seed;
}

class ContourQuestionTest : public testing::TestWithParam<QuestionCase> {};

// START plays one 1-tick tone a second, the melody of the one box whose contour it has; the
// label changes when the last second is over; after the answer that box is shown inverted.
TEST_P(ContourQuestionTest, PlaysTheMelodyOfTheAnswerBox) {
    const QuestionCase q = GetParam();
    const LevelCase& c = kLevels[q.level - 1];
    const auto boxes = contourBoxes(c.boxes == 4 ? 1.4 : 1.0);
    ScriptWriter w;
    w.wait(0.3).click(kStartButton).line("shot boxes");  // START at 0.3
    w.wait(c.notes - 0.25).line("text playing");
    w.wait(0.1).line("text answering");
    w.wait(0.3).click(180, (boxes[0].top + boxes[0].bottom) / 2).wait(0.4);
    ExerciseScene run(w.text, pitchContourExercise, c.level, q.seed);
    Scene& scene = run;

    std::vector<ToneRecord> melody;
    for (const auto& t : scene.device.tones)
        if (t.start_s < 0.3 + c.notes) melody.push_back(t);
    ASSERT_EQ(static_cast<int>(melody.size()), c.notes);
    for (int i = 0; i < c.notes; ++i) {
        EXPECT_NEAR(melody[i].start_s - melody[0].start_s, i, 2e-6);
        EXPECT_NEAR(melody[i].length_s, 1 / kClockTicksPerSecond, 1e-6);
    }
    EXPECT_NEAR(melody[0].start_s, 0.3, 0.002);
    const std::vector<int> played = heightsOfTones(melody, c.alphabet);
    EXPECT_EQ(std::count(played.begin(), played.end(), -1), 0);

    const Page& before = scene.device.shots.at(0).page;
    int matching = 0;
    for (int k = 0; k < c.boxes; ++k) {
        const bool match = contourHeights(before, boxes[k], c) == played;
        matching += match;
        EXPECT_EQ(inverted(*scene.ctx, boxes[k].left, boxes[k].top), match) << "box " << k;
    }
    EXPECT_EQ(matching, 1);
    EXPECT_EQ(cellText(scene.device.texts.at(0).rows, 24, 16, 8), " ECOUTE ");
    EXPECT_EQ(cellText(scene.device.texts.at(1).rows, 24, 16, 8), " ?BIS?? ");
}

INSTANTIATE_TEST_SUITE_P(Levels, ContourQuestionTest,
                         testing::Values(QuestionCase{1, 7}, QuestionCase{3, 9}, QuestionCase{6, 5},
                                         QuestionCase{10, 7}, QuestionCase{10, 12}));

// The right box stands inverted for 1.0 s; then the score is shown and every box is drawn
// again with a new melody.
TEST(PitchContourExercise, InversionForOneSecondThenScoreAndNewBoxes) {
    const LevelCase& c = kLevels[1];
    const auto boxes = contourBoxes(1.4);
    for (const double seed : {7.0, 10.0}) {
        ScriptWriter w;
        w.wait(0.3).click(kStartButton).wait(3.3).line("shot question");
        w.click(180, 130).wait(0.4).line("shot inverted").line("text inverted");  // box 1
        w.wait(1.0).line("shot next").line("text next");
        ExerciseScene run(w.text, pitchContourExercise, c.level, seed);
        Scene& scene = run;
        ASSERT_EQ(scene.device.shots.size(), 3u);
        const Page& question = scene.device.shots[0].page;
        const Page& shown = scene.device.shots[1].page;
        const Page& next = scene.device.shots[2].page;
        int invertedBoxes = 0;
        bool changed = false;
        for (int k = 0; k < c.boxes; ++k) {
            const int corner = (boxes[k].top + 1) * kScreenWidth + boxes[k].left + 1;
            invertedBoxes += shown[corner] == 0;
            EXPECT_EQ(next[corner], 15);
            changed |= contourHeights(question, boxes[k], c) != contourHeights(next, boxes[k], c);
        }
        EXPECT_EQ(invertedBoxes, 1);
        EXPECT_TRUE(changed);
        // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        EXPECT_EQ(cellText(scene.device.texts.at(0).rows, 1, 50, 5).find('/'), std::string::npos);
        EXPECT_EQ(cellText(scene.device.texts.at(1).rows, 1, 50, 5),
#pragma GCC diagnostic pop
                  " " + std::to_string(scene.ctx->state.correctCount) + "/1 ");
    }
}

// The right answer is drawn at random among the boxes.
TEST(PitchContourExercise, TheAnswerBoxIsDrawnAtRandom) {
    const auto boxes = contourBoxes(1.4);
    std::set<int> answers;
    for (int seed = 1; seed <= 8; ++seed) {
        const std::string script =
            ScriptWriter().wait(0.3).click(kStartButton).wait(3.3).click(180, 60).wait(0.4).text;
        ExerciseScene run(script, pitchContourExercise, 1, seed);
        Scene& scene = run;
        for (int k = 0; k < 4; ++k)
            if (inverted(*scene.ctx, boxes[k].left, boxes[k].top)) answers.insert(k);
    }
    EXPECT_GE(answers.size(), 3u);
}

// On a clock whose waits end late, each note is late by that much at most.
TEST(MelodyPlaying, LateWaitsDoNotAddUp) {
    LateDevice device(0.004);
    // No start-up runs here, so the note table is set by hand before playMelody looks up its
    // digits.
    Context ctx(device);
    ctx.state.noteFrequencies = kNoteFrequencies_hz;
    playMelody(ctx, "0123456789");
    ASSERT_EQ(device.tones.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(device.tones[i].frequency_hz, kNoteFrequencies_hz[i]);
        // Had each wait been counted from the end of the one before, the tenth note would be 9 *
        // 0.004 = 0.036 s late, far over the bound.
        EXPECT_NEAR(device.tones[i].start_s - device.tones[0].start_s, static_cast<double>(i), 0.0045) << i;
    }
}

}  // namespace
