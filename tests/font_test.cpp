/*
 * Checks the text path from bytes to pixels: decoding UTF-8 into code points, turning text into
 * code page 437, and the font's glyph for a code. The decoding cases sit on the edges of the valid
 * ranges and just outside them. The glyph test holds the font table against pictures drawn in this
 * source, turning each row byte into X's and dots with pictureOf() so that a mismatch can be read
 * directly in the failure message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/font.h"

namespace {

struct Utf8Case {
    const char* name;
    // Built from a literal without a length, so a zero byte would cut the input short; the cases
    // therefore avoid one, and the overlong NUL is written C0 80. Where the letter "a" follows an
    // escape the literal is split, because a hex escape swallows every hex digit after it.
    std::string bytes;
    std::u32string codePoints;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Utf8Case. It makes a failing case show its name instead of a dump of the struct.
void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class DecodeUtf8Test : public testing::TestWithParam<Utf8Case> {};

// Worked example: E2 99 AA carries the bits 2, 19 and 2A (hex), which join to U+266A. C0 AF would
// join to 2F, a slash, but that fits in one byte, so the result must be U+FFFD. The number of
// replacements matters too: an overlong or surrogate sequence of full length gives one, whereas F8
// leads no sequence, so it and the four bytes after it give one each. A sequence cut short gives
// one, and the character that interrupts it is kept.
TEST_P(DecodeUtf8Test, GivesTheCodePoints) {
    EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().codePoints);
}

// A sequence that encodes no Unicode character (too long a form, a surrogate, beyond U+10FFFF,
// a lead byte of no sequence) is malformed: it never reads as the character it seems to hold.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8Test,
    testing::Values(
        Utf8Case{"ascii", "a/", U"a/"}, Utf8Case{"last_of_one_byte", "\x7F", U"\x7F"},
        Utf8Case{"first_of_two_bytes", "\xC2\x80", U"\u0080"}, Utf8Case{"last_of_two_bytes", "\xDF\xBF", U"\u07FF"},
        Utf8Case{"first_of_three_bytes", "\xE0\xA0\x80", U"\u0800"},
        Utf8Case{"before_the_surrogates", "\xED\x9F\xBF", U"\uD7FF"},
        Utf8Case{"after_the_surrogates", "\xEE\x80\x80", U"\uE000"},
        Utf8Case{"first_of_four_bytes", "\xF0\x90\x80\x80", U"\U00010000"},
        Utf8Case{"last_code_point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        Utf8Case{"eighth_note", "\xE2\x99\xAA", U"\u266A"}, Utf8Case{"overlong_slash", "\xC0\xAF", U"\uFFFD"},
        Utf8Case{"overlong_nul", "\xC0\x80", U"\uFFFD"}, Utf8Case{"overlong_three_bytes", "\xE0\x80\xAF", U"\uFFFD"},
        Utf8Case{"overlong_four_bytes", "\xF0\x80\x80\xAF", U"\uFFFD"},
        Utf8Case{"surrogate", "\xED\xA0\x80", U"\uFFFD"},
        Utf8Case{"beyond_the_last_code_point", "\xF4\x90\x80\x80", U"\uFFFD"},
        Utf8Case{"five_byte_lead", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"byte_ff",
                 "\xFF"
                 "a",
                 U"\uFFFDa"},
        Utf8Case{"lone_continuation",
                 "\x80"
                 "a",
                 U"\uFFFDa"},
        Utf8Case{"cut_short",
                 "\xE2\x99"
                 "a",
                 U"\uFFFDa"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two bad bytes together become a single "?", neither a slash nor two marks, and the letters
// around them survive. The literal is split before "B" because B is a hex digit and would
// otherwise be read as part of the escape.
TEST(ToCp437, MalformedSequenceIsNoCharacter) {
    EXPECT_EQ(toCp437("A\xC0\xAF"
                      "B"),
              "A?B");
}

// The glyphs of the digits and of the letters the screens print, row by row as the font shows
// them (Terminus 14, 8x14), each cell one pixel: X lit, . dark. The text readback matches cells
// against the same font table, so only a picture of each glyph written here sees a changed row.
struct GlyphGroup {
    // Held as raw code bytes, not UTF-8, so an accented letter is one byte and the string's length
    // equals the number of glyphs. Code 0 cannot be listed, since it would end the string.
    const char* characters;  // code page 437 codes, one glyph each, left to right
    // All 14 rows must be given: a missing one would compile as a null pointer, which the test
    // would then turn into a std::string. With n glyphs a row is 9n - 1 characters long, for
    // example 89 for the ten digits and 44 for the five accented letters.
    const char* rows[14];    // each row: the glyphs' 8 pixels, a blank between two glyphs
};

// The order of the groups and the number of glyphs in each are free, as the test works out
// positions from the length of `characters`. A glyph that is not drawn here is not checked by this
// test. When a glyph in the font is changed on purpose, its picture has to change with it. The
// first two rows are blank in every group, and the last two are used by the parts that hang below
// the line, as in g, j, p, q and y.
constexpr GlyphGroup kGlyphGroups[] = {
    {"0123456789",
     {
         "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
         "..XXXX.. ....X... ..XXXX.. ..XXXX.. ......X. .XXXXXX. ...XXX.. .XXXXXX. ..XXXX.. ..XXXX..",
         ".X....X. ...XX... .X....X. .X....X. .....XX. .X...... ..X..... ......X. .X....X. .X....X.",
         ".X....X. ..X.X... .X....X. .X....X. ....X.X. .X...... .X...... ......X. .X....X. .X....X.",
         ".X...XX. ....X... ......X. ......X. ...X..X. .X...... .X...... .....X.. .X....X. .X....X.",
         ".X..X.X. ....X... .....X.. ...XXX.. ..X...X. .XXXXX.. .XXXXX.. .....X.. ..XXXX.. .X....X.",
         ".X.X..X. ....X... ....X... ......X. .X....X. ......X. .X....X. ....X... .X....X. ..XXXXX.",
         ".XX...X. ....X... ...X.... ......X. .XXXXXX. ......X. .X....X. ....X... .X....X. ......X.",
         ".X....X. ....X... ..X..... .X....X. ......X. ......X. .X....X. ...X.... .X....X. ......X.",
         ".X....X. ....X... .X...... .X....X. ......X. .X....X. .X....X. ...X.... .X....X. .....X..",
         "..XXXX.. ..XXXXX. .XXXXXX. ..XXXX.. ......X. ..XXXX.. ..XXXX.. ...X.... ..XXXX.. ..XXX...",
         "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {"ABCDEFGHI",
     {
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         "..XXXX.. .XXXXX.. ..XXXX.. .XXXX... .XXXXXX. .XXXXXX. ..XXXX.. .X....X. ..XXX...",
         ".X....X. .X....X. .X....X. .X...X.. .X...... .X...... .X....X. .X....X. ...X....",
         ".X....X. .X....X. .X....X. .X....X. .X...... .X...... .X....X. .X....X. ...X....",
         ".X....X. .X....X. .X...... .X....X. .X...... .X...... .X...... .X....X. ...X....",
         ".X....X. .XXXXX.. .X...... .X....X. .XXXX... .XXXX... .X...... .XXXXXX. ...X....",
         ".XXXXXX. .X....X. .X...... .X....X. .X...... .X...... .X..XXX. .X....X. ...X....",
         ".X....X. .X....X. .X...... .X....X. .X...... .X...... .X....X. .X....X. ...X....",
         ".X....X. .X....X. .X....X. .X....X. .X...... .X...... .X....X. .X....X. ...X....",
         ".X....X. .X....X. .X....X. .X...X.. .X...... .X...... .X....X. .X....X. ...X....",
         ".X....X. .XXXXX.. ..XXXX.. .XXXX... .XXXXXX. .X...... ..XXXX.. .X....X. ..XXX...",
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {"JKLMNOPQR",
     {
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         "....XXX. .X....X. .X...... X.....X. .X....X. ..XXXX.. .XXXXX.. ..XXXX.. .XXXXX..",
         ".....X.. .X...X.. .X...... XX...XX. .X....X. .X....X. .X....X. .X....X. .X....X.",
         ".....X.. .X..X... .X...... X.X.X.X. .X....X. .X....X. .X....X. .X....X. .X....X.",
         ".....X.. .X.X.... .X...... X..X..X. .XX...X. .X....X. .X....X. .X....X. .X....X.",
         ".....X.. .XX..... .X...... X..X..X. .X.X..X. .X....X. .X....X. .X....X. .X....X.",
         ".....X.. .XX..... .X...... X.....X. .X..X.X. .X....X. .XXXXX.. .X....X. .XXXXX..",
         ".....X.. .X.X.... .X...... X.....X. .X...XX. .X....X. .X...... .X....X. .X.X....",
         ".X...X.. .X..X... .X...... X.....X. .X....X. .X....X. .X...... .X....X. .X..X...",
         ".X...X.. .X...X.. .X...... X.....X. .X....X. .X....X. .X...... .X..X.X. .X...X..",
         "..XXX... .X....X. .XXXXXX. X.....X. .X....X. ..XXXX.. .X...... ..XXXX.. .X....X.",
         "........ ........ ........ ........ ........ ........ ........ ......X. ........",
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {"STUVWXYZ",
     {
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "..XXXX.. XXXXXXX. .X....X. .X....X. X.....X. .X....X. X.....X. .XXXXXX.",
         ".X....X. ...X.... .X....X. .X....X. X.....X. .X....X. X.....X. ......X.",
         ".X...... ...X.... .X....X. .X....X. X.....X. ..X..X.. .X...X.. ......X.",
         ".X...... ...X.... .X....X. .X....X. X.....X. ..X..X.. .X...X.. .....X..",
         "..XXXX.. ...X.... .X....X. .X....X. X.....X. ...XX... ..X.X... ....X...",
         "......X. ...X.... .X....X. ..X..X.. X..X..X. ...XX... ...X.... ...X....",
         "......X. ...X.... .X....X. ..X..X.. X..X..X. ..X..X.. ...X.... ..X.....",
         ".X....X. ...X.... .X....X. ..X..X.. X.X.X.X. ..X..X.. ...X.... .X......",
         ".X....X. ...X.... .X....X. ...XX... XX...XX. .X....X. ...X.... .X......",
         "..XXXX.. ...X.... ..XXXX.. ...XX... X.....X. .X....X. ...X.... .XXXXXX.",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
     }},
    {"abcdefghi",
     {
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         "........ .X...... ........ ......X. ........ ....XXX. ........ .X...... ...X....",
         "........ .X...... ........ ......X. ........ ...X.... ........ .X...... ...X....",
         "........ .X...... ........ ......X. ........ ...X.... ........ .X...... ........",
         "..XXXX.. .XXXXX.. ..XXXX.. ..XXXXX. ..XXXX.. .XXXXX.. ..XXXXX. .XXXXX.. ..XX....",
         "......X. .X....X. .X....X. .X....X. .X....X. ...X.... .X....X. .X....X. ...X....",
         "..XXXXX. .X....X. .X...... .X....X. .X....X. ...X.... .X....X. .X....X. ...X....",
         ".X....X. .X....X. .X...... .X....X. .XXXXXX. ...X.... .X....X. .X....X. ...X....",
         ".X....X. .X....X. .X...... .X....X. .X...... ...X.... .X....X. .X....X. ...X....",
         ".X....X. .X....X. .X....X. .X....X. .X...... ...X.... .X....X. .X....X. ...X....",
         "..XXXXX. .XXXXX.. ..XXXX.. ..XXXXX. ..XXXX.. ...X.... ..XXXXX. .X....X. ..XXX...",
         "........ ........ ........ ........ ........ ........ ......X. ........ ........",
         "........ ........ ........ ........ ........ ........ ..XXXX.. ........ ........",
     }},
    {"jklmnopqr",
     {
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........ ........",
         ".....X.. .X...... ..XX.... ........ ........ ........ ........ ........ ........",
         ".....X.. .X...... ...X.... ........ ........ ........ ........ ........ ........",
         "........ .X...... ...X.... ........ ........ ........ ........ ........ ........",
         "....XX.. .X....X. ...X.... XXXXXX.. .XXXXX.. ..XXXX.. .XXXXX.. ..XXXXX. .X.XXXX.",
         ".....X.. .X...X.. ...X.... X..X..X. .X....X. .X....X. .X....X. .X....X. .XX.....",
         ".....X.. .X..X... ...X.... X..X..X. .X....X. .X....X. .X....X. .X....X. .X......",
         ".....X.. .XXX.... ...X.... X..X..X. .X....X. .X....X. .X....X. .X....X. .X......",
         ".....X.. .X..X... ...X.... X..X..X. .X....X. .X....X. .X....X. .X....X. .X......",
         ".....X.. .X...X.. ...X.... X..X..X. .X....X. .X....X. .X....X. .X....X. .X......",
         ".X...X.. .X....X. ..XXX... X..X..X. .X....X. ..XXXX.. .XXXXX.. ..XXXXX. .X......",
         ".X...X.. ........ ........ ........ ........ ........ .X...... ......X. ........",
         "..XXX... ........ ........ ........ ........ ........ .X...... ......X. ........",
     }},
    {"stuvwxyz",
     {
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........ ........ ........ ........",
         "........ ...X.... ........ ........ ........ ........ ........ ........",
         "........ ...X.... ........ ........ ........ ........ ........ ........",
         "........ ...X.... ........ ........ ........ ........ ........ ........",
         "..XXXXX. .XXXXX.. .X....X. .X....X. X.....X. .X....X. .X....X. .XXXXXX.",
         ".X...... ...X.... .X....X. .X....X. X.....X. .X....X. .X....X. .....X..",
         ".X...... ...X.... .X....X. .X....X. X..X..X. ..X..X.. .X....X. ....X...",
         "..XXXX.. ...X.... .X....X. ..X..X.. X..X..X. ...XX... .X....X. ...X....",
         "......X. ...X.... .X....X. ..X..X.. X..X..X. ..X..X.. .X....X. ..X.....",
         "......X. ...X.... .X....X. ...XX... X..X..X. .X....X. .X....X. .X......",
         ".XXXXX.. ....XXX. ..XXXXX. ...XX... .XXXXX.. .X....X. ..XXXXX. .XXXXXX.",
         "........ ........ ........ ........ ........ ........ ......X. ........",
         "........ ........ ........ ........ ........ ........ ..XXXX.. ........",
     }},
    {"\x85\x8A\x82\x88\x8C",  // à è é ê î
     {
         "........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........",
         "...X.... ...X.... ....X... ...XX... ..XX....",
         "....X... ....X... ...X.... ..X..X.. .X..X...",
         "........ ........ ........ ........ ........",
         "..XXXX.. ..XXXX.. ..XXXX.. ..XXXX.. ..XX....",
         "......X. .X....X. .X....X. .X....X. ...X....",
         "..XXXXX. .X....X. .X....X. .X....X. ...X....",
         ".X....X. .XXXXXX. .XXXXXX. .XXXXXX. ...X....",
         ".X....X. .X...... .X...... .X...... ...X....",
         ".X....X. .X...... .X...... .X...... ...X....",
         "..XXXXX. ..XXXX.. ..XXXX.. ..XXXX.. ..XXX...",
         "........ ........ ........ ........ ........",
         "........ ........ ........ ........ ........",
     }},
};

// Bit 7 is the leftmost pixel, so the loop runs downwards to write the row as it appears on the
// screen: the byte 3C (hex), 00111100 in binary, becomes "..XXXX..". The row index is not checked
// here; the caller keeps it within 0 to 13.
std::string pictureOf(const unsigned char* rows, int row) {
    std::string picture;
    // The & binds tighter than the ?:, so the single bit picks the character, which is then
    // appended.
    for (int bit = 7; bit >= 0; --bit) picture += (rows[row] >> bit) & 1 ? 'X' : '.';
    return picture;
}

// Compares pictures and not bytes, so that a failure shows both shapes. The widths of a group's
// rows are checked before its glyphs are cut out of them, which keeps a slip in the drawing from
// being reported as a fault in the font.
TEST(FontGlyphs, DigitsAndLettersAsDrawn) {
    for (const GlyphGroup& group : kGlyphGroups) {
        const std::string characters = group.characters;
        // Ends the test on a row of the wrong width, naming that row. Going on would compare
        // shifted pixels, and a row much too short would make substr() below throw.
        for (const char* row : group.rows) ASSERT_EQ(std::string(row).size(), 9 * characters.size() - 1) << row;
        for (size_t i = 0; i < characters.size(); ++i) {
            // Plain char may be signed, in which case the byte 85 (hex) would be -123; the cast
            // gives the code 133 that glyphRows() is asked for.
            const uint8_t code = static_cast<uint8_t>(characters[i]);
            const unsigned char* rows = glyphRows(code);
            for (int row = 0; row < 14; ++row) {
                // Glyphs start 9 characters apart, 8 pixels and one blank. For the digit 2, i is 2
                // and the cut takes characters 18 to 25, leaving out the blank at 17.
                const std::string expected = std::string(group.rows[row]).substr(9 * i, 8);
                // A mismatch does not stop the loop, so one run lists every differing row of every
                // glyph. The code is printed as an int because a uint8_t would be streamed as a
                // raw character.
                EXPECT_EQ(pictureOf(rows, row), expected) << "character " << int(code) << " row " << row;
            }
        }
    }
}

}  // namespace
