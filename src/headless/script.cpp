#include "headless/script.h"

#include <cmath>
#include <map>
#include <sstream>

#include "platform/font.h"

namespace {

constexpr uint8_t kScanInsert = 82;

const std::map<std::string, KeyPress>& namedKeys() {
    static const std::map<std::string, KeyPress> keys = {
        {"enter", {true, 13, 0}},    {"escape", {true, 27, 0}}, {"tab", {true, 9, 0}},
        {"backspace", {true, 8, 0}}, {"delete", {true, 0, 83}}, {"insert", {true, 0, kScanInsert}},
        {"home", {true, 0, 71}},     {"end", {true, 0, 79}},    {"left", {true, 0, 75}},
        {"right", {true, 0, 77}},    {"up", {true, 0, 72}},     {"down", {true, 0, 80}},
        {"alt+f10", {true, 0, 113}},
    };
    return keys;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int integerArg(const std::string& word, int line) {
    size_t used = 0;
    long value = 0;
    try {
        value = std::stol(word, &used);
    } catch (...) {
        used = 0;
    }
    if (used != word.size() || value < -100000 || value > 100000) throw ScriptError(line, "not a whole number: " + word);
    return static_cast<int>(value);
}

double secondsArg(const std::string& word, int line) {
    size_t used = 0;
    double value = -1;
    try {
        value = std::stod(word, &used);
    } catch (...) {
        used = 0;
    }
    if (used != word.size() || !std::isfinite(value) || value < 0 || value > 1e6)
        throw ScriptError(line, "not a number of seconds: " + word);
    return value;
}

int buttonArg(const std::vector<std::string>& w, size_t at, int line) {
    if (w.size() <= at) return 1;
    if (w.size() > at + 1) throw ScriptError(line, "too many arguments");
    const std::string name = lower(w[at]);
    if (name == "left") return 1;
    if (name == "right") return 2;
    if (name == "middle") return 4;
    throw ScriptError(line, "unknown button: " + w[at]);
}

void expect(const std::vector<std::string>& w, size_t count, int line) {
    if (w.size() != count) throw ScriptError(line, "'" + w[0] + "' takes " + std::to_string(count - 1) + " argument(s)");
}

ScriptStep keyStep(const std::string& name, int line) {
    ScriptStep s;
    s.kind = StepKind::Key;
    s.line = line;
    const auto found = namedKeys().find(lower(name));
    if (found != namedKeys().end()) {
        s.key = found->second;
        s.insertKey = s.key.character == 0 && s.key.scanCode == kScanInsert;
        return s;
    }
    const std::u32string chars = decodeUtf8(name);
    if (chars.size() != 1) throw ScriptError(line, "unknown key: " + name);
    const int c = unicodeToCp437(chars[0]);
    if (c <= 0) throw ScriptError(line, "key without a code page 437 form: " + name);
    s.key = {true, static_cast<uint8_t>(c), 0};
    return s;
}

}  // namespace

std::vector<ScriptStep> parseScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string command = raw.substr(0, raw.find('#'));
        const auto w = words(command);
        if (w.empty()) continue;
        const std::string verb = lower(w[0]);
        ScriptStep s;
        s.line = line;
        auto add = [&](StepKind kind) {
            s.kind = kind;
            steps.push_back(s);
        };
        if (verb == "wait") {
            expect(w, 2, line);
            s.seconds = secondsArg(w[1], line);
            add(StepKind::Wait);
        } else if (verb == "move") {
            expect(w, 3, line);
            s.x = integerArg(w[1], line);
            s.y = integerArg(w[2], line);
            add(StepKind::Move);
        } else if (verb == "down" || verb == "up") {
            s.button = buttonArg(w, 1, line);
            add(verb == "down" ? StepKind::Down : StepKind::Up);
        } else if (verb == "click") {
            if (w.size() < 3) throw ScriptError(line, "'click' takes X Y [button]");
            s.x = integerArg(w[1], line);
            s.y = integerArg(w[2], line);
            s.button = buttonArg(w, 3, line);
            add(StepKind::Move);
            add(StepKind::Down);
            s.seconds = 0.1;
            add(StepKind::Wait);
            add(StepKind::Up);
            add(StepKind::Wait);
        } else if (verb == "key") {
            expect(w, 2, line);
            steps.push_back(keyStep(w[1], line));
        } else if (verb == "type") {
            const size_t at = command.find_first_not_of(" \t", command.find_first_of(" \t", command.find_first_not_of(" \t")));
            const std::string rest = at == std::string::npos ? "" : command.substr(at);
            for (char32_t c : decodeUtf8(rest)) {
                const int code = unicodeToCp437(c);
                if (code <= 0) throw ScriptError(line, "character without a code page 437 form in 'type'");
                ScriptStep k;
                k.kind = StepKind::Key;
                k.line = line;
                k.key = {true, static_cast<uint8_t>(code), 0};
                steps.push_back(k);
            }
        } else if (verb == "shift") {
            expect(w, 2, line);
            const std::string which = lower(w[1]);
            if (which == "none") s.shiftFlags = 0;
            else if (which == "left") s.shiftFlags = kLeftShiftFlag;
            else if (which == "right") s.shiftFlags = kRightShiftFlag;
            else if (which == "both") s.shiftFlags = kLeftShiftFlag | kRightShiftFlag;
            else throw ScriptError(line, "unknown shift state: " + w[1]);
            add(StepKind::Shift);
        } else if (verb == "shot" || verb == "text") {
            expect(w, 2, line);
            s.file = w[1];
            add(verb == "shot" ? StepKind::Shot : StepKind::Text);
        } else if (verb == "end") {
            expect(w, 1, line);
            add(StepKind::End);
        } else {
            throw ScriptError(line, "unknown command: " + w[0]);
        }
    }
    return steps;
}
