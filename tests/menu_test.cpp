/*
 * Drives the main menu with scripted clicks and keys on a headless device, then checks the choice
 * left in the program state, the pixels and text cells of page 0, and whether the pointer shows.
 * Most tests build a MenuScene, which runs the start-up in a directory of its own, and then call
 * play(), which runs the menu until it returns or the script runs out. Drawing done between these
 * two steps stands for what an earlier screen left behind. The last test goes through runHeadless
 * instead, so that the title, a help screen and QUIT are linked as in real use.
 */
#include <gtest/gtest.h>

#include "screen_reading.h"

#include <string>

#include "headless/text_readback.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "scene.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "test_support.h"

namespace {

// A program started in a directory of its own, English when asked, past its title screen.
struct MenuScene : Scene {
    TempDir dir;
    // The base Scene is built first, so ctx exists when this body runs. The config file and the
    // directory option have to be in place before startUp; an empty config.KVX is all that sets an
    // English run apart from a French one.
    MenuScene(const std::string& script, bool english = false) : Scene(script) {
        if (english) dir.write("config.KVX", "");
        ctx->options.directory = dir.path();
        startUp(*ctx, "", 1.0);
    }
    // True when the menu returned with a choice, false when the script ended while it still
    // waited.
    bool play() { return Scene::play(runMainMenu); }
};

// A level box gives 10 * row + box, with rows from 1 and boxes from 0. Boxes start every 24 px
// from x 202 and rows every 28 px from y 10, so a click at 274,94 is box 3 of row 4: 43. Help
// gives 100 + 10 * row, and QUIT gives 100.
struct ClickCase {
    const char* name;
    const char* script;
    int choice;  // 0: ignored, the menu still waits when the script ends
};

class MenuClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(MenuClickTest, ClickGivesChoice) {
    // The wait after the input leaves the menu time to act on it before the script ends; without
    // it a valid click could look like an ignored one.
    MenuScene menu(std::string(GetParam().script) + "\nwait 0.5\n");
    const bool returned = menu.play();
    EXPECT_EQ(returned, GetParam().choice != 0);
    EXPECT_EQ(menu.ctx->state.menuChoice, GetParam().choice);
    // Only a menu that has returned must have hidden the pointer; for ignored clicks this holds
    // whatever the pointer does.
    EXPECT_FALSE(menu.device.pointerVisible() && returned);
}

// The answering areas are smaller than the boxes drawn: a level box spans x 202 to 222 but answers
// only to 221, the seventh row is drawn to y 198 but answers only to 190, and Help is drawn to x
// 545 but answers only to 540. In the arrow key case, two presses must carry the pointer from x
// 200 into the first box.
INSTANTIATE_TEST_SUITE_P(
    Targets, MenuClickTest,
    testing::Values(
        ClickCase{"firstBoxTopLeft", "click 202 10", 10},
        ClickCase{"firstBoxLastAnsweringColumn", "click 221 30", 10},
        ClickCase{"firstBoxRightmostColumn", "click 222 10", 0},
        ClickCase{"lastBoxLastAnsweringColumn", "click 437 30", 19},
        ClickCase{"lastBoxRightmostColumn", "click 438 30", 0}, ClickCase{"lastBoxLeftEdge", "click 418 10", 19},
        ClickCase{"secondBoxLeftEdge", "click 226 10", 11}, ClickCase{"betweenNameAndFirstBox", "click 190 20", 0},
        ClickCase{"leftEdgeOfHitBand", "click 175 100", 0}, ClickCase{"justLeftOfFirstBox", "click 201 100", 0},
        ClickCase{"nameBox", "click 100 20", 0}, ClickCase{"aboveTheRows", "click 202 9", 0},
        ClickCase{"gapBelowFirstRow", "click 300 31", 0}, ClickCase{"lastGapRowBelowFirstRow", "click 300 37", 0},
        ClickCase{"secondRowTop", "click 300 38", 24}, ClickCase{"seventhRowLowestAnsweringRow", "click 226 190", 71},
        ClickCase{"seventhRowBelow190", "click 226 191", 0}, ClickCase{"seventhRowBottomOfBox", "click 226 198", 0},
        ClickCase{"betweenLevelsAndHelp", "click 445 66", 0}, ClickCase{"helpLeftEdge", "click 450 10", 110},
        ClickCase{"helpOfIntervals", "click 450 178", 170},
        ClickCase{"helpLastAnsweringColumn", "click 540 122", 150}, ClickCase{"helpRightOf540", "click 541 178", 0},
        ClickCase{"quitTopLeft", "click 604 50", 100}, ClickCase{"quitBottomRight", "click 634 145", 100},
        ClickCase{"rightOfQuit", "click 635 100", 0}, ClickCase{"belowQuit", "click 620 146", 0},
        ClickCase{"belowTheMenu", "click 300 300", 0}, ClickCase{"rightButton", "click 274 94 right", 43},
        ClickCase{"middleButton", "click 394 150 middle", 68}, ClickCase{"enter", "move 298 66\nkey Enter", 34},
        ClickCase{"arrowKeysThenEnter", "move 200 10\nkey Right\nkey Right\nkey Enter", 10},
        ClickCase{"ignoredThenTarget", "click 190 20\nwait 0.3\nclick 500 94", 140}),
    [](const auto& info) { return std::string(info.param.name); });

struct PixelCase {
    int x, y, colour;
};

// The menu's boxes, outlines, background and rule; nothing below the rule changes.
TEST(MainMenu, DrawsItsBoxesPixelForPixel) {
    MenuScene menu("");
    Context& ctx = *menu.ctx;
    // Colour 4 marks the whole screen beforehand, so a pixel that the menu leaves alone can be
    // told from one it paints.
    fillBox(ctx, 0, 0, 639, 349, 4);
    menu.play();
    // From its corner inward a level box goes black, white, black: 202,10 is 0, 203,11 is 15 and
    // 204,12 is 0. The points just outside, such as 223,30, must show the background, 13.
    const PixelCase pixels[] = {
        {0, 0, 13},     {639, 205, 13}, {24, 10, 13},  {25, 10, 15},   {175, 30, 15},  {176, 30, 13}, {25, 31, 13},
        {28, 14, 15},   {31, 14, 15},   {32, 14, 0},  // the name box's white around the black text band
        {202, 10, 0},   {203, 11, 15},  {221, 29, 15}, {222, 30, 0},   {223, 30, 13},  {204, 12, 0},  {418, 178, 0},
        {419, 179, 15}, {437, 197, 15}, {438, 198, 0}, {438, 199, 13}, {439, 190, 13}, {450, 10, 0},  {451, 11, 15},
        {544, 29, 15},  {545, 30, 0},   {546, 30, 13}, {452, 12, 0},   {604, 50, 0},   {605, 51, 15}, {633, 144, 15},
        {634, 145, 0},  {635, 145, 13}, {606, 52, 0},  {0, 206, 8},    {639, 206, 8},  {0, 207, 4},   {639, 349, 4}};
    for (const auto& p : pixels) EXPECT_EQ(pixelAt(ctx, p.x, p.y), p.colour) << p.x << "," << p.y;
    // Checks every row below the rule but only each seventh column, and stops at the first
    // difference.
    for (int y = 207; y < 350; ++y)
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(pixelAt(ctx, x, y), 4) << x << "," << y;
}

struct LanguageCase {
    bool english;
    const char* names[7];
    const char* help;
    const char* quit;
};

class MenuTextTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(MenuTextTest, LabelsInTheirCells) {
    const auto& c = GetParam();
    MenuScene menu("", c.english);
    menu.play();
    const Page& page = menu.ctx->platform.pages[0];
    for (int v = 0; v < 7; ++v) {
        // Exercises take every second text row, from 2 to 14. The digit of box l stands in column
        // 3 * l + 24, so the ten digits 0 to 9 run from column 27 to 54.
        const int t = 2 * v + 2;
        EXPECT_EQ(cells(page, t, 5, 17), paddedExerciseName(c.names[v])) << t;
        for (int l = 1; l <= 10; ++l) EXPECT_EQ(cells(page, t, 3 * l + 24, 1), std::to_string(l - 1)) << t;
        EXPECT_EQ(cells(page, t, 61, 4), c.help) << t;
    }
    // QUIT is written downwards, one character a row, so the column is gathered into a string; the
    // English word is padded to the six rows of the French one.
    std::string quit;
    for (int row = 5; row <= 10; ++row) quit += cells(page, row, 78, 1);
    EXPECT_EQ(quit, c.quit);
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuTextTest,
                         testing::Values(LanguageCase{false,
                                                      {"RYTHME", "HAUTEUR", "MESURES", "FAUSSE MELODIE", "ECOUTE",
                                                       "TONALITES", "INTERVALLES"},
                                                      "Aide",
                                                      "QUITTE"},
                                         LanguageCase{true,
                                                      {"RYTHM", "PITCH", "MEASURES", "WRONG MELODY", "EARING",
                                                       "TONALITIES", "INTERVALS"},
                                                      "Help",
                                                      " QUIT "}));

// The menu covers what the last screen drew over its area, and shows the pointer only while
// it waits.
TEST(MainMenu, RedrawnCompletelyEachTime) {
    MenuScene first("");
    first.play();
    const Page fresh = first.ctx->platform.pages[0];
    MenuScene second("click 300 300\nwait 0.2\nshot waiting\nclick 202 10\nwait 0.2\n");
    // Dirties the area before the menu draws; any pixel it failed to repaint would differ from the
    // fresh page.
    fillBox(*second.ctx, 0, 0, 639, 206, 2);
    printAt(*second.ctx, 2, 5, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
    ASSERT_TRUE(second.play());
    for (int y = 0; y <= 206; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(second.ctx->platform.pages[0][y * 640 + x], fresh[y * 640 + x]) << x << "," << y;
    EXPECT_FALSE(second.device.pointerVisible());
}

TEST(MainMenu, PointerShownWhileWaiting) {
    MenuScene menu("wait 0.2\n");
    EXPECT_FALSE(menu.play());
    EXPECT_TRUE(menu.device.pointerVisible());
}

// The whole program: title, menu, a help and back, a level box, QUIT.
TEST(MainMenu, DispatchFromTheProgram) {
    HeadlessOptions options;
    // The click at 500,150 hits Help of the sixth row, hence the title TONALITES below. The waits
    // before the click on QUIT add up to 1.2 s and the last one adds 5 s, so an end time under 3 s
    // can't come from the script running out.
    options.script =
        "wait 0.3\nkey Enter\nwait 0.3\nshot menu\n"
        "click 500 150\nwait 0.3\nshot help\nclick 300 300\nwait 0.3\nshot back\n"
        "click 610 100\nwait 5\n";
    options.seed = 2;
    const HeadlessResult result = runHeadless(options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.finalState.menuChoice, 100);
    EXPECT_LT(result.endTime_s, 3.0);  // QUIT ended the program before the script did
    ASSERT_EQ(result.shots.size(), 3u);
    EXPECT_EQ(cells(result.shots[1].page, 2, 3, 11), " TONALITES ");
    // Coming back from the help must give the same menu, pixel for pixel.
    EXPECT_EQ(result.shots[0].page, result.shots[2].page);
}

}  // namespace
