// The teacher's tests: Korvi the examiner on the announcements, and on the final screen a
// podium of three steps with Korvi standing on the step of the grade, or beside it.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/digits.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"
#include "platform/graphics.h"

void drawAnnouncementMascot(Context& ctx) {
    Korvi k;
    k.x = 534;
    k.y = 118;
    k.size = 58;
    k.outline = 7;
    k.crestColour = 15;
    k.leftWing = 40;
    k.rightWing = 55;
    k.lookU = 0.6;
    k.lookV = 0.6;
    drawKorvi(ctx, k);
    // A clipboard with a test sheet, ticked in red, and a pencil.
    View view;
    auto at = [&](double x, double y) { return Point{x, y / view.aspect}; };
    paint(ctx, view, polygon({at(556, 150), at(620, 142), at(628, 206), at(564, 214)}), 6, 7, 1, 1);
    paint(ctx, view, polygon({at(562, 156), at(614, 150), at(620, 200), at(568, 206)}), 15);
    paint(ctx, view, box(582, 143 / view.aspect, 600, 150 / view.aspect), 7, 0, 1, 1);
    for (int i = 0; i < 4; ++i) {
        const double y = 164 + 10 * i;
        paint(ctx, view, stroke({at(580, y - 1), at(610, y - 4)}, 0.6), 8);
        paint(ctx, view, stroke({at(568, y - 1), at(571, y + 2), at(576, y - 5)}, 0.9), i == 2 ? 1 : 4);
    }
    paint(ctx, view, circle(korviWingTip(k, 1).u, korviWingTip(k, 1).v / view.aspect, 7), k.body, 7, 2, 1);
    const Point pen = korviWingTip(k, -1);
    paint(ctx, view, stroke({at(pen.u - 8, pen.v + 18), at(pen.u + 8, pen.v - 26)}, 3), 14, 7, 1, 1);
    paint(ctx, view, polygon({at(pen.u - 11, pen.v + 16), at(pen.u - 5, pen.v + 20), at(pen.u - 12, pen.v + 28)}), 15,
          7, 1, 1);
    paint(ctx, view, circle(pen.u, pen.v / view.aspect, 7), k.body, 7, 2, 1);
    drawFloatingNote(ctx, 458, 60, 28, 14, false, 0, 7);
    drawFloatingNote(ctx, 468, 200, 22, 10, true, 0, 7);
}

namespace {

struct Step {
    int left, right, top;
    int colour, light;
    int place;
};
// The steps' tops are where the figure's feet land: it is 91 pixels tall and placed at y 131
// on the first step and at y 178 on the others.
constexpr Step kSteps[] = {
    {284, 392, 269, 7, 15, 2},
    {393, 503, 222, 14, 15, 1},
    {504, 626, 269, 6, 12, 3},
};

}  // namespace

void drawPodium(Context& ctx) {
    for (const Step& s : kSteps) {
        fillBox(ctx, s.left, s.top, s.right, 299, 0);
        fillBox(ctx, s.left + 2, s.top + 1, s.right - 2, 299, s.colour);
        fillBox(ctx, s.left + 2, s.top + 1, s.right - 2, s.top + 4, s.light);
        fillBox(ctx, s.left + 2, s.top + 5, s.right - 2, s.top + 5, 0);
        const int x = (s.left + s.right) / 2 - kBigDigitWidth / 2, y = s.top + 8;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) drawBigDigit(ctx, x + dx, y + dy, s.place, 0);
        drawBigDigit(ctx, x, y, s.place, 15);
    }
}

void drawPodiumFigure(Context& ctx) {
    // Drawn once to find where its toes end, then again with them on the picture's last row,
    // so that it stands on the step (or the ground) wherever the grade puts it.
    constexpr int kLeft = 408, kRight = 487, kTop = 131, kBottom = 221;
    Korvi k;
    k.x = 448;
    k.y = 190;
    k.size = 29;
    k.leftWing = 156;
    k.rightWing = 156;
    k.eyes = Eyes::HappyShut;
    k.beak = Beak::Singing;
    drawKorvi(ctx, k);
    int lowest = kTop;
    for (int y = kTop; y < kScreenHeight; ++y)
        for (int x = kLeft; x <= kRight; ++x)
            if (pixelAt(ctx, x, y) != 11) lowest = y;
    fillBox(ctx, kLeft - 20, kTop - 20, kRight + 20, kScreenHeight - 1, 11);
    k.y += kBottom - lowest;
    drawKorvi(ctx, k);
    // A star over its head.
    std::vector<Point> star;
    View view;
    for (int i = 0; i < 10; ++i) {
        const double a = -1.5708 + i * 3.14159265 / 5, r = i % 2 ? 5.0 : 11.0;
        star.push_back({424 + r * std::cos(a), (146 + r * std::sin(a) * 0.9) / view.aspect});
    }
    paint(ctx, view, polygon(star), 14, 6, 1, 1);
}
