#pragma once
// What a front end draws beside the page's place (frontend/frame_geometry.h): the program's
// arrow pointer, and the page in the colours of a canvas.

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/frame_geometry.h"
#include "platform/page.h"
#include "platform/page_colours.h"

namespace frontend {

// The pointer: the classic arrow, white with a black border, its hot spot at the tip (0, 0).
constexpr int kArrowWidth = 12, kArrowHeight = 19;
// The arrow's pixels as 0xAARRGGBB (transparent around it), row by row.
std::array<uint32_t, kArrowWidth * kArrowHeight> arrowPixels();
// The scale at which the arrow is drawn over a picture rect.w wide (a page pixel's width, at least 1).
int arrowScale(const FrameRect& rect);
// Where the arrow stands, at its scale, over the picture at rect when the pointer is on page
// pixel (pageX, pageY): its tip at the pixel's corner; not cut to the picture.
FrameRect arrowPlace(const FrameRect& rect, int pageX, int pageY);

// The page's colours as bytes R, G, B, 255 per pixel (a canvas's order), into out (resized).
void expandPageRgba(const Page& page, std::vector<uint8_t>& out);

}  // namespace frontend
