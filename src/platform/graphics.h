#pragma once
// The graphics screen: pixels, lines, boxes, ellipses, fills, paths, text cells, blocks and
// the spare page. Every operation draws on page 0 and clips to the screen: no argument makes
// it write outside the pages or the image buffer.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/context.h"
#include "platform/page_colours.h"

enum class PutMode { Copy, InvertedCopy, Xor };

// The aspect at which a circle looks round on the 640x350 screen.
constexpr double kDefaultAspect = 4.0 / 3.0 * 350.0 / 640.0;

void initScreen(Context& ctx);
void clearScreen(Context& ctx);
void setPixel(Context& ctx, int x, int y, int colour);
void drawLine(Context& ctx, int x1, int y1, int x2, int y2, int colour);
void drawLineTo(Context& ctx, int x2, int y2, int colour);  // from the current point
void fillBox(Context& ctx, int x1, int y1, int x2, int y2, int colour);
void drawEllipse(Context& ctx, double cx, double cy, double radius, int colour);
// Arc from startAngle to endAngle counter-clockwise (radians, 0 right, pi/2 up); a negative
// angle also draws the radius to that end of the arc.
void drawEllipse(Context& ctx, double cx, double cy, double radius, int colour, double startAngle, double endAngle,
                 double aspect = kDefaultAspect);
void floodFill(Context& ctx, int x, int y, int fillColour, int borderColour);
void drawPath(Context& ctx, std::string_view path);
void fillShape(Context& ctx, int x, int y, int colour, std::string_view path);
// The path around a rectangle width x height pixels right and down from the current point,
// back to it: "R<width>D<height>L<width>U<height>".
std::string rectanglePath(int width, int height);
// The outline of that rectangle from (left, top), in colour.
void drawRectangle(Context& ctx, int left, int top, int width, int height, int colour);
// A box filled in fillColour from (left, top), width x height pixels past it (fillShape), with
// an outline in outlineColour one pixel inside its edge.
void drawOutlinedBox(Context& ctx, int left, int top, int width, int height, int fillColour = 0,
                     int outlineColour = 15);
// Text is UTF-8, shown one character a cell in code page 437 (a character that code page 437
// lacks shows as '?', see toCp437 in platform/font.h).
void printAt(Context& ctx, int row, int column, std::string_view utf8);
void printText(Context& ctx, std::string_view utf8);  // continues after the last print
void printLineEnd(Context& ctx);                      // next print at column 1 of the next row
void setTextColour(Context& ctx, int colour);
void saveBlock(Context& ctx, int x1, int y1, int x2, int y2, int start);
void putImage(Context& ctx, int x, int y, int start, PutMode mode);
void savePage(Context& ctx);
void restorePage(Context& ctx);
void showScore(Context& ctx, int row, int column, int asked);

// The colour of a pixel of page 0; 0 outside the screen.
int pixelAt(const Context& ctx, int x, int y);
