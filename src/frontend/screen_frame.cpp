/*
 * Prepares the pointer's picture, its size and place over the scaled page, and the page's pixels
 * as RGBA bytes. The functions keep no state, so they can be called in any order.
 */
#include "frontend/screen_frame.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

constexpr const char* kArrow[kArrowHeight] = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......", "BWWWWWB.....",
    "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....",
    "BWB..BWWB...", "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BB...",
};

}  // namespace

std::array<uint32_t, kArrowWidth * kArrowHeight> arrowPixels() {
    std::array<uint32_t, kArrowWidth * kArrowHeight> pixels{};
    for (int y = 0; y < kArrowHeight; ++y)
        for (int x = 0; x < kArrowWidth; ++x) {
            const char c = kArrow[y][x];
            // A dot in the drawing becomes 0, which is fully transparent.
            pixels[static_cast<size_t>(y * kArrowWidth + x)] = c == 'B' ? 0xFF000000u : c == 'W' ? 0xFFFFFFFFu : 0u;
        }
    return pixels;
}

int arrowScale(const FrameRect& rect) {
    // Rounds to the nearest whole scale: a picture 2.4 times the page's width gives 2, and one far
    // smaller than the page still gives 1.
    return std::max(1, static_cast<int>(std::lround(rect.w / static_cast<double>(kScreenWidth))));
}

FrameRect arrowPlace(const FrameRect& rect, int pageX, int pageY) {
    const int scale = arrowScale(rect);
    // The product is taken in 64 bits so that it cannot overflow before the division, which drops
    // the fraction.
    return {rect.x + static_cast<int>(static_cast<int64_t>(pageX) * rect.w / kScreenWidth),
            rect.y + static_cast<int>(static_cast<int64_t>(pageY) * rect.h / kScreenHeight), kArrowWidth * scale,
            kArrowHeight * scale};
}

void expandPageRgba(const Page& page, std::vector<uint8_t>& out) {
    out.resize(page.size() * 4);
    for (size_t i = 0; i < page.size(); ++i) {
        // The mask keeps the index within 0 to 15, whatever the page's byte holds.
        const PageColour& c = kPageColours[page[i] & 15];
        out[4 * i] = c.r;
        out[4 * i + 1] = c.g;
        out[4 * i + 2] = c.b;
        out[4 * i + 3] = 255;
    }
}

}  // namespace frontend
