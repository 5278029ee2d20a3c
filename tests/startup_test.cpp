/*
 * Follows the program from its command tail and data directory through the title screen to the
 * menu. Some tests call startUp on a scene and then look at the state and the screen page, while
 * others run the whole program from a timed script and judge its screenshots, final state and end
 * time. The files in the directory decide the language and which images appear, so a test writes
 * them before startUp runs. Scripts and seeds are fixed, which makes the runs repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "headless/text_readback.h"
#include "platform/graphics.h"
#include "scene.h"
#include "screen_reading.h"
#include "shell/startup.h"
#include "test_support.h"

namespace {

// An empty name is the expected result when the tail holds no usable test name.
struct TailCase {
    const char* tail;
    const char* name;
};

class TestFileNameTest : public testing::TestWithParam<TailCase> {};

TEST_P(TestFileNameTest, DerivedFromCommandTail) {
    EXPECT_EQ(testFileNameFrom(GetParam().tail), GetParam().name);
}

// The name skips leading spaces, ends at the first space, dot, slash or backslash, has its ASCII
// letters raised and gets .MAS added. So C:\DIR\T.MAS is cut at its first backslash and gives
// C:.MAS, while the two bytes of an accented letter pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Tails, TestFileNameTest,
    testing::Values(TailCase{"  test1.mas", "TEST1.MAS"}, TailCase{"A B", "A.MAS"}, TailCase{"EX.TXT", "EX.MAS"},
                    TailCase{"C:\\DIR\\T.MAS", "C:.MAS"}, TailCase{"", ""}, TailCase{"    ", ""},
                    TailCase{"dir/t1", "DIR.MAS"}, TailCase{"Kl\xC3\xA9.mas", "KL\xC3\xA9.MAS"},
                    // a name that cuts to nothing is no name: the menu, as with none
                    TailCase{".MAS", ""}, TailCase{".hid", ""}, TailCase{"/etc", ""}, TailCase{"..", ""},
                    TailCase{"../etc/passwd", ""}, TailCase{"/tmp/x", ""}, TailCase{"\\x", ""},
                    // control characters are dropped
                    TailCase{"\tT1", "T1.MAS"}, TailCase{"A\tB", "AB.MAS"}, TailCase{"T\x1b[1m", "T[1M.MAS"},
                    TailCase{"X\x7f", "X.MAS"}, TailCase{"\x01", ""}, TailCase{"\r\n", ""}));

TEST(TestFileName, ANameThatCutsToNothingStartsTheMenu) {
    TempDir dir;
    HeadlessOptions options;
    options.script = "wait 0.3\nkey Enter\nwait 0.3\nshot menu\nwait 0.2\n";
    options.commandTail = "/etc";
    options.directory = dir.path();
    options.seed = 3;
    const HeadlessResult result = runHeadless(options);
    EXPECT_EQ(result.finalState.testMode, 0);
    EXPECT_EQ(result.finalState.testFileName, "");
    ASSERT_EQ(result.shots.size(), 1u);
    // The first exercise name with its leading blank stands here only once the menu is drawn, so
    // Enter led there and not into a test.
    EXPECT_EQ(cells(result.shots[0].page, 2, 5, 7), " RYTHME");
    // An empty name with the extension added would be .MAS, so no file of that name may have been
    // created in the data directory.
    EXPECT_FALSE(std::filesystem::exists(dir.file(".MAS")));
}

// One blank goes in front and the rest is filled behind: RYTHME takes 1 + 6 + 10 cells and FAUSSE
// MELODIE 1 + 14 + 2, both 17.
TEST(ExerciseNames, PaddedToSeventeenCharacters) {
    EXPECT_EQ(paddedExerciseName("RYTHME"), " RYTHME" + std::string(10, ' '));
    EXPECT_EQ(paddedExerciseName("FAUSSE MELODIE"), " FAUSSE MELODIE  ");
    for (bool english : {false, true}) {
        TempDir dir;
        // An empty file is enough: its presence selects English, whatever it contains.
        if (english) dir.write("config.KVX", "");
        Scene scene("", dir.path());
        startUp(*scene.ctx, "", 1.0);
        // Exercise names are counted from 1, unlike the note frequencies below, whose entry 9 is
        // the tenth note.
        for (int r = 1; r <= 7; ++r) {
            EXPECT_EQ(scene.ctx->state.exerciseNames[r].size(), 17u);
            EXPECT_EQ(scene.ctx->state.exerciseNames[r][0], ' ');
        }
        EXPECT_EQ(scene.ctx->state.exerciseNames[4], english ? " WRONG MELODY    " : " FAUSSE MELODIE  ");
        EXPECT_EQ(scene.ctx->state.noteFrequencies[9], 659);
    }
}

// One directory and command tail with the language and flags that startUp must derive from them.
struct PresenceCase {
    std::vector<std::string> files;
    std::string tail;
    bool english;
    std::vector<int> present;              // presentFlags entries that must be 1; all others 0
    std::vector<std::string> broken = {};  // image files that exist but are malformed
};

class PresenceTest : public testing::TestWithParam<PresenceCase> {};

TEST_P(PresenceTest, FlagsRecordWhichFilesExist) {
    const auto& c = GetParam();
    TempDir dir;
    // Every listed file gets a valid small image as its content, even config.KVX and the test
    // file, since for those two only existence counts.
    for (const auto& f : c.files) dir.write(f, solidImageFile(8, 2, 5));
    // A single byte cannot be a valid image, so the file exists but its flag must stay 0.
    for (const auto& f : c.broken) dir.write(f, "x");
    Scene scene("", dir.path());
    startUp(*scene.ctx, c.tail, 1.0);
    EXPECT_EQ(scene.ctx->state.englishMode, c.english);
    // All 27 entries are checked, so a flag set by mistake fails just as a missing one does.
    for (int i = 1; i <= 27; ++i) {
        const bool want = std::find(c.present.begin(), c.present.end(), i) != c.present.end();
        EXPECT_EQ(scene.ctx->state.presentFlags[i], want ? 1 : 0) << "entry " << i;
    }
}

// Entry 26 stands for the test file named by the tail and entry 27 for config.KVX, which is why
// images numbered 26 and 27 leave both at 0 in French. In English slot 2 takes image file 27: the
// third case has no file 2 and still expects entry 2.
INSTANTIATE_TEST_SUITE_P(
    Files, PresenceTest,
    testing::Values(
        // French: slots stand for their own files; 26 and 27 are never images.
        PresenceCase{
            {"KORVEX1.KVX", "KORVEX2.KVX", "KORVEX26.KVX", "KORVEX27.KVX", "KORVEX25.KVX"}, "", false, {1, 2, 25}},
        // English, image file 27 missing but 2 present: no image for slot 2.
        PresenceCase{{"config.KVX", "KORVEX2.KVX", "KORVEX26.KVX"}, "", true, {3, 27}},
        // Names are found without regard to case.
        PresenceCase{{"CONFIG.KVX", "korvex1.kvx", "Korvex27.kvx", "test1.mas"}, "test1", true, {1, 2, 26, 27}},
        // A test file that does not exist leaves entry 26 at 0.
        PresenceCase{{"KORVEX4.KVX"}, "missing", false, {4}},
        // A malformed image file counts as missing, so no stale picture is drawn for it.
        PresenceCase{{"KORVEX4.KVX"}, "", false, {4}, {"KORVEX5.KVX", "KORVEX6.KVX"}}));

// The notes C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 of equal temperament (A4 = 440 Hz), each to the
// nearest hertz, in either language.
TEST(StartUp, SetsTheTenNoteFrequencies) {
    struct Note {
        const char* name;
        int midiNumber;
        int16_t frequency_hz;
    };
    constexpr Note kNotes[10] = {{"C4", 60, 262}, {"D4", 62, 294}, {"E4", 64, 330}, {"F4", 65, 349}, {"G4", 67, 392},
                                 {"A4", 69, 440}, {"B4", 71, 494}, {"C5", 72, 523}, {"D5", 74, 587}, {"E5", 76, 659}};
    for (const bool english : {false, true}) {
        TempDir dir;
        if (english) dir.write("config.KVX", "");
        Scene scene("", dir.path());
        startUp(*scene.ctx, "", 1.0);
        for (size_t n = 0; n < 10; ++n) {
            const Note& note = kNotes[n];
            // Checks the program's value against the table, while the next expectation checks the
            // table itself against the formula, so a typing slip in either shows up.
            EXPECT_EQ(scene.ctx->state.noteFrequencies[n], note.frequency_hz)
                << note.name << (english ? " in English" : "");
            // A semitone is a factor of 2^(1/12) and A4 is number 69. For C4, nine semitones
            // lower, 440 * 2^(-9/12) is 261.63, which rounds to 262.
            EXPECT_EQ(std::lround(440.0 * std::pow(2.0, (note.midiNumber - 69) / 12.0)), note.frequency_hz)
                << note.name;
        }
    }
}

TEST(TitleScreen, TextsAndImagesInPlace) {
    TempDir dir;
    // Width, height and colour: placed at 10,10, the image covers x 10 to 29 and y 10 to 19, so
    // the pixel at x = 30 must still be black.
    dir.write("KORVEX1.KVX", solidImageFile(20, 10, 9));
    dir.write("KORVEX2.KVX", solidImageFile(8, 4, 6));
    Scene scene("", dir.path());
    Context& ctx = *scene.ctx;
    startUp(ctx, "", 1.0);
    EXPECT_EQ(pixelAt(ctx, 10, 10), 9);
    EXPECT_EQ(pixelAt(ctx, 29, 19), 9);
    EXPECT_EQ(pixelAt(ctx, 30, 19), 0);
    EXPECT_EQ(pixelAt(ctx, 5, 290), 6);    // Xor over black
    EXPECT_EQ(pixelAt(ctx, 100, 100), 0);  // slot 3 missing: its place stays empty
    const auto rows = readTextRows(ctx.platform.pages[0]);
    // The version text is 14 characters long, so from column 66 it ends exactly at the right edge
    // of the 80 columns.
    EXPECT_EQ(rows[23].substr(66), "V 1.02-1991/94");
    for (int r = 1; r <= 3; ++r) {
        EXPECT_GT(rows[r].size(), 50u) << r;
        // Columns 10 to 48 must be blank, which puts the start of the publisher lines at column
        // 49.
        EXPECT_EQ(rows[r].substr(10, 39), std::string(39, ' ')) << r;  // right of image 1
    }
    // Publisher lines in colour 12, the version in 15, and 15 stays the text colour.
    bool red = false;
    // Column 49 begins at x = 49 * 8 = 392. One pixel of colour 12 on this scan line is enough, as
    // the letters leave gaps.
    for (int x = 392; x < 640; ++x) red |= pixelAt(ctx, x, 20) == 12;
    EXPECT_TRUE(red);
    EXPECT_EQ(ctx.platform.textColour, 15);
    EXPECT_FALSE(scene.device.pointerVisible());
    EXPECT_EQ(rows[2].substr(49), "d'éducation musicale");
}

TEST(TitleScreen, PublisherLinesInEnglish) {
    TempDir dir;
    dir.write("config.KVX", "");
    Scene scene("", dir.path());
    startUp(*scene.ctx, "", 1.0);
    EXPECT_EQ(readTextRows(scene.ctx->platform.pages[0])[2].substr(49), "for music education");
}

struct TitleClickCase {
    const char* script;
    bool leaves;
};

class TitleClickTest : public testing::TestWithParam<TitleClickCase> {};

TEST_P(TitleClickTest, OnlyLeftButtonAloneOrEnterLeaves) {
    Scene scene(GetParam().script);
    startUp(*scene.ctx, "", 1.0);
    // waitForTitleClick gives true when the user leaves the title screen and false when the script
    // runs out first.
    EXPECT_EQ(scene.play(waitForTitleClick), GetParam().leaves);
}

// Left and right pressed together must not count, nor may their release. The case with a right
// click before Enter shows that an ignored click does not block a later valid key.
INSTANTIATE_TEST_SUITE_P(
    Clicks, TitleClickTest,
    testing::Values(TitleClickCase{"click 100 100 right\nwait 1\n", false},
                    TitleClickCase{"click 100 100 middle\nwait 1\n", false},
                    TitleClickCase{"down left\ndown right\nwait 0.5\nup left\nup right\nwait 0.5\n", false},
                    TitleClickCase{"key Right\nkey Down\nkey Left\nkey Up\nkey x\nwait 1\n", false},
                    TitleClickCase{"click 100 100 right\nwait 0.2\nkey Enter\nwait 1\n", true},
                    TitleClickCase{"wait 0.3\nclick 5 5\nwait 1\n", true}));

// The press that leaves the title screen is over before the menu reads the buttons: a click
// or a held press where QUIT, a level box or a help box will stand does not act there.
struct TitleLeavingCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* press;
};

class TitleLeavingTest : public testing::TestWithParam<TitleLeavingCase> {};

TEST_P(TitleLeavingTest, ThePressIsNotAMenuClick) {
    HeadlessOptions options;
    // The shot is taken half a second after the press is over, which gives a click that slipped
    // through time to change the menu or end the program.
    options.script = std::string("wait 0.3\n") + GetParam().press + "wait 0.5\nshot menu\nwait 0.2\n";
    options.seed = 3;
    const HeadlessResult result = runHeadless(options);
    EXPECT_EQ(result.exitStatus, 0);
    ASSERT_EQ(result.shots.size(), 1u);  // the program still runs at the script's end
    EXPECT_EQ(cells(result.shots[0].page, 2, 5, 7), " RYTHME");
    EXPECT_EQ(result.finalState.menuChoice, 0);
}

// Each position is one where the menu reacts to a click. The held presses keep the button down for
// 0.6 s or longer, so a program that merely reads the button's state after the title screen would
// act on them.
INSTANTIATE_TEST_SUITE_P(
    Presses, TitleLeavingTest,
    testing::Values(TitleLeavingCase{"click_on_quit", "click 610 100\n"},
                    TitleLeavingCase{"held_on_quit", "move 610 100\ndown left\nwait 0.6\nup left\n"},
                    TitleLeavingCase{"click_on_a_level_box", "click 202 10\n"},
                    TitleLeavingCase{"held_on_a_level_box", "move 300 150\ndown left\nwait 1.5\nup left\n"},
                    TitleLeavingCase{"held_on_a_help_box", "move 500 66\ndown left\nwait 0.6\nup left\n"}),
    [](const testing::TestParamInfo<TitleLeavingCase>& info) { return std::string(info.param.name); });

TEST(Program, QuitInTheMenuEndsWithTheScreenCleared) {
    HeadlessOptions options;
    options.script = "wait 0.5\nkey Enter\nwait 2\nclick 610 100\nwait 2\n";
    options.seed = 3;
    const HeadlessResult result = runHeadless(options);
    EXPECT_EQ(result.exitStatus, 0);
    // The script's waits alone add up to 4.5 s, so an end before 4.0 s can only come from the
    // click on QUIT at about 2.5 s.
    EXPECT_LT(result.endTime_s, 4.0);  // ended by the program, before the script's end
}

TEST(Program, SameScriptAndSeedGiveTheSameRun) {
    HeadlessOptions options;
    options.script =
        "wait 0.5\nshot a\nkey Enter\nwait 1\nshot b\nclick 226 10\nwait 3\nshot c\nclick 40 310\nwait 1\n";
    options.seed = 11;
    const HeadlessResult one = runHeadless(options);
    const HeadlessResult two = runHeadless(options);
    // Must stop the test on failure, since the loop uses one index for both lists.
    ASSERT_EQ(one.shots.size(), two.shots.size());
    for (size_t i = 0; i < one.shots.size(); ++i) EXPECT_EQ(one.shots[i].page, two.shots[i].page) << i;
    EXPECT_EQ(tonesCsv(one.tones), tonesCsv(two.tones));
    // Exact equality is intended: the end time has to come from the scripted clock, not from how
    // fast the machine runs.
    EXPECT_EQ(one.endTime_s, two.endTime_s);
}

// Guards against state kept outside the context: what is drawn or counted through a must not
// appear in b.
TEST(Program, TwoProgramsRunSideBySide) {
    Scene a, b;
    startUp(*a.ctx, "", 1.0);
    startUp(*b.ctx, "", 2.0);
    fillBox(*a.ctx, 0, 0, 639, 349, 4);
    a.ctx->state.correctCount = 5;
    EXPECT_EQ(pixelAt(*b.ctx, 10, 300), 0);
    EXPECT_EQ(b.ctx->state.correctCount, 0);
}

}  // namespace
