// Listening: Korvi listens with its headphones, to the right of the staff; the blink shows it
// enjoying the tune with its eyes shut. Below it, the tuning fork of the reference A, 440 Hz.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"
#include "pictures/staff_signs.h"
#include "platform/graphics.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void drawHeadphones(Context& ctx, const Korvi& k) {
    const View view = korviView(k);
    std::vector<Point> band;
    for (int i = 0; i <= 24; ++i) {
        const double a = kPi * (0.06 + 0.88 * i / 24.0);
        band.push_back({-1.08 * std::cos(a), -0.18 - 1.12 * std::sin(a)});
    }
    paint(ctx, view, stroke(band, 0.07), 8, 0, 1, 1);
    for (int side : {-1, 1}) {
        paint(ctx, view, ellipse(side * 1.0, -0.14, 0.2, 0.34), 4, 0, 2, 1);
        paint(ctx, view, ellipse(side * 1.04, -0.2, 0.07, 0.16), 12);
    }
}

void drawListening(Context& ctx, bool blink) {
    Korvi k;
    k.x = 514;
    k.y = 170;
    k.size = 54;
    k.lookU = -0.7;
    k.lookV = -0.5;
    k.leftWing = blink ? 30 : 12;
    k.rightWing = blink ? 30 : 12;
    k.eyes = blink ? Eyes::HappyShut : Eyes::Open;
    k.beak = blink ? Beak::Singing : Beak::Closed;
    drawKorvi(ctx, k);
    drawHeadphones(ctx, k);
    // Notes fly from the staff to its ears.
    const int dy = blink ? -6 : 0;
    drawFloatingNote(ctx, 410, 96 + dy, 26, 2);
    drawFloatingNote(ctx, 430, 230 + dy, 22, 13, true);
    drawFloatingNote(ctx, 598, 92 - dy, 24, 4);
}

}  // namespace

void drawListeningMascot(Context& ctx) {
    drawListening(ctx, false);
}
void drawListeningBlink(Context& ctx) {
    drawListening(ctx, true);
}

void drawTuningFork(Context& ctx) {
    View view;
    auto at = [&](double x, double y) { return Point{x, y / view.aspect}; };
    // The wooden resonance box: its top, its front with the sound hole.
    paint(ctx, view, polygon({at(300, 318), at(416, 318), at(404, 328), at(288, 328)}), 6, 0, 2, 1);
    paint(ctx, view, box(288, 328 / view.aspect, 404, 346 / view.aspect), 6, 0, 2, 1);
    paint(ctx, view, polygon({at(404, 328), at(416, 318), at(416, 336), at(404, 346)}), 4, 0, 2, 1);
    paint(ctx, view, ellipse(346, 337 / view.aspect, 12, 4), 0);
    // The fork: a stem on the box and two prongs, with the sound that rings from them.
    paint(ctx, view,
          unite(stroke({at(353, 321), at(353, 300)}, 3),
                stroke(curveThrough({at(342, 265), at(342, 290), at(353, 301), at(364, 290), at(364, 265)}, 6), 3.2)),
          7, 0, 1, 1);
    paint(ctx, view, stroke({at(341, 267), at(341, 289)}, 0.8), 15);
    for (int side : {-1, 1})
        for (int i = 1; i <= 3; ++i) {
            std::vector<Point> arc;
            for (int j = 0; j <= 10; ++j) {
                const double a = (-0.5 + 1.0 * j / 10.0);
                arc.push_back(at(353 + side * (14 + 7 * i) * std::cos(a), 278 + (14 + 7 * i) * std::sin(a) * 0.75));
            }
            paint(ctx, view, stroke(arc, 1.0), 12);
        }
    // The note it sounds, A4 in the second space of a small staff, and its frequency.
    const int staffTop = 269, spacing = 7, left = 452, right = 600;
    for (int i = 0; i < 5; ++i) fillBox(ctx, left, staffTop + i * spacing, right, staffTop + i * spacing, 1);
    fillBox(ctx, right - 3, staffTop, right - 3, staffTop + 4 * spacing, 1);
    fillBox(ctx, right - 1, staffTop, right, staffTop + 4 * spacing, 1);
    drawTrebleClef(ctx, left + 4, staffTop + 3 * spacing, spacing, 0, 1.3);
    const double noteY = staffTop + 2.5 * spacing;
    paint(ctx, view,
          subtract(ellipse(530, noteY / view.aspect, 7.5, 4.6), ellipse(530, noteY / view.aspect, 3.4, 2.3, 50)), 0);
    drawText(ctx, 526 - textWidth("440 Hz", 2) / 2, 314, "440 Hz", 1, 2, 2);
}
