// Wrong note: Korvi the detective searches the melody for the wrong note with its magnifying
// glass. The screen makes it jump 6 pixels right and back, so its picture keeps 6 blank columns
// on each side.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"
#include "platform/graphics.h"

void drawWrongNoteMascot(Context& ctx) {
    Korvi k;
    k.x = 524;
    k.y = 244;
    k.size = 42;
    k.lookU = 0.9;
    k.lookV = -0.6;
    k.leftWing = 14;
    k.rightWing = 70;
    drawKorvi(ctx, k);
    // The magnifying glass, its handle in the wing.
    const Point hand = korviWingTip(k, 1);
    View view;
    const double lensX = 588, lensY = 200, lensR = 26;
    paint(ctx, view, stroke({{hand.u - 2, hand.v / view.aspect}, {lensX - 12, (lensY + 16) / view.aspect}}, 4), 6, 0,
          1, 1);
    paint(ctx, view, circle(hand.u - 1, hand.v / view.aspect, 6), k.body, 0, 2, 1);
    paint(ctx, view, circle(lensX, lensY / view.aspect, lensR + 4), 7, 0, 2, 1);
    paint(ctx, view, circle(lensX, lensY / view.aspect, lensR), 11, 8, 1, 1);
    paint(ctx, view, ellipse(lensX - 10, (lensY - 10) / view.aspect, 7, 4, -40), 15);
    // Under the glass, a note seen big, in red: the wrong one.
    View note;
    note.ox = lensX - 6;
    note.oy = lensY + 8;
    note.scale = 9;
    paint(ctx, note, ellipse(0, 0, 1.0, 0.72, -22), 4, 0, 1, 1);
    paint(ctx, note, box(0.82, -3.6, 1.12, -0.2), 4, 0, 1, 1);
    drawText(ctx, static_cast<int>(lensX) + 4, static_cast<int>(lensY) - 20, "?", 4, 2, 2, false);
}
