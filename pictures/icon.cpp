/*
 * Draws the icon on an in-memory screen with the ordinary drawing kit and reads the pixels back,
 * so size must fit within the screen's 350 rows.
 */
#include "pictures/icon.h"

#include "headless/headless_device.h"
#include "pictures/canvas.h"
#include "pictures/korvi.h"
#include "platform/graphics.h"

namespace {

constexpr int kClear = 5;  // a colour the icon does not use: what stays of it is transparent

}  // namespace

std::vector<int> drawIcon(int size) {
    HeadlessDevice device;
    Context ctx(device);
    fillBox(ctx, 0, 0, kScreenWidth - 1, kScreenHeight - 1, kClear);
    View square;
    square.aspect = 1;
    const double c = size / 2.0;
    const int ring = size >= 64 ? 2 : 1;
    // The radius leaves room for the ring: at size 32 it is 14.5, and the disc with its outline
    // stays inside the square.
    paint(ctx, square, circle(c, c, size / 2.0 - ring - 0.5), 11, 1, ring, ring);
    Korvi k;
    k.aspect = 1;
    k.size = size * 0.27;
    k.x = c;
    k.y = c + size * 0.12;
    k.crestTop = -1.75;
    k.leftWing = 40;
    k.rightWing = 40;
    k.beak = Beak::Singing;
    drawKorvi(ctx, k);
    std::vector<int> out;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int p = pixelAt(ctx, x, y);
            out.push_back(p == kClear ? -1 : p);
        }
    return out;
}
