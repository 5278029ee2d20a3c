#include <gtest/gtest.h>

#include <string>

#include "platform/font.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string codePoints;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class DecodeUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8Test, GivesTheCodePoints) {
    EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().codePoints);
}

// A sequence that encodes no Unicode character (too long a form, a surrogate, beyond U+10FFFF,
// a lead byte of no sequence) is malformed: it never reads as the character it seems to hold.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8Test,
    testing::Values(Utf8Case{"ascii", "a/", U"a/"},
                    Utf8Case{"last_of_one_byte", "\x7F", U"\x7F"},
                    Utf8Case{"first_of_two_bytes", "\xC2\x80", U"\u0080"},
                    Utf8Case{"last_of_two_bytes", "\xDF\xBF", U"\u07FF"},
                    Utf8Case{"first_of_three_bytes", "\xE0\xA0\x80", U"\u0800"},
                    Utf8Case{"before_the_surrogates", "\xED\x9F\xBF", U"\uD7FF"},
                    Utf8Case{"after_the_surrogates", "\xEE\x80\x80", U"\uE000"},
                    Utf8Case{"first_of_four_bytes", "\xF0\x90\x80\x80", U"\U00010000"},
                    Utf8Case{"last_code_point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
                    Utf8Case{"eighth_note", "\xE2\x99\xAA", U"\u266A"},
                    Utf8Case{"overlong_slash", "\xC0\xAF", U"\uFFFD"},
                    Utf8Case{"overlong_nul", "\xC0\x80", U"\uFFFD"},
                    Utf8Case{"overlong_three_bytes", "\xE0\x80\xAF", U"\uFFFD"},
                    Utf8Case{"overlong_four_bytes", "\xF0\x80\x80\xAF", U"\uFFFD"},
                    Utf8Case{"surrogate", "\xED\xA0\x80", U"\uFFFD"},
                    Utf8Case{"beyond_the_last_code_point", "\xF4\x90\x80\x80", U"\uFFFD"},
                    Utf8Case{"five_byte_lead", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
                    Utf8Case{"byte_ff", "\xFF" "a", U"\uFFFDa"},
                    Utf8Case{"lone_continuation", "\x80" "a", U"\uFFFDa"},
                    Utf8Case{"cut_short", "\xE2\x99" "a", U"\uFFFDa"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToCp437, MalformedSequenceIsNoCharacter) {
    EXPECT_EQ(toCp437("A\xC0\xAF" "B"), "A?B");
}

}  // namespace
