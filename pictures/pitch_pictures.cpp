// Pitch contour: Korvi sings a melody whose contour, dots joined by lines as in the answer
// boxes, rises and falls over its head; the blink is a hop of 20 pixels.
#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"
#include "platform/graphics.h"

namespace {

void drawContour(Context& ctx) {
    constexpr int kDots[][2] = {{478, 116}, {508, 92}, {538, 102}, {568, 72}, {598, 84}, {622, 58}};
    View view;
    for (size_t i = 1; i < std::size(kDots); ++i) {
        paint(ctx, view,
              stroke({{double(kDots[i - 1][0]), kDots[i - 1][1] / view.aspect},
                      {double(kDots[i][0]), kDots[i][1] / view.aspect}},
                     1.6),
              4);
    }
    for (const auto& d : kDots) paint(ctx, view, circle(d[0], d[1] / view.aspect, 7), 1, 0, 1, 1);
}

void drawGround(Context& ctx, bool shadow) {
    View view;
    view.ox = 548;
    view.oy = 238;
    view.scale = 60;
    paint(ctx, view, ellipse(0, 0.0, shadow ? 0.5 : 0.62, shadow ? 0.09 : 0.12), 2);
    // Tufts of grass.
    for (double u : {-1.05, -0.7, 0.75, 1.05})
        for (double d : {-0.1, 0.0, 0.1}) paint(ctx, view, stroke({{u, 0.05}, {u + d * 1.4, -0.2}}, 0.025), 2);
}

void drawPitch(Context& ctx, bool hop) {
    drawGround(ctx, hop);
    drawContour(ctx);
    Korvi k;
    k.x = 548;
    k.y = hop ? 181 : 201;
    k.size = 44;
    k.beak = Beak::Singing;
    k.lookU = -0.4;
    k.lookV = -0.8;
    k.leftWing = hop ? 135 : 60;
    k.rightWing = hop ? 135 : 25;
    k.tuckedFeet = hop;
    k.eyes = hop ? Eyes::HappyShut : Eyes::Open;
    drawKorvi(ctx, k);
    if (hop) {
        drawFloatingNote(ctx, 474, 186, 24, 13);
        drawFloatingNote(ctx, 604, 176, 22, 14);
    }
}

}  // namespace

void drawPitchMascot(Context& ctx) {
    drawPitch(ctx, false);
}
void drawPitchHop(Context& ctx) {
    drawPitch(ctx, true);
}
