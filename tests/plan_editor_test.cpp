/*
 * Plays scripted clicks, keys and waits against the plan editor on a headless device and checks
 * what the user would see and what ends up on disk. Most tests follow one path: make a temporary
 * directory, write any config or plan file, build an EditorScene from the script, call play(),
 * then read the named shots, the saved file and the context. The order matters, since the scene's
 * constructor already runs the start-up and shots can be read only after play(). Screen checks go
 * through cells() for text and pixel() for the selected boxes, and file checks through savedPlan()
 * or a comparison of raw bytes. The parameterised suites run one such scene per case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/forwarding_device.h"
#include "scene.h"
#include "screen_places.h"
#include "shell/startup.h"
#include "teacher/plan_editor.h"
#include "teacher_support.h"

namespace {

using Steps = std::vector<ScriptStep>;

// Joins two scripts so that the steps of b play after those of a. The left side is taken by value
// and grown, so neither operand of the caller changes. Both sides must already be Steps: text has
// to go through script() first, while key input comes from keySequence().
Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The text holds one command per line, so fragments glued together before parsing must end in a
// line break, as the ones below do.
Steps script(const std::string& text) {
    return parseScript(text);
}

// Clicks on an exact pixel, for tests that probe the edge between two boxes or a spot beside them;
// click() takes a box instead.
std::string clickAt(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The wait is part of the button's script, so a shot or click written right after it comes at
// least 0.1 s of program time after the press.
const std::string kSave = click(kEditorSaveButton) + "wait 0.1\n";
const std::string kQuit = click(kEditorQuitButton) + "wait 0.2\n";
const std::string kYes = click(kEditorYesButton) + "wait 0.1\n";
const std::string kNo = click(kEditorNoButton) + "wait 0.2\n";
const std::string kStart = click(kEditorStartButton) + "wait 0.2\n";
// Has no wait of its own, as what follows is typing into the field that this click opens.
const std::string kNameField = click(kEditorNameField);

// A device that passes on a close of the window at the given program times.
class ClosingDevice : public ForwardingDevice {
public:
    // The inner device is held by reference and must outlive this one. The times have to be in
    // ascending order, because only the next one in line is ever looked at.
    ClosingDevice(HeadlessDevice& inner, std::vector<double> closeTimes)
        : ForwardingDevice(inner), inner_(inner), times_(std::move(closeTimes)) {}
    // Reports a given time once, at the first call at or after it. With {0.5, 2.0}, the first call
    // from 0.5 s on returns true and moves next_ to 1; later calls return false until 2.0 s is
    // reached, and after that one the answer stays false.
    bool takeCloseRequest() override {
        // The bound is tested first, so that times_ is not read past its end once the last close
        // has been handed out.
        if (next_ < times_.size() && inner_.now_s() >= times_[next_]) {
            ++next_;
            return true;
        }
        return false;
    }

private:
    HeadlessDevice& inner_;
    std::vector<double> times_;
    // Index of the first close not yet reported; it only grows.
    size_t next_ = 0;
};

// The closes a user asks for at those times (none: no device between).
Scene::FrontMaker closingAt(std::vector<double> closeTimes) {
    if (closeTimes.empty()) return {};
    // Captures the times by copy, since the parameter is gone by the time the scene calls the
    // maker.
    return [closeTimes](HeadlessDevice& inner) { return std::make_unique<ClosingDevice>(inner, closeTimes); };
}

// A scene already started up for the editor, but not yet playing. The tail stands for the command
// line and decides the plan file: "T1" leads to T1.MAS.
struct EditorScene : Scene {
    EditorScene(const Steps& steps, const std::string& directory, std::vector<double> closeTimes = {},
                const std::string& tail = "T1")
        : Scene(steps, directory, closingAt(std::move(closeTimes))) {
        // Runs during construction, so config.KVX and the plan file must be written before the
        // scene is made. What a test puts into the context itself, such as givenPlan or the
        // fileWritten callback, goes between construction and play().
        startUp(*ctx, tail, 7.0);
    }
    // True when the editor returned by itself, false when the run was ended (script over or
    // window closed).
    bool play() {
        // The editor gets exercises that are answered by clicks, so a script can play a whole test
        // through to its grade.
        return Scene::play([](Context& c) { testEditor(c, kClickingExercises); });
    }
};

// The page is stored row by row with x and y counted from 0. Nothing here checks the range, so the
// caller must stay on the screen.
int pixel(const Page& page, int x, int y) {
    return page[static_cast<size_t>(y * kScreenWidth + x)];
}

// The boxes' top-left pixels: 4 (red) for the selected box, 0 for the others.
bool exerciseSelected(const Page& p, int row, int b) {
    return pixel(p, 32 * b - 29, 28 * row + 38) == 4;
}
// Level boxes are 24 pixels apart instead of 32: level 1 is read at x 234 and level 10 at x 450.
bool levelSelected(const Page& p, int row, int b) {
    return pixel(p, 24 * b + 210, 28 * row + 38) == 4;
}
// The three coefficient boxes are read at x 489, 521 and 553.
bool coefficientSelected(const Page& p, int row, int b) {
    return pixel(p, 32 * b + 457, 28 * row + 38) == 4;
}

// The row as the screen shows it.
TestRow shownRow(const Page& p, int row) {
    // The braces hold exercise, level, question count and coefficient, in that order, here and in
    // the expected rows of the tests.
    TestRow r{0, 0, 0, 0};
    for (int b = 1; b <= 7; ++b)
        if (exerciseSelected(p, row, b)) r.exercise = static_cast<int16_t>(r.exercise ? -1 : b);
    for (int b = 1; b <= 10; ++b)
        if (levelSelected(p, row, b)) r.level = static_cast<int16_t>(r.level ? -1 : b);
    for (int b = 1; b <= 3; ++b)
        if (coefficientSelected(p, row, b)) r.coefficient = static_cast<int16_t>(r.coefficient ? -1 : b);
    // Row 1 of the plan stands on text row 6 and row 9 on text row 22. stoi skips the leading
    // blanks and stops at the trailing one, so " -5 " gives -5; a field without a number makes it
    // throw, which fails the test.
    r.questionCount = static_cast<int16_t>(std::stoi(cells(p, 2 * row + 4, 76, 4)));
    return r;
}

// Knows the French text only, so it suits scenes without a config.KVX; tests in other languages
// compare the line themselves. The width 33 counts characters, not bytes: the "é" takes two bytes
// but one cell.
bool warnsOfChanges(const Page& p) {
    return cells(p, 14, 28, 33) == "Modifications non sauvegardées...";
}

// Reads the file back through the program's own parser, which suits checks of values. Tests that
// care about the exact bytes compare readFileText() with testFileBytes() instead.
TestPlan savedPlan(const TempDir& dir, const std::string& name = "T1.MAS") {
    const std::string text = readFileText(dir.file(name));
    return parseTestFile(std::vector<uint8_t>(text.begin(), text.end()));
}

// Without a plan file the nine rows show no exercise, level 1, one question and coefficient 3.
TEST(TestEditor, OpensWithTheDefaultPlanWhenThereIsNoFile) {
    TempDir dir;
    EditorScene e(script("wait 0.2\nshot open\n"), dir.path());
    // The script ends without QUIT, so the run is ended from outside and play() gives false.
    EXPECT_FALSE(e.play());
    const Page& p = e.shot("open");
    for (int row = 1; row <= 9; ++row) {
        EXPECT_EQ(shownRow(p, row), (TestRow{0, 1, 1, 3})) << "row " << row;
        EXPECT_EQ(cells(p, 2 * row + 4, 76, 4), "  1 ");
        EXPECT_EQ(cells(p, 2 * row + 4, 3, 1), "A");
        EXPECT_EQ(cells(p, 2 * row + 4, 58, 1), "9");
        EXPECT_EQ(cells(p, 2 * row + 4, 71, 2), " 3");
    }
    EXPECT_EQ(cells(p, 2, 65, 12), "T1.MAS      ");
    EXPECT_EQ(e.ctx->state.testMode, 1);
    EXPECT_TRUE(e.device.pointerVisible());
    // Opening the editor must not create the file; that is left to SAVE.
    EXPECT_FALSE(std::filesystem::exists(dir.file("T1.MAS")));
}

// Row 4 holds values at or inside the limits, which come through unchanged. Row 9 breaks all four
// ranges: 9 0 100 7 opens as exercise 0, level 1, count 99 and coefficient 3.
TEST(TestEditor, OpensWithThePlanOfTheFileHeldToItsRanges) {
    TempDir dir;
    writeFileText(dir.file("T1.MAS"),
                  "KVX\r\n0 1 1 3\r\n0 1 1 3\r\n0 1 1 3\r\n3 10 -5 1\r\n0 1 1 3\r\n0 1 1 3\r\n0 1 1 3\r\n0 1 1 "
                  "3\r\n9 0 100 7\r\n");
    EditorScene e(script("wait 0.2\nshot open\n"), dir.path());
    e.play();
    const Page& p = e.shot("open");
    EXPECT_EQ(shownRow(p, 4), (TestRow{3, 10, -5, 1}));
    EXPECT_EQ(cells(p, 12, 76, 4), " -5 ");
    EXPECT_EQ(shownRow(p, 9), (TestRow{0, 1, 99, 3}));
    EXPECT_EQ(cells(p, 22, 76, 4), " 99 ");
}

// The given plan wins over T1.MAS, which stays as it was because the test leaves with QUIT and
// YES. It has commas between its numbers and names three rows; row 4 shows that the others take
// the default.
TEST(TestEditor, AGivenPlanOpensInPlaceOfTheFileAsUnsavedChanges) {
    TempDir dir;
    writeFileText(dir.file("T1.MAS"), "KVX\r\n5 5 5 2\r\n");
    EditorScene e(script("wait 0.2\nshot open\n" + kQuit + "shot quit\n" + kYes), dir.path(), {}, "T1");
    const std::string link = "KVX\r\n2,3,4,1, 0,1,1,3, 7,10,-2,2";
    // Set after the start-up and before play(), as the editor takes it when it opens. It is empty
    // afterwards, so the same plan is not taken a second time.
    e.ctx->platform.givenPlan.assign(link.begin(), link.end());
    EXPECT_TRUE(e.play());
    EXPECT_EQ(shownRow(e.shot("open"), 1), (TestRow{2, 3, 4, 1}));
    EXPECT_EQ(shownRow(e.shot("open"), 3), (TestRow{7, 10, -2, 2}));
    EXPECT_EQ(shownRow(e.shot("open"), 4), (TestRow{0, 1, 1, 3}));
    EXPECT_TRUE(warnsOfChanges(e.shot("quit")));
    EXPECT_EQ(readFileText(dir.file("T1.MAS")), "KVX\r\n5 5 5 2\r\n");
    // The editor has used the given plan up.
    EXPECT_TRUE(e.ctx->platform.givenPlan.empty());
}

TEST(TestEditor, SaveTellsTheFrontEndWhichFileItWrote) {
    TempDir dir;
    EditorScene e(script("wait 0.1\n" + click(editorExerciseBox(2, 1)) + kSave + "wait 0.1\n"), dir.path());
    std::vector<std::string> written;
    // The callback writes into a local vector by reference, which holds because it is called
    // during play(), while that vector is alive.
    e.ctx->options.fileWritten = [&](const std::string& path) { written.push_back(path); };
    e.play();
    // Stops the test here if nothing was written, since written[0] below would not exist.
    ASSERT_EQ(written.size(), 1u);
    // Compared as paths and not as strings, so a doubled separator makes no difference.
    EXPECT_EQ(std::filesystem::path(written[0]), std::filesystem::path(dir.file("T1.MAS")));
    EXPECT_EQ(savedPlan(dir).rows[0].exercise, 2);
}

// One language and the texts expected for it. A missing config.KVX gives French, an empty one
// English, and "de" German, so nullptr and "" are different cases here.
struct TextsCase {
    const char* config;                                    // config.KVX's bytes, or nullptr for no file
    std::vector<std::tuple<int, int, std::string>> texts;  // row, column, text
};

class EditorTextsTest : public testing::TestWithParam<TextsCase> {};

TEST_P(EditorTextsTest, LegendHeadingsButtonsAndQuestion) {
    TempDir dir;
    if (GetParam().config) writeFileText(dir.file("config.KVX"), GetParam().config);
    // The click on an exercise box makes an unsaved change; without it the quit question would
    // lack the warning expected on row 14.
    EditorScene e(script("wait 0.2\nshot open\n" + click(editorExerciseBox(2, 1)) + kQuit + "shot quit\n"),
                  dir.path());
    e.play();
    for (const auto& [row, column, text] : GetParam().texts) {
        // Rows 12 to 17 are covered by the quit question and are read from its shot. The legend,
        // the headings and the buttons on row 24 come from the shot taken before it opened.
        const Page& p = e.shot(row >= 12 && row <= 17 ? "quit" : "open");
        // The width is the number of characters after decoding, since an umlaut takes several
        // bytes in the text but one cell on the screen.
        EXPECT_EQ(cells(p, row, column, static_cast<int>(decodeUtf8(text).size())), text) << row << "," << column;
    }
}

// Blanks in the expected texts count: "File   " also checks that the cells after the word are
// empty.
INSTANTIATE_TEST_SUITE_P(
    Languages, EditorTextsTest,
    testing::Values(TextsCase{nullptr,
                              {{2, 1, "A= RYTHME      B= HAUTEUR     C= MESURES         "},
                               {3, 1, "D= FAUSSE MELO E= ECOUTE      F= TONALITES   G= INTERVALLES"},
                               {2, 54, "Fichier"},
                               {4, 8, "Epreuve"},
                               {4, 35, "Niveau"},
                               {4, 59, "Coefficient"},
                               {4, 72, "Nb/épreuv"},
                               {24, 4, " DEPART  "},
                               {24, 37, " SAUVER  "},
                               {24, 68, " QUITTER "},
                               {12, 40, " QUITTER ? "},
                               {14, 28, "Modifications non sauvegardées..."},
                               {17, 34, " OUI "},
                               {17, 50, " NON "}}},
                    TextsCase{"",
                              {{2, 1, "A= RYTHM       B= PITCH       C= MEASURES        "},
                               {3, 1, "D= WRONG MELO  E= EARING      F= TONALITIES  G= INTERVALS "},
                               {2, 54, "File   "},
                               {4, 8, "Test   "},
                               {4, 35, "Level "},
                               {4, 59, "Coefficient"},
                               {4, 72, "Nb/test"},
                               {24, 4, " START  "},
                               {24, 37, "  SAVE   "},
                               {24, 68, "  QUIT   "},
                               {12, 40, "  QUIT ?  "},
                               {14, 28, "Changes not saved..."},
                               {17, 34, " YES "},
                               {17, 50, " NO  "}}},
                    TextsCase{"de\n",
                              {{2, 1, "A= RHYTHMUS    B= TONHÖHE     C= TAKTSTRICHE     "},
                               {3, 1, "D= TONFEHLER   E= NOTEN HÖREN F= TONARTEN    G= INTERVALLE"},
                               {2, 54, "Datei"},
                               {4, 8, "Übung"},
                               {4, 35, "Stufe"},
                               {4, 59, "Gewichtung"},
                               {4, 72, "Fragen"},
                               {24, 68, " BEENDEN "},
                               {12, 40, " BEENDEN? "},
                               {14, 28, "Änderungen nicht gespeichert..."},
                               {17, 34, " JA  "},
                               {17, 50, " NEIN"}}}));

// A click height in pixels and the plan row, from 1, that must receive it.
struct RowRuleCase {
    int y, row;
};

class RowRuleTest : public testing::TestWithParam<RowRuleCase> {};

// Clicks level 6 at the given height and looks for it in all nine rows. The rows start at level 1,
// so exactly one row may show it. The bands are not equally high: row 2 takes y 94 to 122 and row
// 3 takes 123 to 149, although the box of row 3 starts at 28 * 3 + 38 = 122. editorRowAt() is
// asked as well, so that the function and the running editor agree.
TEST_P(RowRuleTest, ClickGoesToTheRow) {
    TempDir dir;
    EditorScene e(script("wait 0.1\n" + clickAt(editorLevelBox(6, 1).x, GetParam().y) + "shot after\n"), dir.path());
    e.play();
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(levelSelected(e.shot("after"), row, 6), row == GetParam().row) << "row " << row;
    EXPECT_EQ(editorRowAt(GetParam().y), GetParam().row);
}

// Halves go to the even row: the top pixel row of the boxes of rows 3, 5, 7, 9 is the row above's.
INSTANTIATE_TEST_SUITE_P(Boundaries, RowRuleTest,
                         testing::Values(RowRuleCase{66, 1}, RowRuleCase{93, 1}, RowRuleCase{94, 2},
                                         RowRuleCase{122, 2}, RowRuleCase{123, 3}, RowRuleCase{149, 3},
                                         RowRuleCase{150, 4}, RowRuleCase{178, 4}, RowRuleCase{179, 5},
                                         RowRuleCase{206, 6}, RowRuleCase{234, 6}, RowRuleCase{262, 8},
                                         RowRuleCase{290, 8}, RowRuleCase{291, 9}, RowRuleCase{310, 9}));

// Clicks made one after the other on row 2, and the row they must leave. Where a click should
// empty the row or do nothing, an earlier one first sets another value, since the default would
// hide the effect: {210, 223} picks exercise 7 and then clears it, and {489, 583} shows that x 583
// lies past the last coefficient.
struct ColumnCase {
    std::vector<int> xs;  // clicks on row 2
    TestRow row;
};

class ColumnRuleTest : public testing::TestWithParam<ColumnCase> {};

// Saves before the shot, so the file and the screen are held to the same expected row.
TEST_P(ColumnRuleTest, ClicksGiveTheValues) {
    TempDir dir;
    std::string text = "wait 0.1\n";
    for (int x : GetParam().xs) text += clickAt(x, editorRowY(2));
    EditorScene e(script(text + kSave + "shot after\n"), dir.path());
    e.play();
    // The plan counts its rows from 0 and the screen from 1, so rows[1] is row 2.
    EXPECT_EQ(savedPlan(dir).rows[1], GetParam().row);
    EXPECT_EQ(shownRow(e.shot("after"), 2), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnRuleTest,
                         testing::Values(ColumnCase{{210}, {7, 1, 1, 3}}, ColumnCase{{210, 3}, {0, 1, 1, 3}},
                                         ColumnCase{{210, 4}, {1, 1, 1, 3}}, ColumnCase{{35}, {2, 1, 1, 3}},
                                         ColumnCase{{67}, {2, 1, 1, 3}}, ColumnCase{{68}, {3, 1, 1, 3}},
                                         ColumnCase{{222}, {7, 1, 1, 3}}, ColumnCase{{210, 223}, {0, 1, 1, 3}},
                                         ColumnCase{{210, 228}, {0, 1, 1, 3}}, ColumnCase{{229}, {0, 1, 1, 3}},
                                         ColumnCase{{473}, {0, 10, 1, 3}}, ColumnCase{{473, 235}, {0, 1, 1, 3}},
                                         ColumnCase{{257}, {0, 1, 1, 3}}, ColumnCase{{258}, {0, 2, 1, 3}},
                                         ColumnCase{{282}, {0, 2, 1, 3}}, ColumnCase{{283}, {0, 3, 1, 3}},
                                         ColumnCase{{489}, {0, 1, 1, 1}}, ColumnCase{{519}, {0, 1, 1, 1}},
                                         ColumnCase{{520}, {0, 1, 1, 2}}, ColumnCase{{582}, {0, 1, 1, 3}},
                                         ColumnCase{{489, 583}, {0, 1, 1, 1}}));

struct ChangeCase {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits and underscores.
    const char* name;
    Steps before;  // before SAVE
    Steps after;   // after SAVE, before QUIT
    bool warns;
};

class PlanChangedTest : public testing::TestWithParam<ChangeCase> {};

// The SAVE in the middle sets the state that later changes are measured against. Choosing the
// value that is already there is no change, and neither is a new file name; another value in any
// of the four columns is.
TEST_P(PlanChangedTest, QuitWarnsOnlyOfUnsavedChanges) {
    TempDir dir;
    const auto& c = GetParam();
    EditorScene e(script("wait 0.1\n") + c.before + script(kSave) + c.after + script(kQuit + "shot quit\n"),
                  dir.path());
    e.play();
    // The question itself comes in every case; what depends on the changes is the warning line
    // below it.
    EXPECT_EQ(cells(e.shot("quit"), 12, 40, 11), " QUITTER ? ");
    EXPECT_EQ(warnsOfChanges(e.shot("quit")), c.warns);
}

// Gives row 3 exercise 7. The row_emptied case depends on it: its click at x 225 clears the row,
// which would change nothing on a row that is still empty.
const Steps kPickG = script(click(editorExerciseBox(7, 3)));

INSTANTIATE_TEST_SUITE_P(
    Changes, PlanChangedTest,
    testing::Values(ChangeCase{"nothing", {}, {}, false}, ChangeCase{"same_exercise_again", kPickG, kPickG, false},
                    ChangeCase{"row_emptied", kPickG, script(clickAt(225, editorRowY(3))), true},
                    ChangeCase{"other_exercise", kPickG, script(click(editorExerciseBox(1, 3))), true},
                    ChangeCase{"same_level", {}, script(click(editorLevelBox(1, 5))), false},
                    ChangeCase{"other_level", {}, script(click(editorLevelBox(4, 5))), true},
                    ChangeCase{"same_coefficient", {}, script(click(editorCoefficientBox(3, 9))), false},
                    ChangeCase{"other_coefficient", {}, script(click(editorCoefficientBox(1, 9))), true},
                    ChangeCase{"same_count", {}, script(click(editorCountField(2))) + keySequence("1<Enter>"), false},
                    ChangeCase{"other_count", {}, script(click(editorCountField(2))) + keySequence("7<Enter>"), true},
                    ChangeCase{"renamed", {}, script(kNameField) + keySequence("X<Enter>"), false},
                    ChangeCase{"right_of_save", {}, script(clickAt(380, 328)), false},
                    ChangeCase{"change_after_saving_twice", kPickG, script(kSave + click(editorLevelBox(2, 1))),
                               true}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// What is typed into the count field of row 6, the number that must be stored, and the four cells
// that must show it.
struct CountCase {
    const char* name;
    const char* keys;
    int16_t count;
    const char* shown;
};

class CountFieldTest : public testing::TestWithParam<CountCase> {};

// Row 6 is rows[5] in the plan and text row 2 * 6 + 4 = 16 on the screen.
TEST_P(CountFieldTest, TypedCountIsShownAndSaved) {
    TempDir dir;
    const auto& c = GetParam();
    EditorScene e(
        script("wait 0.1\n" + click(editorCountField(6))) + keySequence(c.keys) + script(kSave + "shot after\n"),
        dir.path());
    e.play();
    EXPECT_EQ(savedPlan(dir).rows[5].questionCount, c.count);
    EXPECT_EQ(cells(e.shot("after"), 16, 76, 4), c.shown);
    // The whole key string is passed, with its "<Enter>". Reading stops at the first character
    // that does not belong to the number, so "7<Enter>" gives 7 and "1x<Enter>" gives 1, while
    // "<Del><Enter>" and ".5<Enter>" have no leading digits and give 0.
    EXPECT_EQ(countFromText(c.keys), c.count) << "typed over \"1\"";
}

// The field opens on "1" with the cursor on it, so the first character typed replaces it.
INSTANTIATE_TEST_SUITE_P(
    Counts, CountFieldTest,
    testing::Values(CountCase{"seven", "7<Enter>", 7, "  7 "}, CountCase{"nothing", "<Del><Enter>", 0, "  0 "},
                    CountCase{"digit_then_letter", "1x<Enter>", 1, "  1 "},
                    CountCase{"negative", "-3<Enter>", -3, " -3 "}, CountCase{"largest", "99<Enter>", 99, " 99 "},
                    CountCase{"smallest", "-9<Enter>", -9, " -9 "}, CountCase{"fraction", ".5<Enter>", 0, "  0 "},
                    CountCase{"blank_first", " 7<Enter>", 7, "  7 "}, CountCase{"letters", "ab<Enter>", 0, "  0 "}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The shot is taken while the field is open for the second time, before the Enter that closes it.
TEST(TestEditor, ANegativeCountIsOfferedWithoutItsSign) {
    TempDir dir;
    EditorScene e(script("wait 0.1\n" + click(editorCountField(6))) + keySequence("-3<Enter>") +
                      script("wait 0.1\n" + click(editorCountField(6)) + "wait 0.1\nshot again\n") +
                      keySequence("<Enter>") + script(kSave),
                  dir.path());
    e.play();
    // The open field has two places, at columns 77 and 78, and offers "3 " there; once closed, the
    // same cells show "-3" again.
    EXPECT_EQ(cells(e.shot("again"), 16, 77, 2), "3 ");
    EXPECT_EQ(savedPlan(dir).rows[5].questionCount, -3);  // Enter alone changes nothing
}

// Enter on a field whose text was not touched leaves the plan and the name exactly as they
// were, also where the field cannot show them (a sign, a name of more than 12 characters, a
// character outside code page 437). A name that cuts to nothing keeps the old name; control
// characters never reach a file name.
struct UnchangedCase {
    const char* name;
    const char* tail;
    Steps steps;           // from the click that opens the field
    const char* fileName;  // the name SAVE writes
    int16_t count;         // row 6's count, -3 in the file
    bool warns;
};

class UnchangedFieldTest : public testing::TestWithParam<UnchangedCase> {};

// Row 6 starts with the count -3, which the open field cannot show. An edit wrongly taken for that
// row would therefore turn it into 3 and show up on the screen, in the warning and in the file.
TEST_P(UnchangedFieldTest, LeavesThePlanAndTheNameAsTheyWere) {
    TempDir dir;
    const auto& c = GetParam();
    TestPlan plan;
    plan.rows[5] = {2, 3, -3, 1};
    const auto bytes = testFileBytes(plan);
    // Written under the name that the tail leads to, so the editor finds this plan when it opens.
    const std::string file = testFileNameFrom(c.tail);
    writeFileText(dir.file(file), std::string(bytes.begin(), bytes.end()));
    // QUIT comes before SAVE, so the question can still warn of a change. NO then returns to the
    // editor, and SAVE writes the file that is checked last.
    EditorScene e(
        script("wait 0.1\n") + c.steps + script("wait 0.1\nshot edited\n" + kQuit + "shot quit\n" + kNo + kSave),
        dir.path(), {}, c.tail);
    e.play();
    EXPECT_EQ(e.ctx->state.testFileName, c.fileName);
    // the field shows what code page 437 can of the name (a "?" for the euro sign)
    const std::string shown = cp437ToUtf8((toCp437(c.fileName) + std::string(12, ' ')).substr(0, 12));
    EXPECT_EQ(cells(e.shot("edited"), 2, 65, 12), shown);
    EXPECT_EQ(cells(e.shot("edited"), 16, 76, 4), c.count == -3 ? " -3 " : "  3 ");
    EXPECT_EQ(warnsOfChanges(e.shot("quit")), c.warns);
    plan.rows[5].questionCount = c.count;
    EXPECT_EQ(savedPlan(dir, c.fileName), plan);
    const bool renamed = std::string(c.fileName) != file;
    // SAVE under a new name leaves the old file in place, which makes two entries. Under the same
    // name there is one, so no backup or temporary file may remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              renamed ? 2 : 1);
}

const Steps kCountField6 = script(click(editorCountField(6)));
// Six deletions, one for each character of "T1.MAS".
const Steps kNameCleared = script(kNameField) + keySequence("<Del><Del><Del><Del><Del><Del>");

INSTANTIATE_TEST_SUITE_P(
    Fields, UnchangedFieldTest,
    testing::Values(
        UnchangedCase{"count_enter", "T1", kCountField6 + keySequence("<Enter>"), "T1.MAS", -3, false},
        UnchangedCase{"count_cursor_keys", "T1", kCountField6 + keySequence("<End><Left><Home><Right><Enter>"),
                      "T1.MAS", -3, false},
        // typing is an edit, even of the digit that was there
        UnchangedCase{"count_typed_over", "T1", kCountField6 + keySequence("3<Enter>"), "T1.MAS", 3, true},
        UnchangedCase{"long_name_enter", "ABCDEFGHIJKLMNOP", script(kNameField) + keySequence("<Enter>"),
                      "ABCDEFGHIJKLMNOP.MAS", -3, false},
        UnchangedCase{"long_name_cursor_keys", "ABCDEFGHIJKLMNOP",
                      script(kNameField) + keySequence("<End><Home><Enter>"), "ABCDEFGHIJKLMNOP.MAS", -3, false},
        UnchangedCase{"name_outside_code_page_enter", "x\u20ac", script(kNameField) + keySequence("<Enter>"),
                      "X\u20ac.MAS", -3, false},
        UnchangedCase{"hidden_name", "T1", kNameCleared + keySequence(".hid<Enter>"), "T1.MAS", -3, false},
        UnchangedCase{"root_slash", "T1", kNameCleared + keySequence("/etc<Enter>"), "T1.MAS", -3, false},
        UnchangedCase{"two_dots", "T1", kNameCleared + keySequence("..<Enter>"), "T1.MAS", -3, false},
        UnchangedCase{"control_characters_only", "T1", kNameCleared + keySequence("<Esc><Tab>\x01<Enter>"), "T1.MAS",
                      -3, false},
        UnchangedCase{"control_characters_dropped", "T1", kNameCleared + keySequence("A<Esc>B<Tab>C\x1f<Enter>"),
                      "ABC.MAS", -3, false}),
    [](const testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* keys;  // typed in the name field, which opens on "T1.MAS"
    const char* fileName;
};

class NameFieldTest : public testing::TestWithParam<NameCase> {};

// The exercise 5 set in row 7 marks the plan, so the file found under the new name is known to
// hold this session's work. T1.MAS is never saved and must not appear.
TEST_P(NameFieldTest, RenamesTheFileThatSaveWrites) {
    TempDir dir;
    const auto& c = GetParam();
    EditorScene e(script("wait 0.1\n" + kNameField) +
                      keySequence(std::string("<Del><Del><Del><Del><Del><Del>") + c.keys) +
                      script("wait 0.1\nshot named\n" + click(editorExerciseBox(5, 7)) + kSave),
                  dir.path());
    e.play();
    EXPECT_EQ(e.ctx->state.testFileName, c.fileName);
    EXPECT_EQ(cells(e.shot("named"), 2, 65, 12), (std::string(c.fileName) + std::string(12, ' ')).substr(0, 12));
    EXPECT_TRUE(std::filesystem::exists(dir.file(c.fileName)));
    EXPECT_EQ(savedPlan(dir, c.fileName).rows[6].exercise, 5);
    EXPECT_FALSE(std::filesystem::exists(dir.file("T1.MAS")));
}

// The field has 12 places. Of "ABCDEFGHIJKLMN" the first 12 letters fill it, then M replaces L in
// the last place and N replaces M, which leaves "ABCDEFGHIJKN". An extension is cut and .MAS put
// in its place, and a slash or backslash ends the name.
INSTANTIATE_TEST_SUITE_P(
    Names, NameFieldTest,
    testing::Values(NameCase{"blank_removed_extension_cut", "ab c.txt<Enter>", "abc.MAS"},
                    NameCase{"backslash", "x\\y<Enter>", "x.MAS"}, NameCase{"slash", "a/b<Enter>", "a.MAS"},
                    NameCase{"typing_on_at_the_last_place_replaces", "ABCDEFGHIJKLMN<Enter>", "ABCDEFGHIJKN.MAS"},
                    // an empty or blank field opens again, on the old name
                    NameCase{"empty_field_opens_again", "<Enter><Del><Del><Del><Del><Del><Del>q<Enter>", "q.MAS"},
                    NameCase{"blank_field_opens_again", "   <Enter><Del><Del><Del><Del><Del><Del>z<Enter>", "z.MAS"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// An empty result means that the text holds no usable name. That is the case for blanks and for
// anything that starts with a dot, since the name is cut there.
TEST(TestEditor, NameFromField) {
    EXPECT_EQ(testFileNameFromField("ab c.txt"), "abc.MAS");
    EXPECT_EQ(testFileNameFromField("            "), "");
    EXPECT_EQ(testFileNameFromField(""), "");
    EXPECT_EQ(testFileNameFromField("..\\x"), "");
    EXPECT_EQ(testFileNameFromField(".hid"), "");
    // The blank after \x1b also ends the escape: without it the b would be read as a third
    // hexadecimal digit.
    EXPECT_EQ(testFileNameFromField("a\x1b b\tc\x7f"), "abc.MAS");
    EXPECT_EQ(testFileNameFromField("\x82t\xe9"), "étΘ.MAS");  // code page 437 in, UTF-8 out
}

// The old file is 3000 bytes longer than the new one, so writing over it without cutting it off
// would leave a tail of x behind.
TEST(TestEditor, SaveReplacesTheOldFileWhole) {
    TempDir dir;
    TestPlan plan;
    plan.rows[2] = {2, 4, 6, 1};
    const auto bytes = testFileBytes(plan);
    const std::string old = std::string(bytes.begin(), bytes.end()) + std::string(3000, 'x');
    writeFileText(dir.file("T1.MAS"), old);
    EditorScene e(script("wait 0.1\n" + click(editorCoefficientBox(2, 3)) + kSave), dir.path());
    e.play();
    // The one value the click changes; level, count and exercise of row 3 must come through from
    // the old file.
    plan.rows[2].coefficient = 2;
    const auto expected = testFileBytes(plan);
    EXPECT_EQ(readFileText(dir.file("T1.MAS")), std::string(expected.begin(), expected.end()));
    // What the plan could not hold is kept in T1.BAK, and nothing else is left.
    EXPECT_EQ(readFileText(dir.file("T1.BAK")), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              2);
}

// True runs the test in English, false in French.
class SaveFailureTest : public testing::TestWithParam<bool> {};

TEST_P(SaveFailureTest, SaysSoAndKeepsThePlanMarkedChanged) {
    const bool english = GetParam();
    TempDir dir;
    if (english) writeFileText(dir.file("config.KVX"), "");
    // A read-only T1.MAS cannot be saved.
    writeFileText(dir.file("T1.MAS"), "KVX\r\n");
    // This call replaces the whole mode, so just the owner's read permission is left on the file.
    // The directory stays writable, which is what lets OK.MAS be created later.
    std::filesystem::permissions(dir.file("T1.MAS"), std::filesystem::perms::owner_read);
    // No box is clicked in this script, yet quit1 must warn after the failed SAVE. NO goes back to
    // the editor, and a SAVE under the name OK then succeeds, so quit2 must not warn.
    EditorScene e(script("wait 0.1\n" + kSave + "shot failed\n" + kQuit + "shot quit1\n" + kNo + kNameField) +
                      keySequence("OK<Enter>") +
                      script("wait 0.1\n" + kSave + "shot saved\n" + kQuit + "shot quit2\n"),
                  dir.path());
    e.play();
    const std::string message = english ? "File not written" : "Fichier non écrit";
    const int length = english ? 16 : 17;
    EXPECT_EQ(cells(e.shot("failed"), 24, 49, length), message);
    EXPECT_EQ(cells(e.shot("quit1"), 14, 28, english ? 20 : 33),
              english ? "Changes not saved..." : "Modifications non sauvegardées...");
    EXPECT_EQ(readFileText(dir.file("T1.MAS")), "KVX\r\n");
    // Saved under another name: the line goes, and so does the warning.
    EXPECT_TRUE(std::filesystem::exists(dir.file("OK.MAS")));
    EXPECT_NE(cells(e.shot("saved"), 24, 49, length), message);
    // Column 49 of row 24 starts at x 8 * 48 = 384, y 14 * 23 = 322, so this is the corner pixel
    // of the place where the message stood.
    EXPECT_EQ(pixel(e.shot("saved"), 8 * 48, 14 * 23), 15);
    EXPECT_NE(cells(e.shot("quit2"), 14, 28, english ? 20 : 33),
              english ? "Changes not saved..." : "Modifications non sauvegardées...");
}

INSTANTIATE_TEST_SUITE_P(Languages, SaveFailureTest, testing::Values(false, true));

TEST(TestEditor, NoPutsTheScreenBackExactly) {
    TempDir dir;
    // The click at 300, 170 falls on neither button while the question is open. In the editor that
    // spot belongs to row 4, so if it went through, the two shots would differ.
    EditorScene e(script("wait 0.1\n" + click(editorExerciseBox(4, 6)) + "wait 0.2\nshot before\n" + kQuit +
                         "shot quit\n" + clickAt(300, 170) + "wait 0.1\n" + kNo + "shot after\n" + kSave),
                  dir.path());
    e.play();
    EXPECT_TRUE(warnsOfChanges(e.shot("quit")));
    // Compares the whole page pixel by pixel, so anything left of the question box fails the test.
    EXPECT_TRUE(e.shot("before") == e.shot("after"));
    // The click on NO went no further: row 6 (under the NO box) keeps its level.
    EXPECT_EQ(savedPlan(dir).rows[5], (TestRow{4, 1, 1, 3}));
}

TEST(TestEditor, YesEndsWithoutSaving) {
    TempDir dir;
    EditorScene e(script("wait 0.1\n" + click(editorExerciseBox(4, 6)) + kQuit + kYes + "wait 5\n"), dir.path());
    EXPECT_TRUE(e.play());
    // The script goes on for 5 s after YES. A time below 2 s shows that the editor returned on the
    // answer and not because the script ran out.
    EXPECT_LT(e.device.now_s(), 2.0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("T1.MAS")));
    const Page& page = e.ctx->platform.pages[0];
    // The editor leaves a blank page behind for whatever is shown next.
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](uint8_t p) { return p == 0; }));
    EXPECT_FALSE(e.ctx->platform.deferClose);
}

// Had START begun a test, the second shot would show something else. QUIT and YES then prove that
// the editor still answers.
TEST(TestEditor, StartWithEveryRowEmptyDoesNothing) {
    TempDir dir;
    EditorScene e(script("wait 0.1\nshot before\n" + kStart + "shot after\n" + kQuit + kYes), dir.path());
    EXPECT_TRUE(e.play());
    EXPECT_TRUE(e.shot("before") == e.shot("after"));
}

// The close comes at 0.6 s, after SAVE, so there is nothing to ask about. The run ends during the
// wait, before the shot "late", and play() gives false because the editor did not return by
// itself.
TEST(TestEditor, ClosingTheWindowWithoutChangesEndsAtOnce) {
    TempDir dir;
    EditorScene e(script("wait 0.1\n" + click(editorExerciseBox(1, 1)) + kSave + "wait 1\nshot late\n"), dir.path(),
                  {0.6});
    EXPECT_FALSE(e.play());
    EXPECT_FALSE(e.hasShot("late"));
    EXPECT_LT(e.device.now_s(), 0.7);
    EXPECT_EQ(savedPlan(dir).rows[0].exercise, 1);
}

TEST(TestEditor, ClosingTheWindowWithUnsavedChangesAsksTheQuitQuestion) {
    TempDir dir;
    // Closed at 0.5 s with a change unsaved: the question; NO goes back to the editor. Closed
    // again at 2 s: the question again; YES ends.
    EditorScene e(script("wait 0.1\n" + click(editorExerciseBox(3, 2)) + "wait 0.6\nshot asked\n" + kNo +
                         "wait 0.2\nshot back\nwait 1\nshot again\n" + kYes + "wait 5\n"),
                  dir.path(), {0.5, 2.0});
    // Here YES answers the question, so the editor returns by itself and play() gives true,
    // although a close of the window started it.
    EXPECT_TRUE(e.play());
    EXPECT_TRUE(warnsOfChanges(e.shot("asked")));
    EXPECT_NE(cells(e.shot("back"), 12, 40, 11), " QUITTER ? ");
    EXPECT_TRUE(exerciseSelected(e.shot("back"), 2, 3));
    EXPECT_FALSE(warnsOfChanges(e.shot("back")));
    EXPECT_TRUE(warnsOfChanges(e.shot("again")));
    EXPECT_LT(e.device.now_s(), 3.0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("T1.MAS")));
}

// A close of the window while a field is being edited asks the quit question without taking
// the half-typed text: after NO the field shows its old value, and the plan keeps it.
struct ClosingCase {
    const char* name;
    Steps opening;  // the click that opens the field
    const char* keys;
    // Text cell where the field starts, counted from 1; row 2 of the plan is text row 8.
    int row, column;
    const char* shown;  // the field's cells after NO
};

class ClosingWhileTypingTest : public testing::TestWithParam<ClosingCase> {};

// The exercise picked first is the unsaved change without which the close would end the run at
// once. The keys carry no Enter, so the field is still open when the close arrives at 0.6 s. After
// NO the script runs out in the editor, hence the false from play().
TEST_P(ClosingWhileTypingTest, AsksAndKeepsTheOldValue) {
    TempDir dir;
    const auto& c = GetParam();
    EditorScene e(script("wait 0.1\n" + click(editorExerciseBox(3, 2))) + c.opening + keySequence(c.keys) +
                      script("wait 0.5\nshot asked\n" + kNo + "shot back\n" + kSave),
                  dir.path(), {0.6});
    EXPECT_FALSE(e.play());
    EXPECT_TRUE(warnsOfChanges(e.shot("asked")));
    // Counts bytes, which equals cells because the expected texts are plain ASCII.
    const int width = static_cast<int>(std::string(c.shown).size());
    EXPECT_EQ(cells(e.shot("asked"), c.row, c.column, width), c.shown);
    EXPECT_EQ(cells(e.shot("back"), c.row, c.column, width), c.shown);
    EXPECT_EQ(e.ctx->state.testFileName, "T1.MAS");
    EXPECT_EQ(savedPlan(dir).rows[1], (TestRow{3, 1, 1, 3}));
    // A single entry shows that SAVE wrote T1.MAS and that the half-typed name made no file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ClosingWhileTypingTest,
    testing::Values(ClosingCase{"count", script(click(editorCountField(2))), "8", 8, 76, "  1 "},
                    ClosingCase{"count_emptied", script(click(editorCountField(2))), "<Del>", 8, 76, "  1 "},
                    ClosingCase{"name", script(kNameField), "<Del><Del>NEW", 2, 65, "T1.MAS      "}),
    [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

// Enter on a blank name opens the field again, so a close must get out of the field by another way
// and put the old name back.
TEST(TestEditor, ClosingTheWindowOnABlankNameKeepsTheOldName) {
    TempDir dir;
    EditorScene e(script("wait 0.1\n" + click(editorExerciseBox(6, 8)) + kNameField) +
                      keySequence("<Del><Del><Del><Del><Del><Del>") +
                      script("wait 0.5\nshot asked\n" + kNo + "shot back\n" + kSave),
                  dir.path(), {0.6});
    EXPECT_FALSE(e.play());
    EXPECT_TRUE(warnsOfChanges(e.shot("asked")));
    EXPECT_EQ(cells(e.shot("back"), 2, 65, 12), "T1.MAS      ");
    EXPECT_EQ(savedPlan(dir).rows[7].exercise, 6);
}

// A whole session: a plan built by clicks and typing, saved, started; the pupil answers;
// the results and the grade are read from the screen.
TEST(TestEditor, BuildSaveStartAnswerAndGrade) {
    TempDir dir;
    // Rows 1 and 4 are filled and the rest stay empty, so the test consists of two exercises. For
    // each, the click at 300, 200 leaves the announcement, and one click per question follows: at
    // x 100 or 200 it counts as right, at x 500 as wrong.
    const Steps steps =
        script("wait 0.2\n" + click(editorExerciseBox(7, 1)) + click(editorLevelBox(3, 1)) +
               click(editorCoefficientBox(2, 1)) + click(editorCountField(1))) +
        keySequence("3<Enter>") +
        script(click(editorExerciseBox(1, 4)) + click(editorLevelBox(10, 4)) + click(editorCoefficientBox(1, 4)) +
               click(editorCountField(4))) +
        keySequence("2<Enter>") +
        script(kSave + "shot saved\n" + kStart + "shot a1\n" +
               // the first exercise: right, wrong, right
               "click 300 200\nwait 0.1\nshot e1\nclick 100 100\nclick 500 100\nclick 100 100\nwait 0.3\nshot a2\n"
               // the second: right, right
               "click 300 200\nwait 0.1\nshot e2\nclick 100 100\nclick 200 150\nwait 1\nshot final\n" +
               click(kQuitButton));
    EditorScene e(steps, dir.path());
    EXPECT_TRUE(e.play());

    TestPlan plan;
    plan.rows[0] = {7, 3, 3, 2};
    plan.rows[3] = {1, 10, 2, 1};
    const auto bytes = testFileBytes(plan);
    EXPECT_EQ(readFileText(dir.file("T1.MAS")), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(shownRow(e.shot("saved"), 1), plan.rows[0]);
    EXPECT_EQ(shownRow(e.shot("saved"), 4), plan.rows[3]);

    // The announcement shows the level one lower than the plan stores it: level 3 appears as 2,
    // and level 10 below as 9. The exercise itself gets the stored level, as the next shots show.
    EXPECT_EQ(cells(e.shot("a1"), 2, 2, 27), " INTERVALLES      niveau  2");
    EXPECT_EQ(cells(e.shot("a1"), 3, 2, 12), " 3 questions");
    EXPECT_EQ(cells(e.shot("e1"), 1, 1, 45), "EXERCISE G LEVEL 3 MODE 1 QUESTIONS 3 RIGHT 0");
    EXPECT_EQ(cells(e.shot("a2"), 2, 2, 27), " RYTHME           niveau  9");
    // Two of three answers were right and the coefficient is 2, which gives 4 out of 6.
    EXPECT_EQ(cells(e.shot("a2"), 5, 2, 44), " INTERVALLES      niveau  2       4   /   6 ");
    EXPECT_EQ(cells(e.shot("e2"), 1, 1, 46), "EXERCISE A LEVEL 10 MODE 1 QUESTIONS 2 RIGHT 0");
    const Page& final = e.shot("final");
    EXPECT_EQ(cells(final, 1, 2, 44), " INTERVALLES      niveau  2       4   /   6 ");
    EXPECT_EQ(cells(final, 2, 2, 44), " RYTHME           niveau  9       2   /   2 ");
    EXPECT_EQ(cells(final, 5, 35, 11), " 6   /   8 ");
    // The points add up to 4 + 2 = 6 out of 6 + 2 = 8, and 6 / 8 of 20 is 15.
    EXPECT_EQ(cells(final, 3, 62, 7), "15 / 20");
    // The editor is not shown again: the final screen stays when the test is over.
    EXPECT_EQ(pixel(e.ctx->platform.pages[0], 639, 250), 11);
}

// The whole program from its command line: the click that leaves the title screen is no
// click on the grid below it.
TEST(TestEditor, TheTitleClickChangesNothing) {
    TempDir dir;
    HeadlessOptions options;
    options.script = "wait 0.2\n" + click(editorLevelBox(5, 5)) + "wait 0.3\n" + kQuit + "shot quit\n" + kYes;
    options.commandTail = "test1";
    options.seed = 7;
    options.directory = dir.path();
    const HeadlessResult result = runHeadless(options);
    EXPECT_EQ(result.exitStatus, 0);
    // Stops the test before shots[0] is read if the program ended too early to take the shot.
    ASSERT_EQ(result.shots.size(), 1u);
    EXPECT_EQ(cells(result.shots[0].page, 12, 40, 11), " QUITTER ? ");
    EXPECT_FALSE(warnsOfChanges(result.shots[0].page));
    EXPECT_EQ(result.finalState.testFileName, "TEST1.MAS");
    EXPECT_FALSE(std::filesystem::exists(dir.file("TEST1.MAS")));
}

}  // namespace
