/*
 * Draws notes and rests on a plain 640 by 350 screen and reads the pixels back to check their
 * shape. Most tests start from a fresh white Paper, draw one glyph and probe rows, columns or
 * single points through the helpers below, which count colour 0 as ink. One table fixes the outer
 * box of the glyphs, and the tests after it look at heads, stems, beams and rests inside such
 * boxes. The last tests cover what the glyphs share: a common baseline, the drawing state they
 * leave behind, and filling and clipping.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "platform/glyphs.h"
#include "platform/graphics.h"
#include "scene.h"

namespace {

// Ink is recognised as colour 0, so the ground may have any colour but that one.
constexpr int kPaper = 15;

// Edges are inclusive. The starting values are inside out, so the first ink pixel sets all four,
// and a blank screen keeps 9999 and -1, which matches no expected box.
struct Bounds {
    int left = 9999, top = 9999, right = -1, bottom = -1;
    bool operator==(const Bounds&) const = default;
};

// GoogleTest prints a failed comparison through this operator, giving the edges in place of raw
// bytes. It has to stay in the namespace of Bounds to be found.
std::ostream& operator<<(std::ostream& os, const Bounds& b) {
    return os << "x " << b.left << ".." << b.right << ", y " << b.top << ".." << b.bottom;
}

// The whole screen is scanned, not just the area round the glyph, so a stray pixel anywhere widens
// the box and fails the case.
Bounds inkBounds(const Context& ctx) {
    Bounds b;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (pixelAt(ctx, x, y) == 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

bool ink(const Context& ctx, int x, int y) {
    return pixelAt(ctx, x, y) == 0;
}

// Both ends are included, here and in the two row helpers below.
bool columnInked(const Context& ctx, int x, int yFrom, int yTo) {
    for (int y = yFrom; y <= yTo; ++y)
        if (!ink(ctx, x, y)) return false;
    return true;
}

bool rowInked(const Context& ctx, int y, int xFrom, int xTo) {
    for (int x = xFrom; x <= xTo; ++x)
        if (!ink(ctx, x, y)) return false;
    return true;
}

int inkInRow(const Context& ctx, int y, int xFrom, int xTo) {
    int n = 0;
    for (int x = xFrom; x <= xTo; ++x) n += ink(ctx, x, y);
    return n;
}

// ctx refers into scene, so scene must stay declared first: members are initialised in the order
// of their declaration.
struct Paper {
    Scene scene;
    Context& ctx = *scene.ctx;
    Paper() { fillBox(ctx, 0, 0, 639, 349, kPaper); }
};

// Where each glyph's ink lies, drawn alone on white paper.
struct BoundsCase {
    // Also becomes the end of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(Context&)> draw;
    Bounds bounds;
};

class GlyphBoundsTest : public testing::TestWithParam<BoundsCase> {};

TEST_P(GlyphBoundsTest, InkStaysInItsBox) {
    Paper paper;
    GetParam().draw(paper.ctx);
    EXPECT_EQ(inkBounds(paper.ctx), GetParam().bounds);
}

// For a note of size r at x, y the head spans x to x + 2r, the stem top is y - 4r, and the bottom
// is y - r plus the head's half height. Size 5 at 170, 240 gives 170 to 180 and 220 to 238, the
// half height being 3. Sizes 4 and 6 at y 150 both end on row 148, from 146 + 2 and 144 + 4.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, GlyphBoundsTest,
    testing::Values(
        BoundsCase{"quarter", [](Context& c) { drawQuarterNote(c, 170, 240, 5); }, {170, 220, 180, 238}},
        BoundsCase{"half", [](Context& c) { drawHalfNote(c, 170, 240, 5); }, {170, 220, 180, 238}},
        BoundsCase{"quarterSize4", [](Context& c) { drawQuarterNote(c, 100, 150, 4); }, {100, 134, 108, 148}},
        BoundsCase{"quarterSize6", [](Context& c) { drawQuarterNote(c, 100, 150, 6); }, {100, 126, 112, 148}},
        BoundsCase{"eighthPair", [](Context& c) { drawEighthPair(c, 170, 215, 5); }, {170, 195, 200, 213}},
        BoundsCase{"triplet", [](Context& c) { drawEighthTriplet(c, 170, 190, 5); }, {170, 162, 210, 188}},
        BoundsCase{"dottedHalf", [](Context& c) { drawDottedHalfNote(c, 200, 240); }, {200, 220, 223, 238}},
        BoundsCase{"whole", [](Context& c) { drawWholeNote(c, 170, 240); }, {170, 232, 180, 238}},
        BoundsCase{"quarterRestHigh", [](Context& c) { drawQuarterRest(c, 450, 215, 5); }, {450, 198, 460, 215}},
        BoundsCase{"quarterRestLow", [](Context& c) { drawQuarterRest(c, 450, 240, 5); }, {450, 222, 460, 240}},
        BoundsCase{"halfRest", [](Context& c) { drawHalfRest(c, 450, 240, 5); }, {450, 237, 460, 240}},
        BoundsCase{"halfRestSize4", [](Context& c) { drawHalfRest(c, 450, 240, 4); }, {450, 237, 458, 240}},
        BoundsCase{"halfRestSize6", [](Context& c) { drawHalfRest(c, 450, 240, 6); }, {450, 236, 462, 240}}),
    [](const auto& info) { return std::string(info.param.name); });

// The row just above the stem is checked as well, so a stem that is too long fails, not only one
// that is too short.
TEST(QuarterNote, FilledHeadAndStemOnItsRightEdge) {
    Paper paper;
    drawQuarterNote(paper.ctx, 170, 240, 5);
    EXPECT_TRUE(columnInked(paper.ctx, 180, 220, 235));
    EXPECT_FALSE(ink(paper.ctx, 180, 219));
    // The head is solid from edge to edge on its middle row and black at its centre.
    EXPECT_TRUE(rowInked(paper.ctx, 235, 170, 180));
    EXPECT_TRUE(columnInked(paper.ctx, 175, 232, 238));
    // Nothing left of the stem above the head.
    EXPECT_EQ(inkInRow(paper.ctx, 225, 160, 179), 0);
}

TEST(HalfNote, HollowHeadWithStem) {
    Paper paper;
    drawHalfNote(paper.ctx, 170, 240, 5);
    EXPECT_TRUE(columnInked(paper.ctx, 180, 220, 235));
    EXPECT_TRUE(ink(paper.ctx, 170, 235));
    // The centre is blank while rows 232 and 238, three above and below it, are inked: an outline
    // that was not filled.
    EXPECT_FALSE(ink(paper.ctx, 175, 235));
    EXPECT_TRUE(ink(paper.ctx, 175, 232));
    EXPECT_TRUE(ink(paper.ctx, 175, 238));
}

TEST(WholeNote, HollowHeadWithoutStem) {
    Paper paper;
    drawWholeNote(paper.ctx, 170, 240);
    EXPECT_FALSE(ink(paper.ctx, 175, 235));
    EXPECT_TRUE(ink(paper.ctx, 170, 235));
    EXPECT_TRUE(ink(paper.ctx, 180, 235));
    // Column 180 is where a stem would stand, and row 231 is the first one above the head.
    EXPECT_FALSE(ink(paper.ctx, 180, 231));
}

TEST(EighthPair, TwoStemsJoinedAtTheirTops) {
    Paper paper;
    drawEighthPair(paper.ctx, 170, 215, 5);
    EXPECT_TRUE(columnInked(paper.ctx, 180, 195, 210));
    EXPECT_TRUE(columnInked(paper.ctx, 200, 195, 210));
    EXPECT_TRUE(rowInked(paper.ctx, 195, 180, 200));
    // The row under the beam is empty between the stems, so the beam is one pixel thick.
    EXPECT_EQ(inkInRow(paper.ctx, 196, 181, 199), 0);
    EXPECT_TRUE(ink(paper.ctx, 175, 210));  // first head filled
    EXPECT_TRUE(ink(paper.ctx, 195, 210));  // second head filled
}

TEST(EighthTriplet, StemsBeamArchAndFigureThree) {
    Paper paper;
    Context& ctx = paper.ctx;
    drawEighthTriplet(ctx, 170, 190, 5);
    // Stems stand 3r apart, 15 pixels at size 5, each on the right edge of its head; the head
    // centres are r to their left.
    for (int stem : {180, 195, 210}) EXPECT_TRUE(columnInked(ctx, stem, 170, 185)) << stem;
    for (int head : {175, 190, 205}) EXPECT_TRUE(ink(ctx, head, 185)) << head;
    EXPECT_TRUE(rowInked(ctx, 170, 180, 210));
    // The two ranges leave out column 195, where the middle stem crosses this row.
    EXPECT_EQ(inkInRow(ctx, 171, 181, 194) + inkInRow(ctx, 171, 196, 209), 0);
    // The arch lies flat on the beam, centred over the middle stem and shorter than the beam.
    EXPECT_TRUE(rowInked(ctx, 169, 190, 200));
    EXPECT_FALSE(ink(ctx, 180, 169));
    EXPECT_FALSE(ink(ctx, 210, 169));
    int archLeft = 999, archRight = -1;
    for (int x = 170; x <= 210; ++x)
        if (ink(ctx, x, 169)) archLeft = std::min(archLeft, x), archRight = std::max(archRight, x);
    // The ends of a span centred on 195 add up to 390, as 190 and 200 do, so this checks the
    // centring without fixing the arch's length.
    EXPECT_EQ(archLeft + archRight, 2 * 195);
    // An empty row parts the arch from the figure, which lets the scan below take all ink above
    // row 168 as the figure.
    EXPECT_EQ(inkInRow(ctx, 168, 0, 639), 0);
    // The figure 3: top, right side, bottom and middle stroke, nothing else above the arch.
    std::set<std::pair<int, int>> figure;
    for (int y = 0; y < 168; ++y)
        for (int x = 0; x < 640; ++x)
            if (ink(ctx, x, y)) figure.insert({x, y});
    const std::set<std::pair<int, int>> three = {{192, 162}, {193, 162}, {194, 162}, {194, 163},
                                                 {192, 164}, {193, 164}, {194, 164}, {194, 165},
                                                 {194, 166}, {192, 167}, {193, 167}, {194, 167}};
    EXPECT_EQ(figure, three);
}

// The call takes no size; the head and stem lie where size 5 puts them. The dot is centred on 220,
// 235 and is wider than it is high, 7 columns by 5 rows.
TEST(DottedHalfNote, HollowHeadStemAndFilledDotTenPixelsRightOfTheStem) {
    Paper paper;
    Context& ctx = paper.ctx;
    drawDottedHalfNote(ctx, 200, 240);
    EXPECT_FALSE(ink(ctx, 205, 235));
    EXPECT_TRUE(columnInked(ctx, 210, 220, 235));
    EXPECT_TRUE(rowInked(ctx, 235, 217, 223));
    EXPECT_TRUE(columnInked(ctx, 220, 233, 237));
    EXPECT_EQ(inkInRow(ctx, 235, 211, 216), 0);
}

// y and r are the anchor row and size given to the call; the block rows are inclusive.
struct RestCase {
    int y, r, blockTop, blockBottom;
};

class QuarterRestTest : public testing::TestWithParam<RestCase> {};

// The block's top row is the integer nearest y - 3.5r, halves going to the even row.
TEST_P(QuarterRestTest, BlockRowsAndStroke) {
    Paper paper;
    Context& ctx = paper.ctx;
    const auto c = GetParam();
    drawQuarterRest(ctx, 450, c.y, c.r);
    for (int y = c.blockTop; y <= c.blockBottom; ++y) EXPECT_TRUE(rowInked(ctx, y, 450, 450 + 2 * c.r)) << y;
    EXPECT_EQ(inkInRow(ctx, c.blockTop - 1, 0, 639), 0);
    EXPECT_EQ(inkInRow(ctx, c.blockBottom + 1, 0, 639), 1);  // the stroke only
    EXPECT_TRUE(ink(ctx, 450 + c.r, c.y));
    // On the anchor row the stroke is the only ink, and the check before it places that pixel in
    // the middle column.
    EXPECT_EQ(inkInRow(ctx, c.y, 0, 639), 1);
}

// The odd size gives the ties: 215 - 17.5 = 197.5 goes up to 198, and 240 - 17.5 = 222.5 goes down
// to 222, so the block is 3 rows high in one case and 4 in the other. Its bottom row is y - 3r in
// all four cases.
INSTANTIATE_TEST_SUITE_P(Rows, QuarterRestTest,
                         testing::Values(RestCase{215, 5, 198, 200}, RestCase{240, 5, 222, 225},
                                         RestCase{100, 4, 86, 88}, RestCase{100, 6, 79, 82}));

// Unlike a note head, which at this anchor ends on row 238, the bar reaches row 240 itself.
TEST(HalfRest, SolidBarStandingOnTheAnchorRow) {
    Paper paper;
    drawHalfRest(paper.ctx, 450, 240, 5);
    for (int y = 237; y <= 240; ++y) EXPECT_TRUE(rowInked(paper.ctx, y, 450, 460)) << y;
}

// Glyphs of one size drawn at one y: heads centred on y - r, stem tops on y - 4r.
TEST(Glyphs, ShareABaseline) {
    for (int r : {4, 5, 6}) {
        const int y = 200;
        using Draw = void (*)(Context&, int, int, int);
        for (Draw draw : {Draw(drawQuarterNote), Draw(drawHalfNote), Draw(drawEighthPair), Draw(drawEighthTriplet)}) {
            Paper paper;
            draw(paper.ctx, 100, y, r);
            // The head's left edge column: ink only on the rows of the head, symmetric about y - r.
            int top = 999, bottom = -1;
            // Column 101 is one pixel inside the head's left edge, clear of stems and beams. If it
            // held no ink, the sum would be 998 and the check below would fail.
            for (int yy = 0; yy < 350; ++yy)
                if (ink(paper.ctx, 101, yy)) top = std::min(top, yy), bottom = std::max(bottom, yy);
            EXPECT_EQ(top + bottom, 2 * (y - r)) << "r " << r;
            EXPECT_TRUE(ink(paper.ctx, 100, y - r)) << "r " << r;
            EXPECT_EQ(inkBounds(paper.ctx).bottom, y - r + static_cast<int>(r * kDefaultAspect)) << "r " << r;
            EXPECT_TRUE(ink(paper.ctx, 100 + 2 * r, y - 4 * r)) << "r " << r;
            // This holds for the triplet too, because its arch is shorter than the beam and leaves
            // the pixel above the first stem blank.
            EXPECT_FALSE(ink(paper.ctx, 100 + 2 * r, y - 4 * r - 1)) << "r " << r;
        }
    }
}

TEST(Glyphs, KeepColoursAndEndAtTheirLastStroke) {
    Paper paper;
    Context& ctx = paper.ctx;
    // Setting a pixel also sets the drawing colour. 12 and 14 differ from both ink and paper, so a
    // glyph that failed to restore either colour would show.
    setPixel(ctx, 5, 5, 12);
    setTextColour(ctx, 14);
    drawQuarterNote(ctx, 170, 240, 5);
    EXPECT_EQ(ctx.platform.drawColour, 12);
    EXPECT_EQ(ctx.platform.textColour, 14);
    // The current point is the top of the stem, where the last line ended. After the quarter rest
    // below it is the block's bottom right corner, on row 200.
    EXPECT_EQ(std::make_pair(ctx.platform.currentX, ctx.platform.currentY), std::make_pair(180, 220));
    drawEighthTriplet(ctx, 170, 190, 5);  // ends with the figure's middle stroke
    EXPECT_EQ(std::make_pair(ctx.platform.currentX, ctx.platform.currentY), std::make_pair(192, 164));
    drawQuarterRest(ctx, 450, 215, 5);
    EXPECT_EQ(std::make_pair(ctx.platform.currentX, ctx.platform.currentY), std::make_pair(460, 200));
    EXPECT_EQ(ctx.platform.drawColour, 12);
}

// A head drawn on a grey area is filled too; one drawn across the screen's edge stays on it.
TEST(Glyphs, FillOnGreyAndClipAtTheEdges) {
    Scene scene;
    Context& ctx = *scene.ctx;
    fillBox(ctx, 0, 0, 639, 349, 7);
    drawQuarterNote(ctx, 170, 240, 5);
    EXPECT_EQ(pixelAt(ctx, 175, 235), 0);
    EXPECT_EQ(pixelAt(ctx, 175, 231), 7);
    // The head's centre falls on row 2 - 6 = -4, off the screen, so just its lowest row can show.
    // The triplet runs from column 620 to 668, past the right edge.
    drawQuarterNote(ctx, -3, 2, 6);
    drawEighthTriplet(ctx, 620, 349, 6);
    // At size 6 the bar covers columns 636 to 648 and rows -2 to 2, so 639, 0 is inked and 635, 0,
    // just left of it, keeps the grey.
    drawHalfRest(ctx, 636, 2, 6);
    EXPECT_EQ(pixelAt(ctx, 639, 0), 0);  // the part of the rest that is on the screen
    EXPECT_EQ(pixelAt(ctx, 635, 0), 7);
    EXPECT_EQ(pixelAt(ctx, 300, 100), 7);  // the fills did not leak
}

}  // namespace
