#include "pictures/staff_signs.h"

#include <cmath>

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
    {0.30, -0.10, 0.10}, {0.55, -0.55, 0.12}, {0.15, -0.95, 0.13}, {-0.45, -0.75, 0.17},
    {-0.78, -0.10, 0.22}, {-0.55, 0.62, 0.24}, {0.10, 0.95, 0.20}, {0.72, 0.62, 0.15},
    {0.85, 0.00, 0.11}, {0.45, -0.62, 0.09}, {-0.10, -1.45, 0.09}, {-0.38, -2.45, 0.10},
    {-0.30, -3.35, 0.11}, {0.05, -4.05, 0.09}, {0.38, -4.20, 0.08}, {0.48, -3.70, 0.09},
    {0.20, -2.95, 0.10}, {-0.02, -2.00, 0.09}, {0.08, -0.40, 0.08}, {0.20, 0.95, 0.08},
    {0.26, 1.85, 0.09}, {0.15, 2.40, 0.10}, {-0.22, 2.62, 0.11}, {-0.55, 2.42, 0.12},
};
constexpr double kFootBlobR = 0.26;  // the round knob at the end of the foot
constexpr double kClefLeft = -1.05;  // leftmost u of the clef, its curl's outer edge
constexpr double kClefRight = 1.00;

View clefView(double left, double gLineY, double spacing) {
    View view;
    view.scale = spacing / view.aspect;  // one unit across is as long as one space is tall
    view.oy = gLineY;
    view.ox = left - kClefLeft * view.scale;
    return view;
}

}  // namespace

int trebleClefWidth(double spacing) {
    const View view = clefView(0, 0, spacing);
    return static_cast<int>(std::ceil((kClefRight - kClefLeft) * view.scale));
}

void drawTrebleClef(Context& ctx, double left, double gLineY, double spacing, int colour, double tail) {
    drawTrebleClef(ctx, left, gLineY, spacing, colour, tail, 1.0);
}

void drawTrebleClef(Context& ctx, double left, double gLineY, double spacing, int colour, double tail, double scale) {
    const View view = clefView(left, gLineY, spacing * scale);
    tail /= scale;
    // The foot is pulled up when it may not reach as far as usual.
    const double footLift = std::max(0.0, 2.62 - (1.0 + tail));
    std::vector<Point> points;
    std::vector<double> radii;
    for (const ClefPoint& p : kClef) {
        const double lift = p.v > 1.0 ? footLift * (p.v - 1.0) / 1.62 : 0.0;
        points.push_back({p.u, p.v - lift});
        radii.push_back(p.r);
    }
    paint(ctx, view, stroke(curveThrough(points, 10), radiiThrough(radii, 10)), colour);
    const ClefPoint& end = kClef[std::size(kClef) - 1];
    paint(ctx, view, circle(end.u + 0.05, end.v - footLift - 0.05, kFootBlobR), colour);
}


void drawTimeSignature(Context& ctx, int x, int topLineY, int beats, int colour) {
    // Each figure fills two spaces: the beats above the middle line, the 4 below it.
    drawBigDigit(ctx, x, topLineY, beats, colour);
    drawBigDigit(ctx, x, topLineY + 20, 4, colour);
}
