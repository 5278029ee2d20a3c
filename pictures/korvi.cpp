/*
 * Builds the bird from overlapping shapes laid out in units of its body radius, which korviView
 * maps to pixels. drawKorvi paints from back to front, so the order of its steps decides what
 * hides what: crest, raised wings and feet come before the body, and lowered wings and the face
 * after it. korviWingTip repeats the wing geometry without painting, so that a caller can put an
 * object in the wing or paint over its end. Floating notes are separate and use a view of their
 * own.
 */
#include "pictures/korvi.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShoulderU = 0.84, kShoulderV = -0.02;
constexpr double kWingLength = 0.56;

// On the default aspect of about 0.73 a pixel is taller than wide, so two columns beside one row
// look nearly even; smaller birds get a single column.
int outlineAcross(const Korvi& k) {
    return k.size >= 34 ? 2 : 1;
}

// A wing hangs from its shoulder at the angle (0 down, 90 out, 180 up) on its side.
Shape wing(int side, double angle) {
    // Negating the angle on the left mirrors the wing. Its centre lies 0.56 * 0.75 = 0.42 units
    // from the shoulder, so a right wing at 90 is centred at u = 0.84 + 0.42 = 1.26.
    const double a = (side < 0 ? -angle : angle) * kPi / 180;
    const double du = std::sin(a) * kWingLength * 0.75, dv = std::cos(a) * kWingLength * 0.75;
    return ellipse(side * kShoulderU + du, kShoulderV + dv, 0.2, kWingLength * 0.82, -(side < 0 ? -angle : angle));
}

}  // namespace

View korviView(const Korvi& k) {
    View v;
    v.ox = k.x;
    v.oy = k.y;
    v.scale = k.size;
    v.aspect = k.aspect;
    return v;
}

// The result is in screen pixels, although the fields are named u and v. The angle and shoulder
// must follow wing(); the factor 1.45 stops just short of the ellipse's far end at 0.75 + 0.82 =
// 1.57. At size 40 a right wing at 90 gives a point about 66 pixels right of k.x.
Point korviWingTip(const Korvi& k, int side) {
    const double angle = side < 0 ? k.leftWing : k.rightWing;
    const double a = (side < 0 ? -angle : angle) * kPi / 180;
    const double u = side * kShoulderU + std::sin(a) * kWingLength * 1.45;
    const double v = kShoulderV + std::cos(a) * kWingLength * 1.45;
    const View view = korviView(k);
    return {view.x(u), view.y(v)};
}

void drawKorvi(Context& ctx, const Korvi& k) {
    const View view = korviView(k);
    const int across = outlineAcross(k);
    // The crest: an eighth note's stem and flag rising from the head.
    if (k.crest) {
        // A top of -2 gives f = 1 and a full flag, -1.5 gives half of it. crestTop has to stay
        // below -1: at -1 the flag collapses onto the stem, and beyond that it turns over to the
        // left.
        const double top = k.crestTop, f = (-top - 1.0) / 1.0;  // the flag shrinks with a shorter stem
        paint(ctx, view, stroke({{0.40, -0.8}, {0.42, top}}, 0.055), k.crestColour);
        paint(ctx, view,
              stroke(curveThrough({{0.42, top - 0.02},
                                   {0.42 + 0.3 * f, top + 0.24 * f},
                                   {0.42 + 0.44 * f, top + 0.56 * f},
                                   {0.42 + 0.32 * f, top + 0.86 * f}}),
                     radiiThrough({0.10, 0.085, 0.06, 0.035})),
              k.crestColour);
    }
    // This test and the one after the body are exact opposites, so each wing is painted once,
    // either behind the body or over it.
    for (int side : {-1, 1}) {
        const double angle = side < 0 ? k.leftWing : k.rightWing;
        if (k.wingsBehind || angle > 100) paint(ctx, view, wing(side, angle), k.body, k.outline, across, 1);
    }
    if (k.feet) {
        for (int side : {-1, 1}) {
            const double fu = side * 0.36, fv = k.tuckedFeet ? 0.98 : 1.08;
            Shape toes = unite(unite(ellipse(fu - 0.13, fv, 0.1, 0.07), ellipse(fu, fv + 0.02, 0.1, 0.07)),
                               ellipse(fu + 0.13, fv, 0.1, 0.07));
            // Tucked feet become single slanted ovals; the body, painted next, covers their upper
            // part.
            if (k.tuckedFeet) toes = ellipse(fu, fv, 0.16, 0.07, side * 20);
            paint(ctx, view, toes, k.feetColour, k.outline, 1, 1);
        }
    }
    // The body and its lighter breast.
    paint(ctx, view, ellipse(0, 0, 1.0, 1.08), k.body, k.outline, across, k.aspect > 0.9 ? across : 1);
    paint(ctx, view, ellipse(0, 0.42, 0.64, 0.56), k.belly);
    paint(ctx, view, ellipse(-0.42, -0.72, 0.16, 0.08, -30), k.belly);  // the sheen on its head
    for (int side : {-1, 1}) {
        const double angle = side < 0 ? k.leftWing : k.rightWing;
        if (!k.wingsBehind && angle <= 100) paint(ctx, view, wing(side, angle), k.body, k.outline, across, 1);
    }
    // Cheeks, eyes and beak.
    for (int side : {-1, 1}) paint(ctx, view, ellipse(side * 0.64, 0.02, 0.14, 0.08), k.cheek);
    for (int side : {-1, 1}) {
        const double eu = side * 0.35, ev = -0.36;
        const bool shut = k.eyes == Eyes::Shut || k.eyes == Eyes::HappyShut ||
                          (k.eyes == Eyes::WinkRight && side > 0);
        if (!shut) {
            paint(ctx, view, ellipse(eu, ev, 0.27, 0.33), 15, 0, 1, 1);
            // Looking fully sideways, the pupil reaches 0.1 + 0.13 = 0.23 from the eye's centre,
            // still inside the white's 0.27.
            const double pu = eu + 0.1 * k.lookU, pv = ev + 0.12 * k.lookV + 0.02;
            paint(ctx, view, ellipse(pu, pv, 0.13, 0.17), 0);
            paint(ctx, view, circle(pu + 0.04, pv - 0.07, 0.045), 15);
        } else if (k.eyes == Eyes::HappyShut || k.eyes == Eyes::WinkRight) {
            paint(ctx, view,
                  stroke(curveThrough({{eu - 0.2, ev + 0.06}, {eu, ev - 0.12}, {eu + 0.2, ev + 0.06}}), 0.05), 0);
        } else {
            paint(ctx, view,
                  stroke(curveThrough({{eu - 0.22, ev - 0.02}, {eu, ev + 0.12}, {eu + 0.22, ev - 0.02}}), 0.05), 0);
            for (int lash : {-1, 0, 1})
                paint(ctx, view, stroke({{eu + lash * 0.13, ev + 0.09}, {eu + lash * 0.19, ev + 0.2}}, 0.025), 0);
        }
    }
    // The open mouth goes first; the two beak halves then cover its top and bottom, leaving a gap
    // between them.
    if (k.beak == Beak::Singing) {
        paint(ctx, view, ellipse(0, 0.05, 0.16, 0.13), 4, 0, 1, 1);
        paint(ctx, view, polygon({{-0.21, -0.1}, {0, -0.2}, {0.21, -0.1}, {0, 0.0}}), k.beakColour, 0, 1, 1);
        paint(ctx, view, polygon({{-0.15, 0.1}, {0.15, 0.1}, {0, 0.3}}), k.beakColour, 0, 1, 1);
    } else {
        paint(ctx, view, polygon({{-0.2, -0.08}, {0, -0.18}, {0.2, -0.08}, {0, 0.2}}), k.beakColour, 0, 1, 1);
        paint(ctx, view, stroke({{-0.17, -0.07}, {0.17, -0.07}}, 0.015), 6);
    }
}

// x and y place the centre of the first head, not of the whole note, which rises from there. The
// parts are united before painting so that the outline runs round the note and not across its
// joints. tilt turns the heads alone.
void drawFloatingNote(Context& ctx, double x, double y, double height, int colour, bool pair, double tilt,
                      int outline) {
    View view;
    view.ox = x;
    view.oy = y;
    view.scale = height / (view.aspect * 3.0);  // the note is 3 units tall
    const double t = tilt;
    auto head = [&](double u) { return ellipse(u, 0, 0.42, 0.3, -20 + t); };
    Shape note = unite(head(0), stroke({{0.36, -0.1}, {0.36, -2.7}}, 0.07));
    if (pair) {
        note = unite(note, unite(head(1.3), stroke({{1.66, -0.1}, {1.66, -2.7}}, 0.07)));
        note = unite(note, polygon({{0.30, -2.75}, {1.72, -2.75}, {1.72, -2.3}, {0.30, -2.3}}));
    } else {
        note = unite(note, stroke(curveThrough({{0.36, -2.75}, {0.8, -2.2}, {0.95, -1.6}, {0.75, -1.2}}), 0.09));
    }
    paint(ctx, view, note, colour, outline, 1, 1);
}
