/*
 * Checks text and ids from outside: checkedText drops the blanks at either end, then steps through
 * the text with sequenceAt, which decodes one code point at a time, and counts characters, not
 * bytes; plainId compares bytes alone and decodes nothing.
 */
#include "server/outside_text.h"

namespace {

// The length of the UTF-8 sequence at text[i] and its code point; 0 when malformed.
size_t sequenceAt(std::string_view text, size_t i, char32_t& c) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    size_t n = 0;
    char32_t least = 0;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        n = 2, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4, c = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Keeps the loop below from reading past the end when the text stops inside a sequence.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // C0 80 decodes to 0, under the 0x80 a two-byte form must reach, so it is refused as overlong.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

// The separators U+2028 and U+2029 count as control characters too, since they break lines.
bool control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::optional<std::string> checkedText(std::string_view text, size_t minChars, size_t maxChars) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    size_t chars = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t n = sequenceAt(text, i, c);
        if (n == 0 || control(c)) return std::nullopt;
        i += n;
        ++chars;
    }
    if (chars < minChars || chars > maxChars) return std::nullopt;
    return std::string(text);
}

bool plainId(std::string_view id) {
    if (id.size() < 8 || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}
