/*
 * Turns script text into the steps a headless run performs. ScriptReader cuts off one line at a
 * time, drops its comment and hands the rest to parseCommand, which picks a branch by the first
 * word and appends steps to the caller's list. The argument helpers check one word each and throw
 * ScriptError with the line number, so a bad value stops the parse instead of becoming a step. The
 * reader's position and line count are the state kept between lines.
 */
#include "headless/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

#include "platform/font.h"
#include "platform/page.h"
#include "platform/scan_codes.h"

namespace {

constexpr size_t kMostWords = 5;  // no command takes more than four arguments
constexpr double kLongestWait_s = 1e6;

const std::map<std::string, KeyPress>& namedKeys() {
    static const std::map<std::string, KeyPress> keys = {
        {"enter", {true, kEnterCharacter, 0}},
        {"escape", {true, kEscapeCharacter, 0}},
        {"tab", {true, kTabCharacter, 0}},
        {"backspace", {true, kBackspaceCharacter, 0}},
        {"delete", {true, 0, scan::kDelete}},
        {"insert", {true, 0, scan::kInsert}},
        {"home", {true, 0, scan::kHome}},
        {"end", {true, 0, scan::kEnd}},
        {"left", {true, 0, scan::kLeft}},
        {"right", {true, 0, scan::kRight}},
        {"up", {true, 0, scan::kUp}},
        {"down", {true, 0, scan::kDown}},
        {"alt+f10", {true, 0, scan::kAltF10}},
    };
    return keys;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first words of a line, at most kMostWords of them (enough to tell a line with too many).
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (out.size() < kMostWords) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

// A place along one axis: a decimal whole number of any size, held to 0..size - 1 as the
// pointing device holds the pointer inside the screen.
int coordinateArg(const std::string& word, int size, int line) {
    // A minus sign gives 0 in the end, but the digits after it are still checked: "-5" is held to
    // 0, while "-" and "-x" throw.
    const bool negative = !word.empty() && word[0] == '-';
    const size_t first = negative ? 1 : 0;
    if (word.size() == first) throw ScriptError(line, "not a whole number: " + word);
    long value = 0;
    for (size_t i = first; i < word.size(); ++i) {
        if (!isDigit(word[i])) throw ScriptError(line, "not a whole number: " + word);
        // Holding the value to size at each digit keeps a number of any length from overflowing.
        // With size 640, "700" goes 7, 70, 640, and the return brings it to 639.
        value = std::min(10 * value + (word[i] - '0'), static_cast<long>(size));
    }
    return negative ? 0 : static_cast<int>(std::min(value, static_cast<long>(size - 1)));
}

// Seconds in decimal: digits with at most one point.
double secondsArg(const std::string& word, int line) {
    // The characters are counted first because from_chars alone would also take a minus sign,
    // "inf" or "nan". "5", ".5" and "5." pass; "." has no digit and fails.
    size_t digits = 0, points = 0, others = 0;
    for (char c : word) {
        if (isDigit(c)) ++digits;
        else if (c == '.') ++points;
        else ++others;
    }
    // Stays -1 when the word is refused or cannot be read, so the one range check below reports
    // every failure. The upper limit itself is accepted.
    double value = -1;
    if (digits > 0 && points <= 1 && others == 0) {
        const char* end = word.data() + word.size();
        const auto read = std::from_chars(word.data(), end, value, std::chars_format::fixed);
        if (read.ec != std::errc() || read.ptr != end) value = -1;
    }
    if (!(value >= 0 && value <= kLongestWait_s)) throw ScriptError(line, "not a number of seconds: " + word);
    return value;
}

// at is the index where the button word may stand: 1 for 'down' and 'up', 3 for 'click'. A missing
// word means the left button, and a word after it is an error.
int buttonArg(const std::vector<std::string>& w, size_t at, int line) {
    if (w.size() <= at) return 1;
    if (w.size() > at + 1) throw ScriptError(line, "too many arguments");
    const std::string name = lower(w[at]);
    if (name == "left") return 1;
    if (name == "right") return 2;
    if (name == "middle") return 4;
    throw ScriptError(line, "unknown button: " + w[at]);
}

// count includes the command word itself, so the message gives one less: 'move' is checked with 3
// and reported as taking 2.
void expect(const std::vector<std::string>& w, size_t count, int line) {
    if (w.size() != count) throw ScriptError(line, "'" + w[0] + "' takes " + std::to_string(count - 1) + " argument(s)");
}

// The code page 437 codes of typed text, one key each. A character whose code is a control
// code gives no key, as typing it gives none on the desktop.
std::string typedCodes(std::string_view utf8, int line) {
    std::string codes;
    codes.reserve(utf8.size());  // at most one key a byte
    for (size_t i = 0; i < utf8.size();) {
        // nextCodePoint moves i past the character it reads; the loop has no step of its own.
        const int code = unicodeToCp437(nextCodePoint(utf8, i));
        if (code < 0) throw ScriptError(line, "character without a code page 437 form in 'type'");
        if (!isControlCode(code)) codes += static_cast<char>(code);
    }
    return codes;
}

// The key step of a key line, or no step for a character that gives no key.
void addKeyStep(const std::string& name, int line, std::vector<ScriptStep>& steps) {
    ScriptStep s;
    s.kind = StepKind::Key;
    s.line = line;
    // The table is searched in lower case, so "Enter" and "ENTER" are the same key. The single
    // character below is read from the name as written, so "A" and "a" stay different keys.
    const auto found = namedKeys().find(lower(name));
    if (found != namedKeys().end()) {
        s.key = found->second;
        s.insertKey = s.key.character == 0 && s.key.scanCode == scan::kInsert;
        steps.push_back(s);
        return;
    }
    size_t at = 0;
    const char32_t c = nextCodePoint(name, at);
    // One code point must use up the whole name. A longer word that is not in the table is
    // therefore an unknown key, while a single character of several UTF-8 bytes is accepted.
    if (at != name.size()) throw ScriptError(line, "unknown key: " + name);
    const int code = unicodeToCp437(c);
    if (code < 0) throw ScriptError(line, "key without a code page 437 form: " + name);
    if (isControlCode(code)) return;
    s.key = {true, static_cast<uint8_t>(code), 0};
    steps.push_back(s);
}

// What follows the first word of a line and the blanks after it.
std::string_view restAfterVerb(std::string_view command) {
    size_t i = 0;
    while (i < command.size() && isBlank(command[i])) ++i;
    while (i < command.size() && !isBlank(command[i])) ++i;
    while (i < command.size() && isBlank(command[i])) ++i;
    return command.substr(i);
}

// Each branch checks all its arguments before it appends anything, so a line that throws leaves
// steps as they were. A line without words adds nothing.
void parseCommand(std::string_view command, int line, std::vector<ScriptStep>& steps) {
    const auto w = words(command);
    if (w.empty()) return;
    const std::string verb = lower(w[0]);
    ScriptStep s;
    s.line = line;
    // Pushes a copy of s, so a branch can add several steps and change s between them; fields set
    // earlier carry over into the later steps.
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
        s.x = coordinateArg(w[1], kScreenWidth, line);
        s.y = coordinateArg(w[2], kScreenHeight, line);
        add(StepKind::Move);
    } else if (verb == "down" || verb == "up") {
        s.button = buttonArg(w, 1, line);
        add(verb == "down" ? StepKind::Down : StepKind::Up);
    } else if (verb == "click") {
        // Only the lower bound is checked here; buttonArg refuses a fifth word.
        if (w.size() < 3) throw ScriptError(line, "'click' takes X Y [button]");
        s.x = coordinateArg(w[1], kScreenWidth, line);
        s.y = coordinateArg(w[2], kScreenHeight, line);
        s.button = buttonArg(w, 3, line);
        // "click 10 20 right" becomes a move to 10,20, button 2 down, a wait of 0.1 s, button 2 up
        // and another wait of 0.1 s. The second wait uses the seconds still set in s.
        add(StepKind::Move);
        add(StepKind::Down);
        s.seconds = 0.1;
        add(StepKind::Wait);
        add(StepKind::Up);
        add(StepKind::Wait);
    } else if (verb == "key") {
        expect(w, 2, line);
        addKeyStep(w[1], line, steps);
    } else if (verb == "type") {
        s.kind = StepKind::Type;
        // Taken from the command text, not from w: words() drops the blanks and stops after five
        // words, while typed text keeps its inner and trailing blanks. "type ab # x" types "ab"
        // and one blank.
        s.text = typedCodes(restAfterVerb(command), line);
        if (!s.text.empty()) steps.push_back(std::move(s));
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

}  // namespace

ScriptReader::ScriptReader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
}

bool ScriptReader::readLine(std::vector<ScriptStep>& steps) {
    if (at_ >= text_.size()) return false;
    // Without a final newline find gives npos, and min turns that into the end of the text. at_
    // then lands one past the end, which the check above takes as finished. After a final newline
    // at_ equals the size, so no extra empty line is read.
    const size_t end = std::min(text_.find('\n', at_), text_.size());
    std::string_view raw = text_.substr(at_, end - at_);
    // A carriage return counts as a blank between words, but 'type' keeps trailing blanks and
    // would pass it on as text.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    at_ = end + 1;
    // Position and count move on before the parse, so an error names the right line and a further
    // call would go on with the next one.
    ++line_;
    // The cut at '#' comes before any command is looked at, so it holds inside 'type' too: "type
    // a#b" types only "a". With no '#', npos keeps the whole line.
    parseCommand(raw.substr(0, raw.find('#')), line_, steps);
    return true;
}

// The first bad line throws out of here, and the steps gathered before it are lost with the list.
std::vector<ScriptStep> parseScript(std::string_view text) {
    std::vector<ScriptStep> steps;
    ScriptReader reader(text);
    while (reader.readLine(steps)) {
    }
    return steps;
}
