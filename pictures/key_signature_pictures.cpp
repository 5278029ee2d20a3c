// Key signatures: Korvi carries a big golden key (a "clé", like the clef) under the signature.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"
#include "pictures/staff_signs.h"
#include "platform/graphics.h"

void drawKeyMascot(Context& ctx) {
    Korvi k;
    k.x = 540;
    k.y = 268;
    k.size = 50;
    k.lookU = -0.8;
    k.lookV = -0.7;
    k.leftWing = 62;
    k.rightWing = 14;
    drawKorvi(ctx, k);
    // The key, held up in the left wing: its bow a ring with a clef in it, its shaft and bit.
    View view;
    auto at = [&](double x, double y) { return Point{x, y / view.aspect}; };
    const Point hand = korviWingTip(k, -1);
    const double bowX = hand.u - 4, bowY = hand.v - 86, tipX = hand.u + 6, tipY = hand.v + 52;
    paint(ctx, view, stroke({at(bowX + 2, bowY + 20), at(tipX, tipY)}, 5), 14, 6, 1, 1);
    paint(
        ctx, view,
        polygon({at(tipX - 3, tipY - 24), at(tipX + 16, tipY - 22), at(tipX + 16, tipY - 14), at(tipX + 8, tipY - 14),
                 at(tipX + 8, tipY - 8), at(tipX + 16, tipY - 8), at(tipX + 16, tipY), at(tipX - 1, tipY)}),
        14, 6, 1, 1);
    paint(ctx, view, subtract(circle(bowX, bowY / view.aspect, 30), circle(bowX, bowY / view.aspect, 20)), 14, 6, 2,
          1);
    paint(ctx, view, stroke({at(bowX - 18, bowY - 12), at(bowX - 12, bowY - 22)}, 1.2), 15);
    drawTrebleClef(ctx, bowX - 9, bowY + 4, 6, 6, 1.2);
    paint(ctx, view, circle(hand.u, hand.v / view.aspect, 7.5), k.body, 0, 2, 1);
}
