#pragma once
// Reading what a screen shows, shared by the tests of the screens.

#include <array>
#include <string>
#include <vector>

#include "headless/headless_device.h"
#include "headless/text_readback.h"
#include "platform/context.h"
#include "platform/font.h"
#include "platform/graphics.h"

// Text cells column .. column + width - 1 (1-based) of a row as UTF-8, from rows read back.
inline std::string cells(const std::array<std::string, 25>& rows, int row, int column, int width) {
    const std::u32string line = decodeUtf8(rows[static_cast<size_t>(row - 1)]) + std::u32string(80, U' ');
    std::string out;
    for (char32_t c : line.substr(static_cast<size_t>(column - 1), static_cast<size_t>(width))) appendUtf8(out, c);
    return out;
}

// The same, read back from a page.
inline std::string cells(const Page& page, int row, int column, int width) {
    return cells(readTextRows(page), row, column, width);
}

// The pixels of page 0 inside a rectangle (inclusive corners) that have the colour.
inline int countColour(const Context& ctx, int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += pixelAt(ctx, x, y) == colour;
    return n;
}

// Whether the wrong-answer sweep (100, 97, ... 52 Hz) starts at tone number from.
inline bool isSweep(const std::vector<ToneRecord>& tones, size_t from) {
    if (from > tones.size() || tones.size() - from < 17) return false;
    for (int i = 0; i < 17; ++i)
        if (tones[from + static_cast<size_t>(i)].frequency_hz != 100 - 3 * i) return false;
    return true;
}
