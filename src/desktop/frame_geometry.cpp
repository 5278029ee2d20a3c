/*
 * Fits the page into a window area at a 4:3 shape and converts points between the two. fitPicture
 * makes the rectangle that both point conversions take, so the points must be in the units of the
 * area it was made from. No state is kept between calls.
 */
#include "desktop/frame_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/page.h"

FrameRect fitPicture(int width, int height) {
    FrameRect r;
    if (width <= 0 || height <= 0) return r;
    // In 1920 x 1080, 1080 * 4/3 is 1440, so the height limits: the picture is 1440 wide with 240
    // of black on each side.
    if (width >= height * kPictureAspect) {
        r.h = height;
        r.w = std::max(1, static_cast<int>(std::lround(height * kPictureAspect)));
    } else {
        r.w = width;
        r.h = std::max(1, static_cast<int>(std::lround(width / kPictureAspect)));
    }
    r.w = std::min(r.w, width);
    r.h = std::min(r.h, height);
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

void pagePointAt(const FrameRect& rect, int x, int y, int& pageX, int& pageY) {
    if (rect.w <= 0 || rect.h <= 0) {
        pageX = pageY = 0;
        return;
    }
    // A point stands for the square around its centre.
    const double px = std::floor((x + 0.5 - rect.x) * kScreenWidth / rect.w);
    const double py = std::floor((y + 0.5 - rect.y) * kScreenHeight / rect.h);
    pageX = static_cast<int>(std::clamp(px, 0.0, kScreenWidth - 1.0));
    pageY = static_cast<int>(std::clamp(py, 0.0, kScreenHeight - 1.0));
}

void areaPointOf(const FrameRect& rect, int pageX, int pageY, int& x, int& y) {
    pageX = std::clamp(pageX, 0, kScreenWidth - 1);
    pageY = std::clamp(pageY, 0, kScreenHeight - 1);
    // Page x 639 in a picture 1440 wide at x 240 gives 240 + floor(1438.875) = 1678, which
    // pagePointAt turns back into 639.
    x = rect.x + static_cast<int>(std::floor((pageX + 0.5) * rect.w / kScreenWidth));
    y = rect.y + static_cast<int>(std::floor((pageY + 0.5) * rect.h / kScreenHeight));
}

void initialWindowSize(int usableWidth, int usableHeight, int& width, int& height) {
    // Leave room for the desktop's panels and the window's frame.
    const double roomW = usableWidth * 0.92, roomH = usableHeight * 0.92;
    // A usable 1366 x 768 leaves about 1256 x 706: 960 x 720 is too tall, so the window is 640 x
    // 480.
    for (double scale : {2.0, 1.5, 1.0}) {
        if (640 * scale <= roomW && 480 * scale <= roomH) {
            width = static_cast<int>(640 * scale);
            height = static_cast<int>(480 * scale);
            return;
        }
    }
    const FrameRect fit = fitPicture(static_cast<int>(roomW), static_cast<int>(roomH));
    width = std::max(320, fit.w);
    height = std::max(240, fit.h);
}
