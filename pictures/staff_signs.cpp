#include "pictures/staff_signs.h"

#include "pictures/canvas.h"
#include "pictures/digits.h"

namespace {

// The clef in staff spaces: v = 0 on the G line, downwards positive; u = 0 at the spine.
// The stroke starts inside the curl, winds round the G line, climbs to the loop above the
// staff, and falls down the spine to the foot.
struct ClefPoint {
    double u, v, r;  // place and half-width of the stroke
};
constexpr ClefPoint kClef[] = {
    {0.30, -0.10, 0.10},  {0.55, -0.55, 0.12},  {0.15, -0.95, 0.13},  {-0.45, -0.75, 0.17}, {-0.78, -0.10, 0.22},
    {-0.55, 0.62, 0.24},  {0.10, 0.95, 0.20},   {0.72, 0.62, 0.15},   {0.85, 0.00, 0.11},   {0.45, -0.62, 0.09},
    {-0.10, -1.45, 0.09}, {-0.38, -2.45, 0.10}, {-0.30, -3.35, 0.11}, {0.05, -4.05, 0.09},  {0.38, -4.20, 0.08},
    {0.48, -3.70, 0.09},  {0.20, -2.95, 0.10},  {-0.02, -2.00, 0.09}, {0.08, -0.40, 0.08},  {0.20, 0.95, 0.08},
    {0.26, 1.85, 0.09},   {0.15, 2.40, 0.10},   {-0.22, 2.62, 0.11},  {-0.55, 2.42, 0.12},
};
constexpr double kFootBlobR = 0.26;  // the round knob at the end of the foot
constexpr double kClefLeft = -1.05;  // leftmost u of the clef, its curl's outer edge

View clefView(double left, double gLineY, double spacing) {
    View view;
    view.scale = spacing / view.aspect;  // one unit across is as long as one space is tall
    view.oy = gLineY;
    view.ox = left - kClefLeft * view.scale;
    return view;
}

}  // namespace

void drawTrebleClef(Context& ctx, double left, double gLineY, double spacing, int colour, double tail) {
    drawTrebleClef(ctx, left, gLineY, spacing, colour, tail, 1.0);
}

void drawTrebleClef(Context& ctx, double left, double gLineY, double spacing, int colour, double tail, double scale) {
    const View view = clefView(left, gLineY, spacing * scale);
    tail /= scale;
    std::vector<Point> points;
    std::vector<double> radii;
    constexpr double kFootFrom = 1.0;  // the points below the bottom line make the foot
    for (const ClefPoint& p : kClef) {
        if (p.v > kFootFrom && tail < 1.2) continue;
        points.push_back({p.u, p.v});
        radii.push_back(p.r);
    }
    if (tail >= 1.2) {
        paint(ctx, view, stroke(curveThrough(points, 10), radiiThrough(radii, 10)), colour);
        const ClefPoint& end = kClef[std::size(kClef) - 1];
        paint(ctx, view, circle(end.u + 0.05, end.v - 0.05, kFootBlobR), colour);
        return;
    }
    // Short of room below the staff, the spine ends just under the curl in a knob on its left.
    const double knobR = std::min(kFootBlobR, 0.42 * tail), knobV = 1.0 + tail - knobR - 0.02;
    points.push_back({0.22, knobV - 0.1});
    radii.push_back(0.08);
    points.push_back({0.12, knobV + knobR * 0.6});
    radii.push_back(0.09);
    paint(ctx, view, stroke(curveThrough(points, 10), radiiThrough(radii, 10)), colour);
    paint(ctx, view, circle(0.0, knobV, knobR), colour);
}

void drawTimeSignature(Context& ctx, int x, int topLineY, int beats, int colour) {
    // Each figure fills two spaces: the beats above the middle line, the 4 below it.
    drawBigDigit(ctx, x, topLineY, beats, colour);
    drawBigDigit(ctx, x, topLineY + 20, 4, colour);
}
