// Bar lines: Korvi holds up a red bar line, the colour of the ones the pupil places; the blink
// is a wink, a small patch over its eyes.
#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"
#include "platform/glyphs.h"
#include "platform/graphics.h"

namespace {

// The eyes must fall inside the patch at (65, 145): Korvi's size and place are set by it.
Korvi barLinesKorvi() {
    Korvi k;
    k.x = 91;
    k.y = 166;
    k.size = 38;
    k.crestTop = -1.4;
    k.leftWing = 105;
    k.rightWing = 12;
    k.lookU = -0.5;
    k.lookV = -0.3;
    return k;
}

void drawBarLine(Context& ctx, int x, int top, int bottom) {
    fillBox(ctx, x - 3, top - 1, x + 3, bottom + 1, 0);
    fillBox(ctx, x - 2, top, x + 2, bottom, 4);
    fillBox(ctx, x - 1, top + 1, x - 1, bottom - 1, 12);
}

}  // namespace

void drawBarLinesMascot(Context& ctx) {
    const Korvi k = barLinesKorvi();
    const Point hand = korviWingTip(k, -1);
    drawBarLine(ctx, static_cast<int>(hand.u), 127, 271);
    drawKorvi(ctx, k);
    // A little staff at its feet: two bars of notes, the bar line between them placed in red.
    for (int i = 0; i < 5; ++i) fillBox(ctx, 40, 236 + 8 * i, 134, 236 + 8 * i, 14);
    drawQuarterNote(ctx, 46, 264, 4);
    drawQuarterNote(ctx, 66, 260, 4);
    drawEighthPair(ctx, 82, 256, 4);
    drawBarLine(ctx, 112, 236, 268);
    drawHalfNote(ctx, 120, 252, 4);
}
void drawBarLinesWink(Context& ctx) {
    Korvi k = barLinesKorvi();
    k.eyes = Eyes::WinkRight;
    drawKorvi(ctx, k);
}
