// Feeds arbitrary bytes to the desktop's typed-text conversion (UTF-8 to code page 437 keys)
// and to the UTF-8 decoder under it: typed text never gives a control key, well-formed UTF-8
// decodes to what it encodes, and each code page 437 character converts back to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/pc_keyboard.h"
#include "fuzz/fuzz_checks.h"
#include "platform/font.h"

using namespace frontend;

namespace {

// Every character 1..255 goes to Unicode and back unchanged (checked once).
bool cp437RoundTrips() {
    for (int c = 1; c < 256; ++c) REQUIRE(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(c))) == c);
    return true;
}

std::string encodeUtf8(const std::u32string& codePoints) {
    std::string out;
    for (const char32_t c : codePoints) appendUtf8(out, c);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool tableChecked = cp437RoundTrips();
    REQUIRE(tableChecked);
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);

    const std::u32string codePoints = decodeUtf8(utf8);
    REQUIRE(codePoints.size() <= size);
    for (const char32_t c : codePoints) {
        REQUIRE(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));  // a Unicode scalar value
        const int code = unicodeToCp437(c);
        REQUIRE(code >= -1 && code <= 255 && code != 0);
        if (code > 0) REQUIRE(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(code))) == code);
    }
    // Decoding is exact: what decodes without a replacement character encodes to the same bytes,
    // and what it decodes to encodes and decodes unchanged.
    const std::string again = encodeUtf8(codePoints);
    if (codePoints.find(U'\uFFFD') == std::u32string::npos) REQUIRE(again == utf8);
    REQUIRE(decodeUtf8(again) == codePoints);

    const std::vector<KeyPress> keys = textKeys(utf8);
    REQUIRE(keys.size() <= codePoints.size());
    for (const KeyPress& key : keys) REQUIRE(key.available && key.scanCode == 0 && !isControlCode(key.character));
    REQUIRE(toCp437(utf8).size() == codePoints.size());
    return 0;
}
