// Rhythm: Korvi beats a drum, left of the rhythm boxes; the blink is a beat with its eyes shut.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"

namespace {

constexpr double kDrumX = 101, kDrumTop = 166, kDrumBottom = 232, kDrumRadius = 62;

// Paints from back to front: shell, rim, band, cords, then the head, which covers the shell's
// straight top edge. One unit is the drum's radius, and v = 0 is the middle of the head.
void drawDrum(Context& ctx, bool struck, double strikeX) {
    View view;
    view.ox = kDrumX;
    view.oy = kDrumTop;
    view.scale = kDrumRadius;
    // Dividing by scale and aspect undoes the view's vertical mapping, so that v = depth falls on
    // pixel row kDrumBottom.
    const double depth = (kDrumBottom - kDrumTop) / (view.scale * view.aspect);
    const double rim = 0.30;  // the drum head's vertical radius, in units
    // The shell, its bottom rim, the cords and the head with its rim.
    paint(ctx, view, unite(box(-1, 0, 1, depth), ellipse(0, depth, 1, rim)), 4, 0, 2, 1);
    paint(ctx, view, intersect(ellipse(0, depth, 1, rim), box(-1, depth - 0.02, 1, depth + rim)), 7, 0, 1, 1);
    // The second ellipse is wider and 0.17 higher, so only a curved band along the front is left:
    // at u = 0 it runs from depth + 0.08 to depth + 0.25.
    paint(ctx, view, subtract(ellipse(0, depth - 0.05, 1, rim), ellipse(0, depth - 0.22, 1.1, rim)), 7);
    paint(ctx, view, box(-0.66, 0.1, -0.56, depth - 0.1), 12);
    for (int i = 0; i < 5; ++i) {
        // Each pass draws a V: for i = 0 from -0.86 down to -0.688 and up to -0.508, close enough
        // to the next start at -0.516 for the strokes to join.
        const double u1 = -0.86 + i * 0.344, u2 = u1 + 0.172;
        paint(ctx, view, stroke({{u1, 0.28}, {u2, depth - 0.2}}, 0.03), 14);
        paint(ctx, view, stroke({{u2, depth - 0.2}, {u2 + 0.18, 0.28}}, 0.03), 14);
    }
    paint(ctx, view, ellipse(0, 0, 1, rim), 7, 0, 2, 1);
    paint(ctx, view, ellipse(0, 0, 0.9, rim * 0.78), 15);
    if (struck)
        for (int i = -2; i <= 2; ++i) {
            const double a = i * 0.45;
            const double u = (strikeX - kDrumX) / kDrumRadius;
            paint(ctx, view,
                  stroke({{u + 0.2 * std::sin(a), -0.05 - 0.2 * std::cos(a)},
                          {u + 0.42 * std::sin(a), -0.05 - 0.5 * std::cos(a)}},
                         0.025),
                  12);
        }
}

// Both ends are in screen pixels; v is divided by the aspect because the view multiplies it back.
void drawStick(Context& ctx, Point from, Point to) {
    View view;
    view.scale = 1;
    paint(ctx, view, stroke({{from.u, from.v / view.aspect}, {to.u, to.v / view.aspect}}, 2.2), 6, 0, 1, 1);
    paint(ctx, view, circle(to.u, to.v / view.aspect, 4.5), 7, 0, 1, 1);
}

void drawRhythm(Context& ctx, bool blink) {
    Korvi k;
    k.x = 101;
    k.y = 118;
    k.size = 50;
    k.lookV = 0.7;
    k.leftWing = 42;
    k.rightWing = blink ? 128 : 42;
    k.eyes = blink ? Eyes::HappyShut : Eyes::Open;
    k.beak = blink ? Beak::Singing : Beak::Closed;
    drawKorvi(ctx, k);
    const Point left = korviWingTip(k, -1), right = korviWingTip(k, 1);
    // The drum goes over Korvi's body and the sticks over the drum. The strike marks take the same
    // x as the left stick's tip, left.u + 22, so change both together.
    drawDrum(ctx, blink, left.u + 22);
    drawStick(ctx, left, {left.u + 22, kDrumTop + 2});
    if (blink) drawStick(ctx, right, {right.u + 6, right.v - 40});
    else drawStick(ctx, right, {right.u - 22, kDrumTop + 2});
    drawFloatingNote(ctx, 26, 60, 30, blink ? 13 : 10);
    drawFloatingNote(ctx, 150, 36, 26, blink ? 11 : 14, true);
}

}  // namespace

void drawRhythmMascot(Context& ctx) {
    drawRhythm(ctx, false);
}
void drawRhythmBlink(Context& ctx) {
    drawRhythm(ctx, true);
}
