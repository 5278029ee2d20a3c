#include <gtest/gtest.h>

#include "screen_reading.h"

#include <tuple>

#include "platform/graphics.h"
#include "platform/staff.h"
#include "scene.h"

namespace {

constexpr int kBackground = 11;
constexpr int kRed = 12;
constexpr int kCyan = 3;

struct Canvas {
    Scene scene;
    Context& ctx = *scene.ctx;
    Canvas() { fillBox(ctx, 0, 0, 639, 349, kBackground); }
};

// A head of radius 12 at the default aspect: 25 pixels across, 17 tall, filled.
void expectHead(const Context& ctx, int cx, int cy, int colour) {
    EXPECT_EQ(pixelAt(ctx, cx, cy), colour);
    EXPECT_EQ(pixelAt(ctx, cx - 12, cy), colour);
    EXPECT_EQ(pixelAt(ctx, cx + 12, cy), colour);
    EXPECT_NE(pixelAt(ctx, cx - 13, cy), colour);
    EXPECT_NE(pixelAt(ctx, cx + 13, cy), colour);
    EXPECT_EQ(pixelAt(ctx, cx, cy - 8), colour);
    EXPECT_EQ(pixelAt(ctx, cx, cy + 8), colour);
    EXPECT_NE(pixelAt(ctx, cx, cy - 9), colour);
    EXPECT_NE(pixelAt(ctx, cx, cy + 9), colour);
    EXPECT_EQ(countColour(ctx, cx - 6, cy - 4, cx + 6, cy + 4, colour), 13 * 9);  // filled
}

struct HeadCase {
    int x, step, cx, cy;
};

class StaffNoteHead : public testing::TestWithParam<HeadCase> {};

TEST_P(StaffNoteHead, CentredOnItsStepWithLedgerLineOnlyAtMiddleC) {
    Canvas c;
    const auto p = GetParam();
    drawStaffNote(c.ctx, p.x, p.step, 0);
    expectHead(c.ctx, p.cx, p.cy, kRed);
    // Nothing but the head is red: no accidental.
    EXPECT_EQ(countColour(c.ctx, 0, 0, 639, 349, kRed),
              countColour(c.ctx, p.cx - 12, p.cy - 8, p.cx + 12, p.cy + 8, kRed));
    if (p.step == 0) {
        // The bar x-24..x+24, y 290..293 under the head; the head covers its middle.
        EXPECT_EQ(countColour(c.ctx, p.x - 24, 290, p.x - 13, 293, kCyan), 12 * 4);
        EXPECT_EQ(countColour(c.ctx, p.x + 13, 290, p.x + 24, 293, kCyan), 12 * 4);
        EXPECT_EQ(pixelAt(c.ctx, p.x - 25, 291), kBackground);
        EXPECT_EQ(pixelAt(c.ctx, p.x + 25, 291), kBackground);
        EXPECT_EQ(pixelAt(c.ctx, p.x - 20, 289), kBackground);
        EXPECT_EQ(pixelAt(c.ctx, p.x - 20, 294), kBackground);
        EXPECT_EQ(pixelAt(c.ctx, p.x, 291), kRed);
    } else {
        EXPECT_EQ(countColour(c.ctx, 0, 0, 639, 349, kCyan), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, StaffNoteHead,
                         testing::Values(HeadCase{150, 0, 150, 292}, HeadCase{300, 10, 300, 192},
                                         HeadCase{150, -1, 150, 302}, HeadCase{420, 1, 420, 282},
                                         HeadCase{300, 8, 300, 212}));

// A flat with its stem at x = f and its belly centred on height y.
void expectFlat(const Context& ctx, int f, int y) {
    EXPECT_EQ(countColour(ctx, f, y - 14, f + 1, y + 10, kRed), 2 * 25);  // the stem
    EXPECT_EQ(pixelAt(ctx, f, y - 15), kBackground);
    EXPECT_EQ(pixelAt(ctx, f + 1, y + 11), kBackground);
    EXPECT_EQ(pixelAt(ctx, f - 1, y), kBackground);
    EXPECT_EQ(pixelAt(ctx, f + 14, y), kRed);                            // the big arc's right end
    EXPECT_EQ(pixelAt(ctx, f + 2, y + 9), kRed);                         // its foot beside the stem
    EXPECT_EQ(pixelAt(ctx, f + 8, y - 4), kRed);                         // the top of the small arc
    EXPECT_EQ(pixelAt(ctx, f + 8, y + 2), kBackground);                  // the belly is open
    EXPECT_EQ(countColour(ctx, f + 2, y - 14, f + 16, y - 6, kRed), 0);  // nothing above the belly
}

TEST(StaffNoteAccidental, FlatStandsLeftOfTheHead) {
    Canvas c;
    drawStaffNote(c.ctx, 300, 4, -1);
    expectFlat(c.ctx, 268, 252);
    EXPECT_EQ(countColour(c.ctx, 0, 0, 267, 349, kRed), 0);
    expectHead(c.ctx, 300, 252, kRed);
}

// The small arc ends against the stem, so the belly is closed: a fill from inside it stays in
// the flat, on both flats of a double flat.
TEST(StaffNoteAccidental, FlatBellyIsClosedAtItsTop) {
    for (const auto& [accidental, f, y] : {std::tuple{-1, 268, 252}, std::tuple{-2, 250, 247}}) {
        Canvas c;
        drawStaffNote(c.ctx, 300, 4, accidental);
        EXPECT_EQ(pixelAt(c.ctx, f + 2, y), kRed) << "the small arc's end beside the stem";
        const int outside = countColour(c.ctx, 0, 0, 639, 349, kBackground) -
                            countColour(c.ctx, f, y - 14, f + 16, y + 10, kBackground);
        floodFill(c.ctx, f + 8, y + 2, kRed, kRed);
        EXPECT_EQ(pixelAt(c.ctx, f + 8, y + 2), kRed);
        EXPECT_EQ(countColour(c.ctx, 0, 0, 639, 349, kBackground) -
                      countColour(c.ctx, f, y - 14, f + 16, y + 10, kBackground),
                  outside)
            << "the fill of the belly at " << f << " leaked out of the flat";
    }
}

TEST(StaffNoteAccidental, DoubleFlatIsTheFlatAgain18LeftAnd5Higher) {
    Canvas c;
    drawStaffNote(c.ctx, 300, 4, -2);
    expectFlat(c.ctx, 268, 252);
    expectFlat(c.ctx, 250, 247);
    // The left flat is the right one moved: the same pixels 18 to the left and 5 up.
    for (int dy = -20; dy <= 12; ++dy)
        for (int dx = -1; dx <= 16; ++dx)
            ASSERT_EQ(pixelAt(c.ctx, 250 + dx, 247 + dy) == kRed, pixelAt(c.ctx, 268 + dx, 252 + dy) == kRed)
                << dx << "," << dy;
    EXPECT_EQ(countColour(c.ctx, 0, 0, 248, 349, kRed), 0);
}

TEST(StaffNoteAccidental, SharpUprightsAreTwoPixelsApartInHeight) {
    Canvas c;
    drawStaffNote(c.ctx, 300, 4, 1);  // y = 252, the sharp's left edge at x = 270
    // Left upright x 273..274, y 241..265; right upright x 282..283, y 239..263.
    EXPECT_EQ(countColour(c.ctx, 273, 241, 274, 265, kRed), 2 * 25);
    EXPECT_EQ(countColour(c.ctx, 282, 239, 283, 263, kRed), 2 * 25);
    for (int x : {273, 274}) {
        EXPECT_EQ(pixelAt(c.ctx, x, 240), kBackground);
        EXPECT_EQ(pixelAt(c.ctx, x, 266), kBackground);
    }
    for (int x : {282, 283}) {
        EXPECT_EQ(pixelAt(c.ctx, x, 238), kBackground);
        EXPECT_EQ(pixelAt(c.ctx, x, 264), kBackground);
    }
    EXPECT_EQ(pixelAt(c.ctx, 272, 252), kBackground);
    EXPECT_EQ(pixelAt(c.ctx, 275, 252), kBackground);
    // Cross-bars two pixels thick, rising 3 pixels over x 270..286.
    for (int row : {260, 261, 248, 249}) {
        EXPECT_EQ(pixelAt(c.ctx, 270, row), kRed) << row;
        EXPECT_EQ(pixelAt(c.ctx, 286, row - 3), kRed) << row;
    }
    EXPECT_EQ(pixelAt(c.ctx, 270, 262), kBackground);
    EXPECT_EQ(pixelAt(c.ctx, 270, 247), kBackground);
    EXPECT_EQ(pixelAt(c.ctx, 269, 260), kBackground);
    EXPECT_EQ(pixelAt(c.ctx, 278, 253), kBackground);  // open between the bars
    EXPECT_EQ(countColour(c.ctx, 0, 0, 269, 349, kRed), 0);
    EXPECT_EQ(countColour(c.ctx, 287, 0, 287, 349, kRed), 0);  // a gap before the head
}

TEST(StaffNoteAccidental, DoubleSharpIsAnX17Wide16Tall) {
    Canvas c;
    drawStaffNote(c.ctx, 300, 4, 2);  // y = 252, c = 270, strokes from row 260 to row 245
    for (int x : {270, 271, 285, 286}) {
        EXPECT_EQ(pixelAt(c.ctx, x, 260), kRed) << x;
        EXPECT_EQ(pixelAt(c.ctx, x, 245), kRed) << x;
    }
    EXPECT_EQ(pixelAt(c.ctx, 272, 260), kBackground);
    EXPECT_EQ(pixelAt(c.ctx, 278, 260), kBackground);
    EXPECT_EQ(pixelAt(c.ctx, 278, 252), kRed);  // the strokes cross in the middle
    EXPECT_EQ(pixelAt(c.ctx, 270, 252), kBackground);
    // Everything left of the head lies in x 270..286, y 245..260.
    EXPECT_EQ(countColour(c.ctx, 0, 0, 287, 349, kRed), countColour(c.ctx, 270, 245, 286, 260, kRed));
    EXPECT_GT(countColour(c.ctx, 270, 245, 286, 260, kRed), 50);
}

TEST(StaffNoteAccidental, OutOfRangeValuesDrawNoSign) {
    Canvas c;
    drawStaffNote(c.ctx, 300, 4, 3);
    drawStaffNote(c.ctx, 500, 4, -7);
    EXPECT_EQ(countColour(c.ctx, 0, 0, 639, 349, kRed), 2 * countColour(c.ctx, 288, 244, 312, 260, kRed));
    // Far off the screen nothing is drawn and nothing goes wrong.
    drawStaffNote(c.ctx, 2000000000, -2000000000, -2);
    drawStaffNote(c.ctx, -2000000000, 2000000000, 2);
    drawScaleDot(c.ctx, 2000000000, 4);
    EXPECT_EQ(countColour(c.ctx, 0, 0, 639, 349, 4), 0);
}

struct DotCase {
    int i, colour, cx, cy;
};

class ScaleDot : public testing::TestWithParam<DotCase> {};

TEST_P(ScaleDot, RisesThirtyEightRightTenUpEachStep) {
    Canvas c;
    const auto p = GetParam();
    drawScaleDot(c.ctx, p.i, 14);  // a dot of another colour is painted over entirely
    drawScaleDot(c.ctx, p.i, p.colour);
    expectHead(c.ctx, p.cx, p.cy, p.colour);
    EXPECT_EQ(countColour(c.ctx, 0, 0, 639, 349, 14), 0);
    EXPECT_EQ(countColour(c.ctx, 0, 0, 639, 349, p.colour),
              countColour(c.ctx, p.cx - 12, p.cy - 8, p.cx + 12, p.cy + 8, p.colour));
}

INSTANTIATE_TEST_SUITE_P(Positions, ScaleDot,
                         testing::Values(DotCase{0, 2, 28, 252}, DotCase{9, 5, 370, 162}, DotCase{4, 2, 180, 212}));

}  // namespace
