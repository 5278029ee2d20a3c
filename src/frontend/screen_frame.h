#pragma once
// Where the page stands on a front end's screen: the 640x350 picture at the 4:3 shape of the
// monitors it was made for (each pixel 1.37 times taller than wide), as large as fits, centred
// on black; how a point of that area maps to a page pixel and back; the enlargement by whole
// factors before smoothing; the program's arrow pointer; the page's colours.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/page.h"
#include "platform/page_colours.h"

namespace frontend {

struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
};

constexpr double kPictureAspect = 4.0 / 3.0;  // width : height of the shown picture

// The picture's place in an area of width x height (window points or output pixels).
FrameRect fitPicture(int width, int height);

// The page pixel under a point of the area (the picture at rect), held inside the page.
void pagePointAt(const FrameRect& rect, int x, int y, int& pageX, int& pageY);

// The point of the area at the centre of a page pixel.
void areaPointOf(const FrameRect& rect, int pageX, int pageY, int& x, int& y);

// The whole factors (1..8 each way) by which the page is enlarged, each pixel an exact block so
// that its rows stay even, before it is smoothed down to a place of w x h; both 1 when the
// place is no larger than the page.
struct Enlargement {
    int fx = 1, fy = 1;
};
Enlargement enlargementFor(int w, int h);

// The pointer: the classic arrow, white with a black border, its hot spot at the tip (0, 0).
constexpr int kArrowWidth = 12, kArrowHeight = 19;
// The arrow's pixels as 0xAARRGGBB (transparent around it), row by row.
std::array<uint32_t, kArrowWidth * kArrowHeight> arrowPixels();
// The scale at which the arrow is drawn over a picture rect.w wide (a page pixel's width, at least 1).
int arrowScale(const FrameRect& rect);

// The page's colours as bytes R, G, B, 255 per pixel (a canvas's order), into out (resized).
void expandPageRgba(const Page& page, std::vector<uint8_t>& out);

}  // namespace frontend
