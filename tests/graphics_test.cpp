#include <gtest/gtest.h>

#include "screen_reading.h"

#include <climits>
#include <cmath>

#include "headless/text_readback.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "scene.h"

namespace {

struct FillShapeCase {
    const char* path;
    int x, y, w, h;
};

class FillShapeTest : public testing::TestWithParam<FillShapeCase> {};

TEST_P(FillShapeTest, RectanglePathGivesSolidRectangle) {
    Scene scene;
    Context& ctx = *scene.ctx;
    const auto c = GetParam();
    fillBox(ctx, 0, 0, 639, 349, 4);
    fillShape(ctx, c.x, c.y, 15, c.path);
    EXPECT_EQ(countColour(ctx, c.x, c.y, c.x + c.w, c.y + c.h, 15), (c.w + 1) * (c.h + 1));
    EXPECT_EQ(countColour(ctx, 0, 0, 639, 349, 15), (c.w + 1) * (c.h + 1));
    EXPECT_EQ(pixelAt(ctx, c.x - 1, c.y), 4);
    EXPECT_EQ(pixelAt(ctx, c.x + c.w + 1, c.y + c.h), 4);
}

INSTANTIATE_TEST_SUITE_P(Paths, FillShapeTest,
                         testing::Values(FillShapeCase{"R150D20L150U20", 25, 10, 150, 20},
                                         FillShapeCase{"R30D95l30u95", 604, 50, 30, 95},
                                         FillShapeCase{"r30d95L30U95", 604, 50, 30, 95},
                                         FillShapeCase{"R93D22L93U22", 10, 303, 93, 22}));

TEST(FillShape, OwnColourInsideActsAsBorder) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 1);
    // A closed ring of colour 15 inside the shape keeps its inside (colour 1) untouched.
    fillBox(ctx, 50, 20, 60, 28, 15);
    fillBox(ctx, 52, 22, 58, 26, 1);
    fillBox(ctx, 80, 15, 85, 18, 2);  // another colour is painted over
    fillShape(ctx, 25, 10, 15, "R150D20L150U20");
    EXPECT_EQ(countColour(ctx, 52, 22, 58, 26, 1), 7 * 5);
    EXPECT_EQ(countColour(ctx, 80, 15, 85, 18, 15), 6 * 4);
}

TEST(DrawPath, StartsAtCurrentPointInDrawingColour) {
    Scene scene;
    Context& ctx = *scene.ctx;
    setPixel(ctx, 100, 100, 12);
    drawPath(ctx, "U40L2D40");
    EXPECT_EQ(countColour(ctx, 100, 60, 100, 100, 12), 41);
    EXPECT_EQ(countColour(ctx, 98, 60, 98, 100, 12), 41);
    EXPECT_EQ(pixelAt(ctx, 99, 60), 12);
    EXPECT_EQ(ctx.platform.currentX, 98);
    EXPECT_EQ(ctx.platform.currentY, 100);
}

TEST(DrawPath, MovesOffTheScreenAreClipped) {
    Scene scene;
    Context& ctx = *scene.ctx;
    setPixel(ctx, 630, 340, 14);
    drawPath(ctx, "R30000D99999L5U7XR");  // junk letters and huge counts never write outside
    // A shape hanging off the screen: only its visible edges are drawn; the fill starts
    // outside the screen and does nothing.
    fillShape(ctx, -20, -20, 3, "R50D50L50U50");
    EXPECT_EQ(countColour(ctx, 0, 0, 30, 30, 3), 31 + 31 - 1);
}

TEST(Blocks, SaveThenCopyRestoresExactly) {
    Scene scene;
    Context& ctx = *scene.ctx;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) setPixel(ctx, x, y, (x * 7 + y * 3) % 16);
    const Page before = ctx.platform.pages[0];
    saveBlock(ctx, 10, 160, 570, 280, 1);
    fillBox(ctx, 10, 160, 570, 280, 0);
    putImage(ctx, 10, 160, 1, PutMode::Copy);
    EXPECT_EQ(ctx.platform.pages[0], before);
    // Block layout: width and height, then the planes of each row.
    EXPECT_EQ(ctx.state.imageBuffer[1], 561);
    EXPECT_EQ(ctx.state.imageBuffer[2], 121);
}

TEST(Blocks, XorTwiceAndInvertedCopy) {
    Scene scene;
    Context& ctx = *scene.ctx;
    for (int x = 0; x < 16; ++x) fillBox(ctx, 100 + x, 100, 100 + x, 110, x);
    saveBlock(ctx, 100, 100, 115, 110, 500);
    fillBox(ctx, 0, 0, 99, 99, 9);
    const Page before = ctx.platform.pages[0];
    putImage(ctx, 20, 20, 500, PutMode::Xor);
    EXPECT_EQ(pixelAt(ctx, 20 + 3, 25), 9 ^ 3);
    putImage(ctx, 20, 20, 500, PutMode::Xor);
    EXPECT_EQ(ctx.platform.pages[0], before);
    putImage(ctx, 100, 100, 500, PutMode::InvertedCopy);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixelAt(ctx, 100 + x, 105), 15 - x);
}

TEST(Blocks, PutImageDrawsOnlyWhatFits) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 6);
    saveBlock(ctx, 0, 0, 99, 99, 1);
    putImage(ctx, 600, 300, 1, PutMode::InvertedCopy);  // hangs over two edges
    EXPECT_EQ(countColour(ctx, 600, 300, 639, 349, 9), 40 * 50);
    putImage(ctx, -50, -50, 1, PutMode::InvertedCopy);
    EXPECT_EQ(countColour(ctx, 0, 0, 49, 49, 9), 50 * 50);
    // A block header claiming more than the buffer holds draws only the rows stored.
    ctx.state.imageBuffer[19990] = 640;
    ctx.state.imageBuffer[19991] = 350;
    putImage(ctx, 0, 0, 19990, PutMode::Copy);
    putImage(ctx, 0, 0, 20000, PutMode::Copy);
    putImage(ctx, 0, 0, -4, PutMode::Copy);
    saveBlock(ctx, 0, 0, 639, 349, 19000);  // does not fit: nothing written
    EXPECT_EQ(ctx.state.imageBuffer[19000], 0);
}

TEST(Text, PrintedBlanksEraseCells) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 13);
    printAt(ctx, 5, 2, std::string(78, ' '));
    EXPECT_EQ(countColour(ctx, 8, 56, 8 * 79 - 1, 69, 0), 78 * 8 * 14);
    EXPECT_EQ(pixelAt(ctx, 7, 60), 13);
    EXPECT_EQ(pixelAt(ctx, 8 * 79, 60), 13);
}

TEST(Text, ReadsBackWhatWasPrinted) {
    Scene scene;
    Context& ctx = *scene.ctx;
    setTextColour(ctx, 12);
    printAt(ctx, 1, 1, "Séléctionner à la fin: ç");
    setTextColour(ctx, 15);
    printAt(ctx, 25, 60, "V 1.02-1991/94");
    printText(ctx, "!");
    const auto rows = readTextRows(ctx.platform.pages[0]);
    EXPECT_EQ(rows[0], "Séléctionner à la fin: ç");
    EXPECT_EQ(rows[24], std::string(59, ' ') + "V 1.02-1991/94!");
    printAt(ctx, 24, 67, "V 1.02-1991/94");  // ends in column 80
    printText(ctx, "x");                     // the next print wraps to the next row
    EXPECT_EQ(readTextRows(ctx.platform.pages[0])[24], "x" + std::string(58, ' ') + "V 1.02-1991/94!");
    fillBox(ctx, 0, 0, 3, 3, 4);  // a second colour in the cell
    EXPECT_EQ(readTextRows(ctx.platform.pages[0])[0].substr(0, 3), "\xEF\xBF\xBD");
}

struct ScoreCase {
    int correct, asked;
    const char* shown;
};

class ShowScoreTest : public testing::TestWithParam<ScoreCase> {};

TEST_P(ShowScoreTest, PrintsBlankCountSlashAskedBlank) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 0);
    fillBox(ctx, 0, 14, 639, 27, 15);
    ctx.state.correctCount = static_cast<int16_t>(GetParam().correct);
    showScore(ctx, 1, 50, GetParam().asked);
    showScore(ctx, 2, 50, GetParam().asked);
    const std::string shown = GetParam().shown;
    const std::string row = readTextRows(ctx.platform.pages[0])[0] + std::string(80, ' ');
    EXPECT_EQ(row.substr(49, shown.size()), shown);
    // The cells after the score keep the background.
    EXPECT_EQ(pixelAt(ctx, 8 * (49 + static_cast<int>(shown.size())), 20), 15);
    EXPECT_EQ(pixelAt(ctx, 8 * (49 + static_cast<int>(shown.size())) - 1, 20), 0);
}

INSTANTIATE_TEST_SUITE_P(Scores, ShowScoreTest,
                         testing::Values(ScoreCase{0, 12, " 0/12 "}, ScoreCase{3, 5, " 3/5 "},
                                         ScoreCase{17, 120, " 17/120 "}));

TEST(Ellipse, OutlineIsClosedSoFillStaysInside) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 15);
    for (double r : {1.0, 3.0, 5.0, 12.0, 40.0}) {
        drawEllipse(ctx, 320, 175, r, 0);
        floodFill(ctx, 320, 175, 0, 0);
        const int ry = static_cast<int>(r * kDefaultAspect + 1);
        EXPECT_EQ(pixelAt(ctx, 320 + static_cast<int>(r) + 1, 175), 15) << r;
        EXPECT_EQ(pixelAt(ctx, 320, 175 - ry - 1), 15) << r;
        EXPECT_EQ(countColour(ctx, 0, 0, 639, 100, 0), 0) << r;
        fillBox(ctx, 0, 0, 639, 349, 15);
    }
}

TEST(Ellipse, HeadOfRadiusFiveSpansElevenPixels) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 15);
    drawEllipse(ctx, 175, 235, 5, 0);
    floodFill(ctx, 175, 235, 0, 0);
    EXPECT_EQ(countColour(ctx, 170, 235, 180, 235, 0), 11);
    EXPECT_EQ(pixelAt(ctx, 169, 235), 15);
    EXPECT_EQ(pixelAt(ctx, 181, 235), 15);
    EXPECT_EQ(pixelAt(ctx, 175, 238), 0);  // vertical radius about 3.6
    EXPECT_EQ(pixelAt(ctx, 175, 239), 15);
}

TEST(Ellipse, ArcWithNegativeEndDrawsTheRadius) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 15);
    // The flat arch over a beam: upper half of a flat ellipse plus the radius to its left end.
    drawEllipse(ctx, 195, 170, 15, 0, 0, -3.14, 0.1);
    EXPECT_EQ(countColour(ctx, 170, 171, 220, 200, 0), 0);   // nothing below the centre line
    EXPECT_EQ(countColour(ctx, 180, 170, 195, 170, 0), 16);  // the radius to the left end
    EXPECT_EQ(pixelAt(ctx, 195, 169), 0);                    // the top of the arch
    EXPECT_EQ(pixelAt(ctx, 210, 170), 0);                    // its right end
}

// An arc includes the outline pixels at its start and end angles, even when an angle falls a
// little short of that pixel's own angle: 3.141 draws what pi draws.
struct ArcCase {
    double start, end;            // as given
    double exactStart, exactEnd;  // the angles of the end pixels
};

void PrintTo(const ArcCase& c, std::ostream* os) {
    *os << "from " << c.start << " to " << c.end;
}

class ArcEnds : public testing::TestWithParam<ArcCase> {};

TEST_P(ArcEnds, IncludeThePixelsAtTheirAngles) {
    const ArcCase c = GetParam();
    auto draw = [](double start, double end) {
        Scene scene;
        fillBox(*scene.ctx, 0, 0, 639, 349, 15);
        drawEllipse(*scene.ctx, 320, 175, 6, 0, start, end, 0.7);
        return scene.ctx->platform.pages[0];
    };
    const Page given = draw(c.start, c.end), exact = draw(c.exactStart, c.exactEnd);
    for (int y = 160; y <= 190; ++y)
        for (int x = 300; x <= 340; ++x)
            EXPECT_EQ(given[y * kScreenWidth + x], exact[y * kScreenWidth + x]) << x << "," << y;
}

constexpr double kPi = 3.14159265358979323846;

INSTANTIATE_TEST_SUITE_P(Angles, ArcEnds,
                         testing::Values(ArcCase{0, 3.141, 0, kPi},            // the flat's small arc
                                         ArcCase{0.001, kPi, 0, kPi},          // a start just past 0
                                         ArcCase{kPi, 1.5, kPi, kPi / 2},      // across 0; an end short of the top
                                         ArcCase{4.712, 0, 3 * kPi / 2, 0}));  // the flat's big arc

TEST(Ellipse, ArcEndPixelAtAnEndAngleShortOfIt) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 15);
    drawEllipse(ctx, 320, 175, 6, 0, 0, 3.141, 0.7);
    EXPECT_EQ(pixelAt(ctx, 314, 175), 0);                   // the left end, at angle pi
    EXPECT_EQ(pixelAt(ctx, 326, 175), 0);                   // the right end, at angle 0
    EXPECT_EQ(countColour(ctx, 300, 176, 340, 190, 0), 0);  // nothing below the centre line
}

TEST(Pages, SaveAndRestorePage) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 10, 10, 20, 20, 5);
    savePage(ctx);
    clearScreen(ctx);
    EXPECT_EQ(pixelAt(ctx, 15, 15), 0);
    restorePage(ctx);
    EXPECT_EQ(pixelAt(ctx, 15, 15), 5);
}

}  // namespace

namespace {

// Under the sanitizer build any write out of bounds fails this test; in any build, nothing but
// page 0 and the block saved from element 1 changes, and page 0 holds colours only.
TEST(Graphics, ExtremeArgumentsNeverWriteOutside) {
    Scene scene;
    Context& ctx = *scene.ctx;
    Page spare;
    for (size_t i = 0; i < spare.size(); ++i) spare[i] = static_cast<uint8_t>(i * 7 % 16);
    ctx.platform.pages[1] = spare;
    ctx.state.imageBuffer[0] = 0xABCD;
    const int extremes[] = {INT32_MIN, -100000, -1, 0, 639, 640, 349, 350, 100000, INT32_MAX};
    for (int a : extremes) {
        for (int b : extremes) {
            setPixel(ctx, a, b, 7);
            drawLine(ctx, a, b, b, a, 3);
            drawLineTo(ctx, a, a, 4);
            fillBox(ctx, a, b, b, a, 5);
            floodFill(ctx, a, b, 6, 6);
            drawEllipse(ctx, a, b, 1e9, 2);
            drawEllipse(ctx, a, b, 30, 2, -1.0, -7.0, 0.01);
            saveBlock(ctx, a, b, b, a, 1);
            putImage(ctx, a, b, 1, PutMode::Xor);
            printAt(ctx, a, b, "xyz");
            drawPath(ctx, "R99999999999D5L3U2");
        }
    }
    drawEllipse(ctx, NAN, INFINITY, NAN, 1, NAN, INFINITY, NAN);
    EXPECT_TRUE(ctx.platform.pages[1] == spare);
    EXPECT_EQ(ctx.state.imageBuffer[0], 0xABCD);
    for (size_t i = 0; i < ctx.platform.pages[0].size(); ++i) ASSERT_LE(ctx.platform.pages[0][i], 15) << i;
}

// Drawing that lies wholly beyond an edge of the screen changes nothing on it: nothing wraps
// from the right edge onto the next row, or from the bottom onto the top.
TEST(Graphics, DrawingBeyondTheEdgesLeavesThePageAlone) {
    struct Drawing {
        const char* name;
        void (*draw)(Context&);
    };
    const Drawing drawings[] = {
        {"pixel right", [](Context& c) { setPixel(c, 640, 10, 7); }},
        {"pixel left", [](Context& c) { setPixel(c, -1, 10, 7); }},
        {"pixel below", [](Context& c) { setPixel(c, 10, 350, 7); }},
        {"pixel above", [](Context& c) { setPixel(c, 10, -1, 7); }},
        {"line right", [](Context& c) { drawLine(c, 640, 0, 700, 349, 7); }},
        {"line below", [](Context& c) { drawLine(c, 0, 350, 639, 350, 7); }},
        {"line above", [](Context& c) { drawLine(c, -50, -1, 700, -1, 7); }},
        {"box right", [](Context& c) { fillBox(c, 640, 0, 1000, 349, 7); }},
        {"box below", [](Context& c) { fillBox(c, 0, 350, 639, 1000, 7); }},
        {"box left", [](Context& c) { fillBox(c, -100, 0, -1, 349, 7); }},
        {"circle right", [](Context& c) { drawEllipse(c, 800, 175, 100, 7); }},
        {"circle below", [](Context& c) { drawEllipse(c, 320, 500, 80, 7); }},
        {"path right",
         [](Context& c) {
             drawLine(c, 640, 5, 641, 5, 7);
             drawPath(c, "R20D20L20U20");
         }},
        {"flood fill outside", [](Context& c) { floodFill(c, 640, 10, 7, 7); }},
    };
    for (const Drawing& d : drawings) {
        Scene scene;
        Context& ctx = *scene.ctx;
        fillBox(ctx, 0, 0, 639, 349, 1);
        const Page before = ctx.platform.pages[0];
        d.draw(ctx);
        EXPECT_TRUE(ctx.platform.pages[0] == before) << d.name;
    }
}

// A block laid partly beyond the right or the bottom edge shows its part on the screen only.
TEST(Graphics, BlockPartlyBeyondAnEdgeIsCut) {
    struct Place {
        int x, y;
    };
    for (const Place at : {Place{630, 20}, Place{20, 340}, Place{630, 340}}) {
        Scene scene;
        Context& ctx = *scene.ctx;
        fillBox(ctx, 0, 0, 19, 19, 9);
        saveBlock(ctx, 0, 0, 19, 19, 1);
        fillBox(ctx, 0, 0, 639, 349, 1);
        putImage(ctx, at.x, at.y, 1, PutMode::Copy);
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inBlock = x >= at.x && x < at.x + 20 && y >= at.y && y < at.y + 20;
                ASSERT_EQ(pixelAt(ctx, x, y), inBlock ? 9 : 1)
                    << "block at " << at.x << ", " << at.y << ": " << x << ", " << y;
            }
    }
}

}  // namespace
