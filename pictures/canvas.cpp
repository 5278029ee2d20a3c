/*
 * Turns geometric shapes into filled pixel runs on the page, and draws enlarged text and
 * one-colour sprites. A shape is a test for a point in drawing units with a box around it, so
 * shapes combine by combining their tests and boxes. Painting maps that box to the screen through
 * the view, samples the test once per pixel into a mask, then colours the mask and its outline row
 * by row. The box must enclose the whole shape, because pixels outside it and its small margin are
 * not sampled. Text and sprites skip the view and take screen pixels directly.
 */
#include "pictures/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/page.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Projects the point on the segment and clamps to its ends; t receives the position of the nearest
// point, 0 at a and 1 at b. A segment of no length gives t = 0 and the distance to a.
double segmentDistance(double pu, double pv, Point a, Point b, double* t) {
    const double du = b.u - a.u, dv = b.v - a.v;
    const double len2 = du * du + dv * dv;
    double s = len2 > 0 ? ((pu - a.u) * du + (pv - a.v) * dv) / len2 : 0;
    s = std::clamp(s, 0.0, 1.0);
    *t = s;
    const double eu = a.u + s * du - pu, ev = a.v + s * dv - pv;
    return std::sqrt(eu * eu + ev * ev);
}

// The shape's pixels in its screen box, grown by a margin for the outline.
struct Mask {
    int x1 = 0, y1 = 0, w = 0, h = 0;
    std::vector<char> in;
    // Takes screen coordinates. Outside the box the answer is false, so neighbours can be probed
    // past the edges without a bounds check.
    bool at(int x, int y) const {
        x -= x1;
        y -= y1;
        return x >= 0 && y >= 0 && x < w && y < h && in[static_cast<size_t>(y) * w + x];
    }
};

Mask rasterize(const View& view, const Shape& shape, int margin, int marginRows) {
    Mask m;
    // A view may flip an axis, so the mapped corners are put in order with min and max below.
    const double xa = view.x(shape.u1), xb = view.x(shape.u2), ya = view.y(shape.v1), yb = view.y(shape.v2);
    m.x1 = std::max(0, static_cast<int>(std::floor(std::min(xa, xb))) - margin - 1);
    m.y1 = std::max(0, static_cast<int>(std::floor(std::min(ya, yb))) - marginRows - 1);
    const int x2 = std::min(kScreenWidth - 1, static_cast<int>(std::ceil(std::max(xa, xb))) + margin + 1);
    const int y2 = std::min(kScreenHeight - 1, static_cast<int>(std::ceil(std::max(ya, yb))) + marginRows + 1);
    // The box is clipped to the screen; a shape wholly outside it gets a zero width or height and
    // an empty mask.
    m.w = std::max(0, x2 - m.x1 + 1);
    m.h = std::max(0, y2 - m.y1 + 1);
    m.in.assign(static_cast<size_t>(m.w) * m.h, 0);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            // Samples the pixel's centre, hence the half: pixel 10 is tested at 10.5.
            const Point p = view.at(m.x1 + x + 0.5, m.y1 + y + 0.5);
            m.in[static_cast<size_t>(y) * m.w + x] = shape.inside(p.u, p.v) ? 1 : 0;
        }
    return m;
}

// The neighbourhood is a rectangle, with separate reaches across and down, so outlines can be
// thicker one way than the other.
bool nearMask(const Mask& m, int x, int y, int across, int down) {
    for (int dy = -down; dy <= down; ++dy)
        for (int dx = -across; dx <= across; ++dx)
            if (m.at(x + dx, y + dy)) return true;
    return false;
}

// Paints runs of one row with fillBox.
void paintRows(Context& ctx, const Mask& m, const std::function<int(int, int)>& colourAt) {
    for (int y = m.y1; y < m.y1 + m.h; ++y) {
        int runStart = -1, runColour = -1;
        // Goes one pixel past the right edge, where the colour counts as -1, to close the last
        // run. Colours 4 4 0 from x = 10 give a box 10 to 11 in colour 4, then 12 to 12 in colour
        // 0. Negative runs leave the page as it was.
        for (int x = m.x1; x <= m.x1 + m.w; ++x) {
            const int c = x < m.x1 + m.w ? colourAt(x, y) : -1;
            if (c != runColour) {
                if (runColour >= 0) fillBox(ctx, runStart, y, x - 1, y, runColour);
                runStart = x;
                runColour = c;
            }
        }
    }
}

}  // namespace

// Turns the offset from the centre back by the angle, into the ellipse's own axes. The box uses
// the larger radius both ways, so it holds the ellipse at any angle.
Shape ellipse(double cu, double cv, double ru, double rv, double angleDegrees) {
    const double a = angleDegrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    const double r = std::max(ru, rv);
    return {[=](double u, double v) {
                const double du = u - cu, dv = v - cv;
                const double eu = du * c + dv * s, ev = -du * s + dv * c;
                return (eu * eu) / (ru * ru) + (ev * ev) / (rv * rv) <= 1.0;
            },
            cu - r, cv - r, cu + r, cv + r};
}

Shape circle(double cu, double cv, double r) {
    return ellipse(cu, cv, r, r);
}

Shape polygon(std::vector<Point> pts) {
    double u1 = 1e9, v1 = 1e9, u2 = -1e9, v2 = -1e9;
    for (const Point& p : pts) {
        u1 = std::min(u1, p.u);
        v1 = std::min(v1, p.v);
        u2 = std::max(u2, p.u);
        v2 = std::max(v2, p.v);
    }
    return {[pts](double u, double v) {
                bool in = false;
                for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    const Point a = pts[i], b = pts[j];
                    // Even-odd rule: each edge crossed towards greater u flips the answer. The
                    // strict comparison on both ends skips level edges, so the division is never
                    // by zero, and counts a shared corner consistently.
                    if ((a.v > v) != (b.v > v) && u < (b.u - a.u) * (v - a.v) / (b.v - a.v) + a.u) in = !in;
                }
                return in;
            },
            u1, v1, u2, v2};
}

Shape box(double u1, double v1, double u2, double v2) {
    return {[=](double u, double v) { return u >= u1 && u <= u2 && v >= v1 && v <= v2; }, u1, v1, u2, v2};
}

Shape stroke(std::vector<Point> pts, double radius) {
    return stroke(pts, std::vector<double>(pts.size(), radius));
}

// Radii belong to the points in order; if there are fewer, the last one serves the remaining
// points. At least one is needed.
Shape stroke(std::vector<Point> pts, std::vector<double> radii) {
    double u1 = 1e9, v1 = 1e9, u2 = -1e9, v2 = -1e9;
    for (size_t i = 0; i < pts.size(); ++i) {
        const double r = radii[std::min(i, radii.size() - 1)];
        u1 = std::min(u1, pts[i].u - r);
        v1 = std::min(v1, pts[i].v - r);
        u2 = std::max(u2, pts[i].u + r);
        v2 = std::max(v2, pts[i].v + r);
    }
    return {[pts, radii](double u, double v) {
                if (pts.size() == 1) return std::hypot(u - pts[0].u, v - pts[0].v) <= radii[0];
                for (size_t i = 0; i + 1 < pts.size(); ++i) {
                    double t;
                    const double d = segmentDistance(u, v, pts[i], pts[i + 1], &t);
                    const double ra = radii[std::min(i, radii.size() - 1)];
                    const double rb = radii[std::min(i + 1, radii.size() - 1)];
                    // The radius tapers linearly along the segment: from 2 to 6, a quarter of the
                    // way along it is 3.
                    if (d <= ra + (rb - ra) * t) return true;
                }
                return false;
            },
            u1, v1, u2, v2};
}

// Catmull-Rom spline through the given points, the end points doubling as their own missing
// neighbours. Each span gives steps points from its start, and the last point is added once: 4
// points at 8 steps make 25.
std::vector<Point> curveThrough(const std::vector<Point>& p, int steps) {
    if (p.size() < 3) return p;
    std::vector<Point> out;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const Point p0 = p[i == 0 ? 0 : i - 1], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(i + 2, p.size() - 1)];
        for (int s = 0; s < steps; ++s) {
            const double t = static_cast<double>(s) / steps, t2 = t * t, t3 = t2 * t;
            auto cr = [&](double a, double b, double c, double d) {
                return 0.5 *
                       (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({cr(p0.u, p1.u, p2.u, p3.u), cr(p0.v, p1.v, p2.v, p3.v)});
        }
    }
    out.push_back(p.back());
    return out;
}

// Linear counterpart of curveThrough: radii 2 and 6 at 4 steps give 2, 3, 4, 5, 6. From three
// entries up, equal counts and steps keep both lists the same length for stroke.
std::vector<double> radiiThrough(const std::vector<double>& r, int steps) {
    if (r.size() < 2) return r;
    std::vector<double> out;
    for (size_t i = 0; i + 1 < r.size(); ++i)
        for (int s = 0; s < steps; ++s) out.push_back(r[i] + (r[i + 1] - r[i]) * s / steps);
    out.push_back(r.back());
    return out;
}

Shape unite(Shape a, Shape b) {
    return {[a, b](double u, double v) { return a.inside(u, v) || b.inside(u, v); }, std::min(a.u1, b.u1),
            std::min(a.v1, b.v1), std::max(a.u2, b.u2), std::max(a.v2, b.v2)};
}

// Cutting only removes points, so the box of a still encloses the result.
Shape subtract(Shape a, Shape b) {
    return {[a, b](double u, double v) { return a.inside(u, v) && !b.inside(u, v); }, a.u1, a.v1, a.u2, a.v2};
}

// If the boxes do not meet, this one comes out reversed; rasterize reorders it and finds nothing
// inside.
Shape intersect(Shape a, Shape b) {
    return {[a, b](double u, double v) { return a.inside(u, v) && b.inside(u, v); }, std::max(a.u1, b.u1),
            std::max(a.v1, b.v1), std::min(a.u2, b.u2), std::min(a.v2, b.v2)};
}

// The outline lies wholly outside the shape, since the fill is tested first. A negative
// outlineColour means none, and then no margin is added.
void paint(Context& ctx, const View& view, const Shape& shape, int colour, int outlineColour, int outline,
           int outlineRows) {
    const int margin = outlineColour >= 0 ? outline : 0, marginRows = outlineColour >= 0 ? outlineRows : 0;
    const Mask m = rasterize(view, shape, margin, marginRows);
    paintRows(ctx, m, [&](int x, int y) {
        if (m.at(x, y)) return colour;
        if (outlineColour >= 0 && nearMask(m, x, y, margin, marginRows)) return outlineColour;
        return -1;
    });
}

void outlineOnly(Context& ctx, const View& view, const Shape& shape, int colour, int outline, int outlineRows) {
    const Mask m = rasterize(view, shape, outline, outlineRows);
    paintRows(ctx, m,
              [&](int x, int y) { return (!m.at(x, y) && nearMask(m, x, y, outline, outlineRows)) ? colour : -1; });
}

void drawText(Context& ctx, int x, int y, std::string_view utf8, int colour, int sx, int sy, bool bold) {
    const std::string text = toShownCp437(utf8);
    for (int pass = 0; pass < (bold ? 2 : 1); ++pass)
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char* rows = glyphRows(static_cast<uint8_t>(text[i]));
            // Bold draws everything twice, the second time one pixel to the right, and widens each
            // cell by that pixel. textWidth repeats this advance, so change both together.
            const int x0 = x + static_cast<int>(i) * (kCellWidth * sx + (bold ? 1 : 0)) + pass;
            for (int r = 0; r < kCellHeight; ++r)
                for (int c = 0; c < kCellWidth; ++c)
                    if (rows[r] & (0x80 >> c))
                        fillBox(ctx, x0 + c * sx, y + r * sy, x0 + c * sx + sx - 1, y + r * sy + sy - 1, colour);
        }
}

int textWidth(std::string_view utf8, int sx, bool bold) {
    // Counts converted characters, not UTF-8 bytes.
    const int n = static_cast<int>(toShownCp437(utf8).size());
    return n * (kCellWidth * sx + (bold ? 1 : 0));
}

namespace {

int hexColour(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Hexadecimal digits mark the sprite's pixels, but their values are ignored: all are painted in
// the given colour. Other characters leave a gap one column wide.
void drawSpriteIn(Context& ctx, int x, int y, std::string_view rows, int colour, int sx, int sy) {
    int row = 0, col = 0;
    for (char ch : rows) {
        if (ch == '\n') {
            // Empty lines do not count as rows, so a picture may begin with a line break and still
            // start at y.
            if (col > 0) ++row;
            col = 0;
            continue;
        }
        if (hexColour(ch) >= 0)
            fillBox(ctx, x + col * sx, y + row * sy, x + col * sx + sx - 1, y + row * sy + sy - 1, colour);
        ++col;
    }
}
