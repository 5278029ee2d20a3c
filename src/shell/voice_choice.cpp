/*
 * Picks the speaker's voice from the options or from the second line of the configuration file.
 * configuredVoice cuts that line out with secondLine, then takes words off its front one by one
 * with takeWord, and falls back to the square voice at the first thing that does not fit.
 */
#include "shell/voice_choice.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace {

constexpr const char* kConfigFile = "config.KVX";
constexpr std::string_view kBlanks = " \t";

// The second line of text, without its line end ("" when there is none).
std::string_view secondLine(std::string_view text) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) return {};
    size_t from = end + 1;
    // A CR LF pair is one line end: in "fr\r\nvoice soft" the second line starts at 4, not at 3,
    // where it would come out empty.
    if (text[end] == '\r' && from < text.size() && text[from] == '\n') ++from;
    text.remove_prefix(from);
    return text.substr(0, text.find_first_of("\r\n"));
}

// The next word of line, taken off its front.
std::string_view takeWord(std::string_view& line) {
    const size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(first);
    const size_t end = std::min(line.find_first_of(kBlanks), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end);
    return word;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values, hence the casts to unsigned char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

Voice configuredVoice(const Context& ctx) {
    if (ctx.options.voiceAsked) return *ctx.options.voiceAsked;
    const auto path = findFile(ctx.options, kConfigFile);
    if (!path) return Voice::Square;
    const auto bytes = readWholeFile(*path);
    if (!bytes) return Voice::Square;
    // The views below point into this string, so it must outlive them.
    const std::string text(bytes->begin(), bytes->end());
    std::string_view line = secondLine(text);
    if (!sameLetters(takeWord(line), "voice")) return Voice::Square;
    const std::string_view name = takeWord(line);
    // A third word spoils the line: "voice soft loud" gives the square voice.
    if (!takeWord(line).empty()) return Voice::Square;
    return voiceFromName(name).value_or(Voice::Square);
}
