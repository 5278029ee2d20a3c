#pragma once
// Where the page stands in the window: the 640x350 picture at the 4:3 shape of the monitors it
// was made for (each pixel 1.37 times taller than wide), as large as fits, centred on black.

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
