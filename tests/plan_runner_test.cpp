/*
 * Plays whole tests with a scripted mouse and checks the screens, points, grades and sounds that
 * come out. A run fills some rows of a TestPlan, gives RunnerScene a script of waits, clicks and
 * named shots, calls play with a table of exercises, and then reads text and pixels from the
 * shots. Two of the tables have results that follow from the clicks or from the level, so the
 * points can be worked out by hand; one test uses the real exercises. Each script ends with a
 * click on Quit, because any other click on the final screen starts the test again.
 */
#include <gtest/gtest.h>

#include <optional>

#include "exercises/exercise_frame.h"
#include "exercises/intervals.h"
#include "platform/chance.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "scene.h"
#include "screen_places.h"
#include "shell/startup.h"
#include "teacher/plan_runner.h"
#include "teacher_support.h"

namespace {

// The page is stored row by row. x and y are not checked, so they must lie on the screen.
int pixel(const Page& page, int x, int y) {
    return page[static_cast<size_t>(y * kScreenWidth + x)];
}

// Counts the tones from 52 to 100 Hz, both included. The final screen accounts for 17 of them, so
// the total tells how many times it was shown.
int sweepTones(const std::vector<ToneRecord>& tones) {
    int n = 0;
    for (const auto& t : tones) n += t.frequency_hz >= 52 && t.frequency_hz <= 100;
    return n;
}

TEST(TestRunner, RunsTheFilledRowsWithAnnouncementsResultsAndGrade) {
    TestPlan plan;
    // The screen shows the level less one, so level 3 is announced as "niveau  2", while the
    // exercise itself gets 3.
    plan.rows[1] = {7, 3, 1, 2};
    plan.rows[4] = {1, 10, 5, 1};
    plan.rows[6] = {9, 1, 1, 1};  // no such exercise: skipped
    // The first click on an announcement starts the exercise and the next ones answer it. Clicks
    // at x 10, 300 and 0 count as right, those at 600 and 320 as wrong, which gives 3 of 5 in the
    // second exercise.
    RunnerScene run(
        "wait 0.3\nshot a1\n"
        "click 100 100\nwait 0.1\nshot e1\nclick 100 100\nwait 0.3\nshot a2\n"
        "click 500 100\nwait 0.1\nshot e2\n"
        "click 10 10\nclick 600 10\nclick 300 200\nclick 320 200\nclick 0 0\nwait 1\nshot final\n" +
        click(kQuitButton));
    ASSERT_TRUE(run.play(plan, kClickingExercises));

    const Page& a1 = run.shot("a1");
    EXPECT_EQ(cells(a1, 2, 2, 30), " INTERVALLES      niveau  2   ");
    EXPECT_EQ(cells(a1, 3, 2, 12), " 1 question ");
    EXPECT_EQ(pixel(a1, 4, 50), 0);  // no results before the first exercise
    EXPECT_EQ(cells(run.shot("e1"), 1, 1, 45), "EXERCISE G LEVEL 3 MODE 1 QUESTIONS 1 RIGHT 0");

    const Page& a2 = run.shot("a2");
    EXPECT_EQ(cells(a2, 2, 2, 27), " RYTHME           niveau  9");
    EXPECT_EQ(cells(a2, 3, 2, 12), " 5 questions");
    EXPECT_EQ(pixel(a2, 4, 50), 15);  // the results box
    EXPECT_EQ(pixel(a2, 404, 215), 15);
    // The bottom edge of the box is at 215, so the line below it is still background.
    EXPECT_EQ(pixel(a2, 4, 216), 0);
    // One right answer times coefficient 2 gives 2 of 2.
    EXPECT_EQ(cells(a2, 5, 2, 44), " INTERVALLES      niveau  2       2   /   2 ");
    EXPECT_EQ(cells(a2, 6, 30, 20), "____________________");
    EXPECT_EQ(cells(a2, 8, 35, 11), " 2   /   2 ");
    EXPECT_EQ(cells(run.shot("e2"), 1, 1, 46), "EXERCISE A LEVEL 10 MODE 1 QUESTIONS 5 RIGHT 0");

    const Page& final = run.shot("final");
    EXPECT_EQ(cells(final, 1, 2, 44), " INTERVALLES      niveau  2       2   /   2 ");
    EXPECT_EQ(cells(final, 2, 2, 44), " RYTHME           niveau  9       3   /   5 ");
    EXPECT_EQ(cells(final, 3, 30, 20), "____________________");
    // 2 + 3 points of 2 + 5. The skipped row 7 adds nothing to either sum.
    EXPECT_EQ(cells(final, 5, 35, 11), " 5   /   7 ");
    EXPECT_EQ(cells(final, 3, 61, 9), " 14 / 20 ");  // 5 of 7
    EXPECT_EQ(cells(final, 24, 5, 6), "QUITTE");
    EXPECT_EQ(pixel(final, 639, 250), 11);
    EXPECT_EQ(pixel(final, 639, 320), 12);
    EXPECT_EQ(sweepTones(run.device.tones), 17);
}

TEST(TestRunner, AnyClickButQuitRunsTheTestAgainWithFreshResults) {
    TestPlan plan;
    // Two questions with coefficient 3 make 6 points. The first pass answers both right, the
    // second just one, so a result carried over from the first pass would show in the second.
    plan.rows[0] = {3, 5, 2, 3};
    RunnerScene run(
        "wait 0.2\nclick 100 100\nclick 100 100\nclick 100 100\nwait 1\nshot pass1\n"
        "click 300 200\nwait 0.2\nshot again\nclick 100 100\nwait 0.1\nshot e\nclick 100 100\nclick 500 100\nwait "
        "1\nshot pass2\n" +
        click(kQuitButton));
    ASSERT_TRUE(run.play(plan, kClickingExercises));
    EXPECT_EQ(cells(run.shot("pass1"), 1, 35, 11), " 6   /   6 ");
    EXPECT_EQ(cells(run.shot("pass1"), 3, 62, 7), "20 / 20");
    EXPECT_EQ(cells(run.shot("again"), 2, 2, 27), " MESURES          niveau  4");
    // The results box is gone again, as before the first exercise of a new test.
    EXPECT_EQ(pixel(run.shot("again"), 4, 50), 0);
    EXPECT_EQ(cells(run.shot("e"), 1, 1, 45), "EXERCISE C LEVEL 5 MODE 1 QUESTIONS 2 RIGHT 0");
    EXPECT_EQ(cells(run.shot("pass2"), 1, 35, 11), " 3   /   6 ");
    EXPECT_EQ(cells(run.shot("pass2"), 2, 30, 20), "____________________");
    EXPECT_EQ(cells(run.shot("pass2"), 3, 62, 7), "10 / 20");
    EXPECT_EQ(sweepTones(run.device.tones), 34);  // the sweep once per final screen
}

TEST(TestRunner, AnExerciseLeftEarlyKeepsItsPointsOutOfTheFullCount) {
    TestPlan plan;
    // The full count comes from the row, 4 * 3 = 12, and not from the questions asked. One right
    // answer gives 3 points before the click at y 320 leaves the exercise, and 3 of 12 is 5 of 20.
    plan.rows[8] = {4, 1, 4, 3};
    RunnerScene run("wait 0.2\nclick 100 100\nclick 100 100\nclick 100 320\nwait 1\nshot final\n" +
                    click(kQuitButton));
    ASSERT_TRUE(run.play(plan, kClickingExercises));
    EXPECT_EQ(cells(run.shot("final"), 1, 35, 11), " 3   /   12");
    EXPECT_EQ(cells(run.shot("final"), 3, 62, 7), " 5 / 20");
}

TEST(TestRunner, AHeldButtonStartsNothing) {
    TestPlan plan;
    plan.rows[0] = {2, 1, 1, 1};
    // The button is held when the test begins (the editor's START) and through the end of the
    // exercise (its last answer): the announcement and the final screen wait for a new click.
    RunnerScene run(
        "move 100 100\ndown\nwait 0.5\nshot held\nup\nwait 0.1\nclick 100 100\nwait 0.1\nshot started\n"
        "move 300 200\ndown\nwait 2\nshot final\nup\nwait 0.1\n" +
        click(kQuitButton));
    ASSERT_TRUE(run.play(plan, kClickingExercises));
    EXPECT_EQ(cells(run.shot("held"), 2, 2, 8), " HAUTEUR");
    EXPECT_EQ(cells(run.shot("started"), 1, 1, 10), "EXERCISE B");
    // The press at 300 200 answers the one question and is still held two seconds later, when this
    // shot is taken. Had it counted as a click on the final screen, an announcement would be here
    // instead.
    EXPECT_EQ(cells(run.shot("final"), 1, 35, 11), " 1   /   1 ");
}

struct GradeCase {
    int points, maxPoints;
    // Empty when there is no grade to give, which is not the same as a grade of 0.
    std::optional<int> grade;
};

class GradeTest : public testing::TestWithParam<GradeCase> {};

TEST_P(GradeTest, SinglePrecisionFactor) {
    EXPECT_EQ(testGrade(GetParam().points, GetParam().maxPoints), GetParam().grade);
}

// 3 of 24 is exactly 2.5 of 20 and 21 of 24 exactly 17.5, yet 2 and 17 are expected. In single
// precision 20 / 24 lies just below its true value, so both products, kept in a wider type, fall
// just short of the half and round down. A double factor could change these two grades. 1 of 3 is
// 6.67 and rounds up to 7.
INSTANTIATE_TEST_SUITE_P(Examples, GradeTest,
                         testing::Values(GradeCase{9, 12, 15}, GradeCase{3, 24, 2}, GradeCase{21, 24, 17},
                                         GradeCase{24, 24, 20}, GradeCase{14, 20, 14}, GradeCase{0, 10, 0},
                                         GradeCase{5, 7, 14}, GradeCase{1, 3, 7}, GradeCase{2, 3, 13},
                                         // no grade without points to win; held to 0..20 otherwise
                                         GradeCase{0, 0, std::nullopt}, GradeCase{5, -6, std::nullopt},
                                         GradeCase{30, 10, 20}, GradeCase{-4, 10, 0}));

// A small picture of one colour, written as an image file.
void writeImageFile(const std::string& path, int w, int h, int colour) {
    // Rounded up to whole bytes: 16 pixels take 2 bytes, 17 would take 3.
    const int rowBytes = (w + 7) / 8;
    std::string block;
    // Adds 16 bits, low byte first.
    auto word = [&](int v) {
        block += static_cast<char>(v & 0xFF);
        block += static_cast<char>(v >> 8);
    };
    word(w);
    word(h);
    // Each row holds its four colour planes one after the other. Colour 5 has bits 0 and 2 set, so
    // planes 0 and 2 are filled and the others are zero.
    for (int r = 0; r < h; ++r)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b < rowBytes; ++b) {
                // In the last byte of a row just the leftmost pixels belong to the picture: a
                // width of 12 leaves 4 bits there, and the mask is 0xF0.
                const int bits = std::min(8, w - 8 * b);
                block += static_cast<char>((colour >> plane) & 1 ? (0xFF << (8 - bits)) & 0xFF : 0);
            }
    std::string file = "\xFD";
    file += std::string(4, '\0');
    // The length covers the width, the height and the pixels, but not these 7 leading bytes: 4 + 8
    // * 4 * 2 = 68 for a 16 by 8 picture. It has 16 bits, so the block must stay below 65536
    // bytes.
    file += static_cast<char>(block.size() & 0xFF);
    file += static_cast<char>(block.size() >> 8);
    writeFileText(path, file + block);
}

struct FinalScreenCase {
    const char* name;
    std::vector<TestRow> rows;
    const char* gradeShown;
    // The top left corner of the picture, or empty where no grade is given and no picture may
    // appear.
    std::optional<ScreenPoint> picture;
};

class FinalScreenTest : public testing::TestWithParam<FinalScreenCase> {};

// The points follow from the rows alone. For two_rows, level 4 gives 3 right times 3 = 9 of 12 and
// level 1 gives 0 of 2, so 9 of 14 is 12.86 and shows as 13. For held_to_twenty, the row with -1
// questions takes 3 off the full count, and 9 of 6 would be 30.
TEST_P(FinalScreenTest, ShowsTheGradeAndPlacesThePicture) {
    const auto& c = GetParam();
    TempDir dir;
    // Written before the RunnerScene is made, since the flag for this picture is checked before
    // play is called.
    writeImageFile(dir.file("KORVEX17.KVX"), 16, 8, 5);
    TestPlan plan;
    for (size_t i = 0; i < c.rows.size(); ++i) plan.rows[i] = c.rows[i];
    std::string script = "wait 0.2\n";
    // One click for each announcement; the exercises need no clicks of their own.
    for (size_t i = 0; i < c.rows.size(); ++i) script += "click 100 100\nwait 0.1\n";
    script += "wait 1\nshot final\n" + click(kQuitButton);
    RunnerScene run(script, dir.path());
    ASSERT_EQ(run.ctx->state.presentFlags[17], 1);
    ASSERT_TRUE(run.play(plan, kScoringExercises));
    const Page& final = run.shot("final");
    EXPECT_EQ(cells(final, 3, 62, 7), c.gradeShown);
    // Colour 5 is used by nothing else on the screen, so exactly 128 such pixels mean that the
    // picture was drawn once and in full. The two corners then fix its place.
    int magenta = 0;
    for (uint8_t p : final) magenta += p == 5;
    if (c.picture) {
        EXPECT_EQ(magenta, 16 * 8);
        EXPECT_EQ(pixel(final, c.picture->x, c.picture->y), 5);
        EXPECT_EQ(pixel(final, c.picture->x + 15, c.picture->y + 7), 5);
    } else {
        EXPECT_EQ(magenta, 0);
    }
}

// The scoring exercise answers level - 1 questions right.
INSTANTIATE_TEST_SUITE_P(
    Grades, FinalScreenTest,
    testing::Values(FinalScreenCase{"seven_of_ten_twice", {{6, 8, 10, 2}}, "14 / 20", ScreenPoint{298, 178}},
                    FinalScreenCase{"all_points", {{6, 9, 8, 3}}, "20 / 20", ScreenPoint{408, 131}},
                    FinalScreenCase{"seventeen", {{6, 8, 8, 3}}, "17 / 20", ScreenPoint{408, 131}},
                    FinalScreenCase{"three_of_24", {{6, 2, 8, 3}}, " 2 / 20", ScreenPoint{40, 209}},
                    FinalScreenCase{"five", {{6, 2, 4, 1}}, " 5 / 20", ScreenPoint{100, 209}},
                    FinalScreenCase{"ten", {{6, 6, 10, 1}}, "10 / 20", ScreenPoint{526, 178}},
                    FinalScreenCase{"nought", {{6, 1, 5, 1}}, " 0 / 20", ScreenPoint{0, 209}},
                    FinalScreenCase{"two_rows", {{1, 4, 4, 3}, {2, 1, 2, 1}}, "13 / 20", ScreenPoint{298, 178}},
                    FinalScreenCase{"no_questions", {{6, 1, 0, 2}}, "-- / 20", std::nullopt},
                    FinalScreenCase{"negative_total", {{6, 1, -3, 1}}, "-- / 20", std::nullopt},
                    FinalScreenCase{
                        "held_to_twenty", {{6, 4, 3, 3}, {2, 1, -1, 3}}, "20 / 20", ScreenPoint{408, 131}}),
    [](const testing::TestParamInfo<FinalScreenCase>& info) { return std::string(info.param.name); });

struct PlaceCase {
    int grade;
    ScreenPoint place;
};

class GradePlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(GradePlaceTest, ByGrade) {
    const ScreenPoint p = gradeImagePlace(GetParam().grade);
    EXPECT_EQ(p.x, GetParam().place.x);
    EXPECT_EQ(p.y, GetParam().place.y);
}

// The cases sit on the edges of the ranges: 17 and up, 13 to 16, and 10 to 12 have a fixed place
// each. Below 10 the picture moves right by 20 pixels for each point, so 9 is at x 180.
INSTANTIATE_TEST_SUITE_P(Places, GradePlaceTest,
                         testing::Values(PlaceCase{20, {408, 131}}, PlaceCase{17, {408, 131}},
                                         PlaceCase{16, {298, 178}}, PlaceCase{13, {298, 178}},
                                         PlaceCase{12, {526, 178}}, PlaceCase{10, {526, 178}},
                                         PlaceCase{9, {180, 209}}, PlaceCase{0, {0, 209}}));

// The runner with a real exercise: intervals ask testQuestionCount questions and return.
TEST(TestRunner, ALandedExerciseAsksTheRowsQuestionsAndReturns) {
    constexpr int kLevel = 4;
    Scene twin;
    seedRandom(*twin.ctx, 7);  // the seed of the run: the runner itself draws nothing
    // The twin scene draws the same first question as the run will, which tells where the right
    // answer stands in the list. This holds as long as both use the same seed and level and
    // nothing else draws a number before it.
    const int entry = intervalQuestion(*twin.ctx, kLevel).answerEntry;
    // Entries count from 1 and fill columns of nine, so entry 9 is column 0, row 9, and entry 10
    // is column 1, row 1.
    const int column = (entry - 1) / 9, row = entry - 9 * column;
    // A point inside the entry's 8 by 14 pixel cell. Entry 12 is column 1, row 3, which gives 163
    // 48.
    const std::string atEntry = std::to_string(8 * (2 + 18 * column) + 3) + " " + std::to_string(14 * row + 6);
    TestPlan plan;
    plan.rows[2] = {7, kLevel, 2, 2};
    // The first question answered right, the second with a click beside the list.
    RunnerScene run("wait 0.2\nclick 300 200\nwait 0.5\nmove " + atEntry + "\nwait 0.2\nclick " + atEntry +
                    "\nwait 3\nclick 600 200\nwait 4\nshot final\n" + click(kQuitButton));
    ASSERT_TRUE(run.play(plan, kExercises));
    // One of two questions right with coefficient 2 is 2 of 4, and level 4 shows as 3.
    EXPECT_EQ(cells(run.shot("final"), 1, 2, 44), " INTERVALLES      niveau  3       2   /   4 ");
    EXPECT_EQ(cells(run.shot("final"), 3, 62, 7), "10 / 20");
}

TEST(TestRunner, EnglishLabels) {
    TempDir dir;
    // An empty file is enough to switch the labels to English. It has to be there before the
    // RunnerScene starts up in this directory.
    writeFileText(dir.file("config.KVX"), "");
    TestPlan plan;
    plan.rows[0] = {4, 2, 3, 1};
    RunnerScene run("wait 0.2\nshot a\nclick 100 100\nwait 1\nshot final\n" + click(kQuitButton), dir.path());
    ASSERT_TRUE(run.play(plan, kScoringExercises));
    EXPECT_EQ(cells(run.shot("a"), 2, 2, 26), " WRONG MELODY     level  1");
    EXPECT_EQ(cells(run.shot("a"), 3, 2, 12), " 3 questions");
    // As wide as "QUITTE", so the label fills the same six cells.
    EXPECT_EQ(cells(run.shot("final"), 24, 5, 6), " QUIT ");
}

}  // namespace
