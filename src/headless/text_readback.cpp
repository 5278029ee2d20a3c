/*
 * Recovers text from pixels by rebuilding each cell's bitmap and looking it up among the font's
 * glyphs. readTextRows walks the cells, readCell turns one into a character, and glyphIndex builds
 * its map once, at the first lookup.
 */
#include "headless/text_readback.h"

#include <map>

#include "platform/font.h"

namespace {

using CellBits = std::array<unsigned char, kCellHeight>;

// Each distinct glyph bitmap and the first character that has it.
const std::map<CellBits, uint8_t>& glyphIndex() {
    static const std::map<CellBits, uint8_t> index = [] {
        std::map<CellBits, uint8_t> m;
        for (int c = 255; c >= 1; --c) {  // lower codes win
            CellBits bits;
            for (int r = 0; r < kCellHeight; ++r) bits[r] = glyphRows(static_cast<uint8_t>(c))[r];
            m[bits] = static_cast<uint8_t>(c);
        }
        return m;
    }();
    return index;
}

char32_t readCell(const Page& page, int row, int column) {
    int colour = 0;
    CellBits bits{};
    for (int r = 0; r < kCellHeight; ++r) {
        for (int c = 0; c < kCellWidth; ++c) {
            const int p = page[(row * kCellHeight + r) * kScreenWidth + column * kCellWidth + c];
            if (p == 0) continue;
            // A second colour besides black rules out a character, so the cell is given up at
            // once.
            if (colour != 0 && p != colour) return U'\uFFFD';
            colour = p;
            // The leftmost pixel is the top bit, to match the glyph rows: column 3 sets 0x10.
            bits[r] |= static_cast<unsigned char>(0x80 >> c);
        }
    }
    // Returns before the lookup, so a blank cell never depends on which blank glyph the map holds.
    if (colour == 0) return U' ';
    const auto found = glyphIndex().find(bits);
    return found == glyphIndex().end() ? U'\uFFFD' : cp437ToUnicode(found->second);
}

}  // namespace

std::array<std::string, 25> readTextRows(const Page& page) {
    std::array<std::string, 25> rows;
    for (int row = 0; row < 25; ++row) {
        std::u32string cells;
        for (int column = 0; column < 80; ++column) cells += readCell(page, row, column);
        while (!cells.empty() && cells.back() == U' ') cells.pop_back();
        for (char32_t c : cells) appendUtf8(rows[row], c);
    }
    return rows;
}
