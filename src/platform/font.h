#pragma once
// The 8x14 text font of code page 437 and the conversions between UTF-8 and code page 437.

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 14;

// The 14 rows of a character's glyph, top first, bit 7 the leftmost pixel.
const unsigned char* glyphRows(uint8_t character);

// UTF-8 text to code page 437; a character without a code-page-437 form becomes '?'.
std::string toCp437(std::string_view utf8);
// One Unicode code point to code page 437; -1 when it has none.
int unicodeToCp437(char32_t codePoint);
// The character of code page 437 that shows a code point on the screen: its own, else the
// nearest form for the accented capitals the code page lacks (Á À Â Ã as A, È Ê Ë as E, Í Ì Î
// Ï as I, Ó Ò Ô Õ as O, Ú Ù Û as U, Ý as Y) and for typographic quotes (’ as ', “ ” as ");
// -1 for any other.
int shownCp437(char32_t codePoint);
// UTF-8 text as the screen shows it, each character by shownCp437; '?' for one without a form.
std::string toShownCp437(std::string_view utf8);
// True for the codes a key press gives as a control key, not as a character: below 32 (13 is
// Enter, 8 Backspace, 27 Escape) and 127. Typed text gives no key for a character whose code
// is one of these (the note sign is 13).
constexpr bool isControlCode(int code) {
    return code < 32 || code == 127;
}
// The first `cells` characters of UTF-8 text, padded with blanks to that many: the text as a
// field of that many cells shows it.
std::string fittedToCells(std::string_view utf8, size_t cells);
// Code page 437 text to UTF-8.
std::string cp437ToUtf8(std::string_view text);
char32_t cp437ToUnicode(uint8_t character);
// UTF-8 to code points; a malformed byte reads as U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);
// The code point of the UTF-8 sequence at i, moving i past it (i < utf8.size()).
char32_t nextCodePoint(std::string_view utf8, size_t& i);
void appendUtf8(std::string& out, char32_t codePoint);
