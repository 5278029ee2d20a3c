// The page's script and the program read the same numbers in the page's events: the script's
// block of them is held to the program's (web/page_events.h, platform/device.h).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/device.h"
#include "web/page_events.h"

namespace {

// Reads the script from the source tree that KORVEX_SOURCE_DIR names. A file that cannot be opened
// gives an empty text, so scriptNumbers finds no block and each case fails, as none expects an
// empty map.
std::string pageScript() {
    std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/src/web/site/korvex-page.js");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names and numbers of the script's `const NAME = { a: 1, b: 2 };`.
std::map<std::string, int> scriptNumbers(const std::string& script, const std::string& name) {
    std::smatch block;
    // The block ends at the first closing brace and may run over several lines. The name goes into
    // the pattern unescaped, so it must hold no regex signs.
    if (!std::regex_search(script, block, std::regex("const " + name + " = \\{([^}]*)\\};"))) return {};
    std::map<std::string, int> numbers;
    // The iterators below point into this string, so it has to outlive the loop.
    const std::string fields = block[1];
    // Only plain decimal values after one space are read; a value written 0x10 would come out as
    // 0.
    const std::regex field("([A-Za-z]+): ([0-9]+)");
    for (auto it = std::sregex_iterator(fields.begin(), fields.end(), field); it != std::sregex_iterator(); ++it)
        numbers[(*it)[1]] = std::stoi((*it)[2]);
    return numbers;
}

struct NumbersCase {
    const char* block;
    std::map<std::string, int> numbers;
};

void PrintTo(const NumbersCase& c, std::ostream* os) {
    *os << c.block;
}

class PageNumbersTest : public testing::TestWithParam<NumbersCase> {};

TEST_P(PageNumbersTest, TheScriptsBlockIsTheProgramsNumbers) {
    // Whole maps are compared, so a name that only one side has fails just as a different number
    // does.
    EXPECT_EQ(scriptNumbers(pageScript(), GetParam().block), GetParam().numbers);
}

using namespace browser;
// The keys are spelled as in the script; a field added to its block needs its entry here too.
INSTANTIATE_TEST_SUITE_P(
    Blocks, PageNumbersTest,
    testing::Values(
        NumbersCase{"EVENT",
                    {{"pointerMove", kPointerMove},
                     {"buttonDown", kButtonDown},
                     {"buttonUp", kButtonUp},
                     {"keyDown", kKeyDown},
                     {"text", kText},
                     {"focusLost", kFocusLost},
                     {"shiftKeys", kShiftKeys},
                     {"voicePressed", kVoicePressed}}},
        NumbersCase{"MODIFIER",
                    {{"shift", kShiftBit}, {"ctrl", kCtrlBit}, {"alt", kAltBit}, {"numLock", kNumLockBit}}},
        NumbersCase{"BUTTON", {{"left", kLeftButton}, {"right", kRightButton}, {"middle", kMiddleButton}}},
        NumbersCase{"SHIFT_KEY", {{"right", kRightShiftFlag}, {"left", kLeftShiftFlag}}},
        NumbersCase{"AUDIO", {{"none", kAudioNone}, {"waking", kAudioWaking}, {"running", kAudioRunning}}}),
    [](const auto& info) { return std::string(info.param.block); });

}  // namespace
