// Intervals: Korvi climbs a ladder of eight rungs, the steps of the scale, and stands on the
// fifth above the note on the first: an interval is counted in such steps.
#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"
#include "platform/graphics.h"

namespace {

constexpr int kLeftRail = 490, kRightRail = 546;
constexpr int kFirstRung = 330, kRungStep = 28;

int rungY(int i) {
    return kFirstRung - kRungStep * (i - 1);
}

}  // namespace

void drawIntervalsMascot(Context& ctx) {
    View view;
    auto at = [&](double x, double y) { return Point{x, y / view.aspect}; };
    for (int i = 1; i <= 8; ++i) {
        paint(ctx, view, box(kLeftRail, (rungY(i) - 2) / view.aspect, kRightRail, (rungY(i) + 2) / view.aspect), 6, 0,
              1, 1);
        const std::string n = std::to_string(i);
        drawText(ctx, kLeftRail - 26, rungY(i) - 8, n, i == 1 || i == 5 ? 4 : 1, 1, 1, true);
    }
    for (int x : {kLeftRail, kRightRail})
        paint(ctx, view, box(x - 4, 112 / view.aspect, x + 4, 346 / view.aspect), 6, 0, 1, 1);
    // The lower note on the first rung, as the exercise writes it.
    paint(ctx, view, ellipse(518, (rungY(1) - 9) / view.aspect, 12, 8.6), 12, 0, 1, 1);
    Korvi k;
    k.x = 518;
    k.y = rungY(5) - 31;
    k.size = 36;
    k.leftWing = 72;
    k.rightWing = 62;
    k.lookU = -0.6;
    k.lookV = 0.8;
    k.beak = Beak::Singing;
    drawKorvi(ctx, k);
    for (int side : {-1, 1})
        paint(ctx, view, circle(korviWingTip(k, side).u, korviWingTip(k, side).v / view.aspect, 5.5), k.body, 0, 2,
              1);
    // The step counted: an arrow from the note up to Korvi.
    paint(ctx, view, stroke({at(590, rungY(1) - 6), at(590, rungY(5) + 4)}, 1.6), 4);
    paint(ctx, view, polygon({at(583, rungY(5) + 8), at(597, rungY(5) + 8), at(590, rungY(5) - 4)}), 4);
    drawText(ctx, 598, (rungY(1) + rungY(5)) / 2 - 14, "5", 4, 2, 2);
}
