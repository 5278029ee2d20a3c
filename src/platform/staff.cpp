#include "platform/staff.h"

#include <algorithm>

#include "platform/graphics.h"

namespace {

constexpr int kNoteColour = 12;
constexpr int kLedgerColour = 3;
constexpr int kHeadRadius = 12;

// A flat whose stem stands at x = f, its belly centred on height y.
void drawFlat(Context& ctx, int f, int y) {
    setPixel(ctx, f, y - 14, kNoteColour);
    drawPath(ctx, "R1D24L1U24");
    drawEllipse(ctx, f + 2, y, 12, kNoteColour, 4.712, 0, 0.8);
    drawEllipse(ctx, f + 8, y, 6, kNoteColour, 0, 3.141, 0.7);
}

// A sharp whose left edge is at x = c.
void drawSharp(Context& ctx, int c, int y) {
    setPixel(ctx, c + 3, y - 11, kNoteColour);
    drawPath(ctx, "R1D24L1U24");
    setPixel(ctx, c + 12, y - 13, kNoteColour);
    drawPath(ctx, "R1D24L1U24");
    for (int row : {y + 8, y + 9, y - 4, y - 3}) drawLine(ctx, c, row, c + 16, row - 3, kNoteColour);
}

// The double sharp: an X with strokes 2 pixels wide.
void drawDoubleSharp(Context& ctx, int c, int y) {
    const int b = y + 8, t = y - 7;
    drawLine(ctx, c, b, c + 15, t, kNoteColour);
    drawLine(ctx, c + 1, b, c + 16, t, kNoteColour);
    drawLine(ctx, c + 15, b, c, t, kNoteColour);
    drawLine(ctx, c + 16, b, c + 1, t, kNoteColour);
}

void drawHead(Context& ctx, int x, int y, int colour) {
    drawEllipse(ctx, x, y, kHeadRadius, colour);
    floodFill(ctx, x, y, colour, colour);
}

}  // namespace

void drawStaffNote(Context& ctx, int x, int step, int accidental) {
    // Far beyond the screen either way nothing shows; the bounds keep the sums in range.
    x = std::clamp(x, -1000, 2000);
    step = std::clamp(step, -100, 100);
    const int y = staffStepY(step);
    const int c = x - 30;
    if (step == 0) fillShape(ctx, x - 24, 290, kLedgerColour, "R48D3L48U3");
    drawHead(ctx, x, y, kNoteColour);
    switch (accidental) {
        case -2:
            drawFlat(ctx, x - 32, y);
            drawFlat(ctx, x - 50, y - 5);
            break;
        case -1: drawFlat(ctx, x - 32, y); break;
        case 1: drawSharp(ctx, c, y); break;
        case 2: drawDoubleSharp(ctx, c, y); break;
        default: break;
    }
}

void drawScaleDot(Context& ctx, int i, int colour) {
    i = std::clamp(i, -100, 100);
    drawHead(ctx, 38 * i + 28, 252 - 10 * i, colour);
}
