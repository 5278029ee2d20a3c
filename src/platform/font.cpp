/*
 * Converts text between UTF-8, Unicode code points and one-byte code page 437 characters, and
 * looks up the glyph rows that draw such a character. The functions that take UTF-8 text loop over
 * nextCodePoint, which moves their index on. Mapping to code page 437 goes through unicodeToCp437,
 * and shownCp437 adds near forms to it. Nothing here keeps state between calls.
 */
#include "platform/font.h"

#include <array>

#include "platform/font_data.inc"

const unsigned char* glyphRows(uint8_t character) {
    return kFontGlyphs[character];
}

char32_t cp437ToUnicode(uint8_t character) {
    return kCp437Unicode[character];
}

int unicodeToCp437(char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
    // The first match in the table wins. Entry 0 is left out, so 0 is never a result; 0x7F is
    // looked up here too.
    for (int i = 1; i < 256; ++i)
        if (kCp437Unicode[i] == codePoint) return i;
    return -1;
}

int shownCp437(char32_t codePoint) {
    const int own = unicodeToCp437(codePoint);
    if (own >= 0) return own;
    constexpr struct {
        char32_t from;
        char to;
    } kNearest[] = {
        {U'Á', 'A'}, {U'À', 'A'},       {U'Â', 'A'},      {U'Ã', 'A'},      {U'È', 'E'}, {U'Ê', 'E'},
        {U'Ë', 'E'}, {U'Í', 'I'},       {U'Ì', 'I'},      {U'Î', 'I'},      {U'Ï', 'I'}, {U'Ó', 'O'},
        {U'Ò', 'O'}, {U'Ô', 'O'},       {U'Õ', 'O'},      {U'Ú', 'U'},      {U'Ù', 'U'}, {U'Û', 'U'},
        {U'Ý', 'Y'}, {U'\u2019', '\''}, {U'\u201C', '"'}, {U'\u201D', '"'},
    };
    for (const auto& n : kNearest)
        if (n.from == codePoint) return n.to;
    return -1;
}

std::string toShownCp437(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const int c = shownCp437(nextCodePoint(utf8, i));
        out += static_cast<char>(c < 0 ? '?' : c);
    }
    return out;
}

// Decodes one UTF-8 sequence from text at i; a malformed byte reads as U+FFFD, and so does a
// whole sequence that encodes no character (a longer form than needed, a surrogate, a value
// beyond U+10FFFF).
char32_t nextCodePoint(std::string_view text, size_t& i) {
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};  // by the bytes after the first
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80) return b0;
    const int extra = b0 >= 0xF8 ? -1 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
    // bytes. For C3 89, 0xC3 gives 3, and (3 << 6) | 9 is 0xC9, É.
    char32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so the next call starts at it: C3 41
        // reads as U+FFFD, then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string decodeUtf8(std::string_view utf8) {
    std::u32string out;
    size_t i = 0;
    while (i < utf8.size()) out += nextCodePoint(utf8, i);
    return out;
}

std::string toCp437(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const int c = unicodeToCp437(nextCodePoint(utf8, i));
        out += static_cast<char>(c < 0 ? '?' : c);
    }
    return out;
}

std::string fittedToCells(std::string_view utf8, size_t cells) {
    size_t at = 0, taken = 0;
    // The cut falls between sequences, never inside one. taken cannot exceed cells, so the padding
    // count below cannot wrap: É in 3 cells gives its two bytes and two blanks.
    for (; at < utf8.size() && taken < cells; ++taken) nextCodePoint(utf8, at);
    return std::string(utf8.substr(0, at)) + std::string(cells - taken, ' ');
}

std::string cp437ToUtf8(std::string_view text) {
    std::string out;
    // The unsigned loop variable keeps bytes from 0x80 up as indexes 128 to 255. A zero byte
    // becomes a blank.
    for (unsigned char ch : text) appendUtf8(out, ch == 0 ? U' ' : cp437ToUnicode(ch));
    return out;
}
