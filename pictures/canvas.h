#pragma once
// The drawing kit of the pictures: filled shapes with outlines, strokes, text and small
// pixel-art sprites, all painted on page 0 with the program's own drawing operations.
//
// Shapes are described in square units: a View maps them to screen pixels, which are taller
// than wide on the 640x350 screen, so a circle of the units comes out round on the screen.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/context.h"

struct Point {
    double u = 0, v = 0;
};

// Screen x = ox + scale * u, screen y = oy + scale * aspect * v.
// A mirrored view turns u to the left.
struct View {
    double ox = 0, oy = 0, scale = 1;
    bool mirrored = false;
    double aspect = 4.0 / 3.0 * 350.0 / 640.0;
    double x(double u) const { return ox + scale * (mirrored ? -u : u); }
    double y(double v) const { return oy + scale * aspect * v; }
    Point at(double px, double py) const {
        const double u = (px - ox) / scale;
        return {mirrored ? -u : u, (py - oy) / (scale * aspect)};
    }
    // A view of the same units moved by (du, dv) and scaled by k about its origin.
    View moved(double du, double dv, double k = 1) const { return {x(du), y(dv), scale * k, mirrored, aspect}; }
    View flipped() const { return {ox, oy, scale, !mirrored, aspect}; }
};

// A shape: whether a point (in units) is inside, and a box (in units) that holds it.
struct Shape {
    std::function<bool(double, double)> inside;
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};

Shape ellipse(double cu, double cv, double ru, double rv, double angleDegrees = 0);
Shape circle(double cu, double cv, double r);
Shape polygon(std::vector<Point> points);
Shape box(double u1, double v1, double u2, double v2);
// A stroke along the points of width 2*radius, round at its ends and joints; a second list
// of radii, one per point, tapers it.
Shape stroke(std::vector<Point> points, double radius);
Shape stroke(std::vector<Point> points, std::vector<double> radii);
// A smooth curve through the points (Catmull-Rom), as points for stroke().
std::vector<Point> curveThrough(const std::vector<Point>& points, int stepsPerSpan = 12);
std::vector<double> radiiThrough(const std::vector<double>& radii, int stepsPerSpan = 12);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);

// Paints the shape in colour; with outlineColour >= 0 also the pixels next to it (within
// outline pixels across and outlineRows down) in that colour.
void paint(Context& ctx, const View& view, const Shape& shape, int colour, int outlineColour = -1, int outline = 1,
           int outlineRows = 1);
// Paints only the outline ring of the shape.
void outlineOnly(Context& ctx, const View& view, const Shape& shape, int colour, int outline = 1,
                 int outlineRows = 1);

// Text in the program's 8x14 font at any pixel, each font pixel sx wide and sy tall; bold
// draws it twice, one pixel apart. utf8 is turned into code page 437.
void drawText(Context& ctx, int x, int y, std::string_view utf8, int colour, int sx = 1, int sy = 1,
              bool bold = false);
int textWidth(std::string_view utf8, int sx = 1, bool bold = false);

// A pixel-art sprite in one colour: rows of characters, a hexadecimal digit being an opaque
// pixel and any other character (". ") transparent; each sprite pixel sx wide and sy tall.
void drawSpriteIn(Context& ctx, int x, int y, std::string_view rows, int colour, int sx = 1, int sy = 1);
