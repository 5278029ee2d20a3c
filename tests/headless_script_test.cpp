// The headless runner's script language: what it accepts and what it refuses, with the line
// and the word at fault.
#include <gtest/gtest.h>

#include <string>

#include "headless/script.h"

namespace {

struct ParseCase {
    const char* script;
    const char* refusal;  // nullptr: accepted; else a part of the message
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.script << '"';
}

class ScriptParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ScriptParse, AcceptsOrNamesTheFault) {
    const ParseCase& c = GetParam();
    if (!c.refusal) {
        EXPECT_NO_THROW(parseScript(c.script));
        return;
    }
    try {
        parseScript(c.script);
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParse,
    testing::Values(
        // A byte-order mark opens the script, and only there.
        ParseCase{"\xEF\xBB\xBFwait 1\nshot a.png\n", nullptr}, ParseCase{"\xEF\xBB\xBF", nullptr},
        ParseCase{"wait 1\n\xEF\xBB\xBFwait 1\n", "line 2"},
        // Seconds are decimal: digits with at most one point.
        ParseCase{"wait 0.25\nwait 5\nwait .5\nwait 2.\n", nullptr}, ParseCase{"wait 0x10\n", "0x10"},
        ParseCase{"wait 1e3\n", "1e3"}, ParseCase{"wait inf\n", "inf"}, ParseCase{"wait nan\n", "nan"},
        ParseCase{"wait +1\n", "+1"}, ParseCase{"wait 1.2.3\n", "1.2.3"}, ParseCase{"wait .\n", "."},
        // Places are decimal whole numbers, for move and click alike.
        ParseCase{"click 0x10 5\n", "0x10"}, ParseCase{"move +5 5\n", "+5"}, ParseCase{"move 5 -0x1\n", "-0x1"},
        ParseCase{"click 1.5 5\n", "1.5"}, ParseCase{"move - 5\n", "-"}, ParseCase{"move 1e2 5\n", "1e2"},
        // Characters without a code-page-437 form are refused; control codes are not (they are dropped).
        ParseCase{"type caf\xC3\xA9 \xE2\x99\xAA\n", nullptr}, ParseCase{"key \xE2\x99\xAA\n", nullptr},
        ParseCase{"type \xE2\x82\xAC\n", "line 1"}, ParseCase{"type ab\xFF\n", "line 1"}));

// A place off the screen, however far, is held at the nearest edge, as the pointing device
// holds the pointer; move and click take places alike.
struct PlaceCase {
    const char* line;
    int x, y;
};

class ScriptPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(ScriptPlace, HeldOnTheScreen) {
    const std::vector<ScriptStep> steps = parseScript(GetParam().line);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0].kind, StepKind::Move);
    EXPECT_EQ(steps[0].x, GetParam().x);
    EXPECT_EQ(steps[0].y, GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Places, ScriptPlace,
                         testing::Values(PlaceCase{"move 0 0", 0, 0}, PlaceCase{"click 639 349 right", 639, 349},
                                         PlaceCase{"move 12 -0", 12, 0}, PlaceCase{"click -100000 70000", 0, 349},
                                         PlaceCase{"move -100000 70000", 0, 349},
                                         PlaceCase{"move 2147483647 0", 639, 0},
                                         PlaceCase{"click 2147483647 0", 639, 0}, PlaceCase{"move 640 350", 639, 349},
                                         PlaceCase{"move -1 5", 0, 5},
                                         PlaceCase{"move 99999999999999999999 -99999999999999999999", 639, 0}));

// Typed characters whose code-page-437 code is a control code (below 32, and 127: the note
// sign is 13, which would read as Enter) give no key, as typing them on the desktop gives none.
TEST(Script, ControlCodeCharactersGiveNoKey) {
    for (const char* line : {"key \xE2\x99\xAA", "key \xE2\x8C\x82", "type \xE2\x99\xAA\xE2\x99\xAA"}) {
        for (const ScriptStep& s : parseScript(line)) {
            EXPECT_NE(s.kind, StepKind::Key) << line;
            EXPECT_TRUE(s.text.empty()) << line;
        }
    }
    const std::vector<ScriptStep> typed = parseScript(
        "type a\xE2\x99\xAA"
        "b");
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].kind, StepKind::Type);
    EXPECT_EQ(typed[0].text, "ab");
}

// With CR LF line ends the carriage return ends the line: it is neither typed nor a blank of
// the text, and a comment after the text is no part of it.
TEST(Script, CrLfTypeLineTypesItsTextOnly) {
    struct Case {
        const char* script;
        const char* text;
    };
    for (const Case& c : {Case{"type ab c \r\n", "ab c "}, Case{"wait 1\r\ntype x\r\n", "x"},
                          Case{"type x y # note\r\n", "x y "}, Case{"type \xC3\xA9t\xC3\xA9\r\n", "\x82t\x82"}}) {
        std::string typed;
        for (const ScriptStep& s : parseScript(c.script))
            if (s.kind == StepKind::Type) typed += s.text;
        EXPECT_EQ(typed, c.text) << c.script;
    }
}

// A long type line is one step holding its characters, not one step a character.
TEST(Script, TypeLineIsOneStep) {
    const std::string text(1 << 20, 'x');
    const std::vector<ScriptStep> steps = parseScript("type " + text + "\nkey Enter\n");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].text, text);
    EXPECT_EQ(steps[1].key.character, 13);
}

// A script read a few bytes at a time, however the pieces cut its lines and characters, gives
// the steps of the script read at once.
std::vector<ScriptStep> readInPieces(std::string_view text, size_t pieceBytes, size_t mostTypedKeys) {
    ScriptReader reader(
        [text, pieceBytes](char* into, size_t most) mutable {
            const size_t n = std::min({most, pieceBytes, text.size()});
            std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), into);
            text.remove_prefix(n);
            return n;
        },
        mostTypedKeys);
    std::vector<ScriptStep> steps;
    while (reader.readLine(steps)) {}
    return steps;
}

TEST(Script, PiecesCutAnywhere) {
    const std::string script =
        "\xEF\xBB\xBFwait 0.5 # a comment\r\ntype \xC3\xA9t\xC3\xA9 \xE2\x99\xAA!\r\nmove 3 4\nkey Enter";
    for (size_t piece : {1, 2, 3, 5, 64}) {
        const std::vector<ScriptStep> steps = readInPieces(script, piece, ScriptReader::kEveryKey);
        ASSERT_EQ(steps.size(), 4u) << piece;
        EXPECT_EQ(steps[0].kind, StepKind::Wait);
        EXPECT_EQ(steps[0].seconds, 0.5);
        EXPECT_EQ(steps[1].text, "\x82t\x82 !") << piece;  // the note sign gives no key
        EXPECT_EQ(steps[2].y, 4);
        EXPECT_EQ(steps[3].line, 4);
    }
}

// A type line longer than any other command is read piece by piece: its keys beyond the most
// asked for are not kept, yet each of its characters is looked at.
TEST(Script, LongTypeLineKeepsTheKeysAskedFor) {
    std::string line = "type   ";
    for (int i = 0; i < 100000; ++i)
        line +=
            "\xC3\xA9"
            "ab";  // cut between the two bytes of é now and then
    const std::vector<ScriptStep> steps = readInPieces(line + "\nkey Enter\n", 4093, 15);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].text,
              "\x82"
              "ab\x82"
              "ab\x82"
              "ab\x82"
              "ab\x82"
              "ab");
    EXPECT_EQ(steps[1].line, 2);
    EXPECT_THROW(readInPieces(line + "\xE2\x82\xAC\n", 4093, 15), ScriptError);  // the euro sign, at its end
    EXPECT_THROW(readInPieces(line + "\xC3\n", 4093, 15), ScriptError);  // a character cut off by the line's end
}

TEST(Script, OverlongLineOfAnotherCommandIsRefused) {
    const std::string blanks(ScriptReader::kLongestCommand, ' ');
    try {
        readInPieces("wait 1\nmove 1" + blanks + "2\n", 1000, 15);
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 2);
    }
    // Only what comes before its comment counts.
    EXPECT_EQ(readInPieces("move 1 2 #" + blanks + blanks + "\n", 1000, 15).size(), 1u);
}

}  // namespace
