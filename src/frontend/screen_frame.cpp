#include "frontend/screen_frame.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

constexpr const char* kArrow[kArrowHeight] = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......",
    "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..",
    "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....", "BWB..BWWB...",
    "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BB...",
};

}  // namespace


FrameRect fitPicture(int width, int height) {
    FrameRect r;
    if (width <= 0 || height <= 0) return r;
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
    x = rect.x + static_cast<int>(std::floor((pageX + 0.5) * rect.w / kScreenWidth));
    y = rect.y + static_cast<int>(std::floor((pageY + 0.5) * rect.h / kScreenHeight));
}

Enlargement enlargementFor(int w, int h) {
    Enlargement e;
    e.fx = std::clamp((w + kScreenWidth - 1) / kScreenWidth, 1, 8);
    e.fy = std::clamp((h + kScreenHeight - 1) / kScreenHeight, 1, 8);
    return e;
}

std::array<uint32_t, kArrowWidth * kArrowHeight> arrowPixels() {
    std::array<uint32_t, kArrowWidth * kArrowHeight> pixels{};
    for (int y = 0; y < kArrowHeight; ++y)
        for (int x = 0; x < kArrowWidth; ++x) {
            const char c = kArrow[y][x];
            pixels[static_cast<size_t>(y * kArrowWidth + x)] = c == 'B' ? 0xFF000000u : c == 'W' ? 0xFFFFFFFFu : 0u;
        }
    return pixels;
}

int arrowScale(const FrameRect& rect) {
    return std::max(1, static_cast<int>(std::lround(rect.w / static_cast<double>(kScreenWidth))));
}

void expandPageRgba(const Page& page, std::vector<uint8_t>& out) {
    out.resize(page.size() * 4);
    for (size_t i = 0; i < page.size(); ++i) {
        const PageColour& c = kPageColours[page[i] & 15];
        out[4 * i] = c.r;
        out[4 * i + 1] = c.g;
        out[4 * i + 2] = c.b;
        out[4 * i + 3] = 255;
    }
}

}  // namespace frontend
