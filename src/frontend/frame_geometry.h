#pragma once
// Where the page stands in the window: the 640x350 picture at the 4:3 shape of the monitors it
// was made for (each pixel 1.37 times taller than wide), as large as fits, centred on black.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/device.h"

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

// The largest window of the picture's shape for a screen area: 2, 1.5 or 1 times 640x480, or
// less when even that does not fit; at least 320x240.
void initialWindowSize(int usableWidth, int usableHeight, int& width, int& height);

// The page scaled to its place: first enlarged by whole factors (each page pixel an exact block,
// so that rows stay even), then smoothed (linear) down to the place's size; a place no larger
// than the page in either direction takes the nearest page pixel. Along one direction, each
// output pixel mixes two page pixels: a, and b with the weight weightB (of 256).
struct ScaleTap {
    int a = 0, b = 0;
    int weightB = 0;
};

// The taps of the output pixels 0..outPixels-1 of one direction; factor is the enlargement, 0
// when the page is not enlarged at all (each output pixel is then the nearest page pixel).
std::vector<ScaleTap> scaleTaps(int pagePixels, int outPixels, int factor);

// The enlargement of each direction for a place of w x h (1..8), or both 0 when the place is no
// larger than the page either way and the page is not enlarged at all.
void enlargement(int w, int h, int& factorX, int& factorY);

// The output pixels [from, to) whose taps reach a page pixel in [first, last].
void outputSpan(const std::vector<ScaleTap>& taps, int first, int last, int& from, int& to);

// Writes the output pixels [x0, x1) x [y0, y1) of the place (relative to its corner) into out
// (ARGB, pitch in pixels, out pointing at the output pixel (x0, y0)).
void scalePage(const Page& page, const std::array<uint32_t, 16>& colours, const std::vector<ScaleTap>& tapsX,
               const std::vector<ScaleTap>& tapsY, int x0, int x1, int y0, int y1, uint32_t* out, int pitch);
