// Feeds arbitrary text to the headless runner's script parser. A script is either refused at
// one of its lines or parsed into steps that the device can run: values in their ranges, and
// a key with a control code only where the script names that key.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "headless/script.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);  // a byte-order mark
    return lines;
}

// The first two words of a line, the first in lower case.
std::pair<std::string, std::string> verbAndArgument(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::string verb, argument;
    in >> verb >> argument;
    for (char& c : verb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : argument) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {verb, argument};
}

bool namesControlKey(const std::string& argument) {
    return argument == "enter" || argument == "escape" || argument == "tab" || argument == "backspace";
}

void checkStep(const ScriptStep& s, const std::vector<std::string>& lines) {
    REQUIRE(s.line >= 1 && static_cast<size_t>(s.line) <= lines.size());
    switch (s.kind) {
        case StepKind::Wait: REQUIRE(std::isfinite(s.seconds) && s.seconds >= 0 && s.seconds <= 1e6); break;
        case StepKind::Move: REQUIRE(std::abs(s.x) <= 100000 && std::abs(s.y) <= 100000); break;
        case StepKind::Down:
        case StepKind::Up: REQUIRE(s.button == 1 || s.button == 2 || s.button == 4); break;
        case StepKind::Shift: REQUIRE((s.shiftFlags & ~(kLeftShiftFlag | kRightShiftFlag)) == 0); break;
        case StepKind::Shot:
        case StepKind::Text: REQUIRE(!s.file.empty() && s.file.find_first_of(" \t\r\n#") == std::string::npos); break;
        case StepKind::Key: {
            REQUIRE(s.key.available && (s.key.character != 0 || s.key.scanCode != 0));
            const auto [verb, argument] = verbAndArgument(lines[static_cast<size_t>(s.line) - 1]);
            REQUIRE(verb == "key" || verb == "type");
            if (s.key.character != 0 && isControlCode(s.key.character))
                REQUIRE(verb == "key" && namesControlKey(argument));
            break;
        }
        case StepKind::Type: {
            // Typed text gives only characters, never a control key (the note sign is 13).
            REQUIRE(verbAndArgument(lines[static_cast<size_t>(s.line) - 1]).first == "type");
            for (const char c : s.text) REQUIRE(!isControlCode(static_cast<unsigned char>(c)));
            break;
        }
        case StepKind::End: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = linesOf(text);
    std::vector<ScriptStep> steps;
    try {
        steps = parseScript(text);
    } catch (const ScriptError& e) {
        REQUIRE(e.line >= 1 && static_cast<size_t>(e.line) <= lines.size());
        return 0;
    }
    int lastLine = 0;
    for (const ScriptStep& s : steps) {
        checkStep(s, lines);
        REQUIRE(s.line >= lastLine);
        lastLine = s.line;
    }
    return 0;
}
