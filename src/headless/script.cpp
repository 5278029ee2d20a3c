#include "headless/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/font.h"
#include "platform/page.h"
#include "platform/scan_codes.h"

namespace {

constexpr size_t kMostWords = 5;  // no command takes more than four arguments
constexpr double kLongestWait_s = 1e6;
constexpr size_t kPieceBytes = 64 * 1024;  // read from the script at a time

const std::map<std::string, KeyPress>& namedKeys() {
    static const std::map<std::string, KeyPress> keys = {
        {"enter", {true, kEnterCharacter, 0}}, {"escape", {true, kEscapeCharacter, 0}},
        {"tab", {true, kTabCharacter, 0}},     {"backspace", {true, kBackspaceCharacter, 0}},
        {"delete", {true, 0, scan::kDelete}},  {"insert", {true, 0, scan::kInsert}},
        {"home", {true, 0, scan::kHome}},      {"end", {true, 0, scan::kEnd}},
        {"left", {true, 0, scan::kLeft}},      {"right", {true, 0, scan::kRight}},
        {"up", {true, 0, scan::kUp}},          {"down", {true, 0, scan::kDown}},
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

void expect(const std::vector<std::string>& w, size_t count, int line) {
    if (w.size() != count)
        throw ScriptError(line, "'" + w[0] + "' takes " + std::to_string(count - 1) + " argument(s)");
}

// Appends the code page 437 codes of typed text from utf8[i] on, one key each, until i reaches
// stop (a character begun before stop is read whole); at most `most` codes in all are kept, the
// rest only looked at. A character whose code is a control code gives no key, as typing it
// gives none on the desktop.
void appendTypedCodes(std::string_view utf8, size_t& i, size_t stop, int line, std::string& codes, size_t most) {
    while (i < stop) {
        const int code = unicodeToCp437(nextCodePoint(utf8, i));
        if (code < 0) throw ScriptError(line, "character without a code page 437 form in 'type'");
        if (!isControlCode(code) && codes.size() < most) codes += static_cast<char>(code);
    }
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

void parseCommand(std::string_view command, int line, std::vector<ScriptStep>& steps, size_t mostTypedKeys) {
    const auto w = words(command);
    if (w.empty()) return;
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
        s.x = coordinateArg(w[1], kScreenWidth, line);
        s.y = coordinateArg(w[2], kScreenHeight, line);
        add(StepKind::Move);
    } else if (verb == "down" || verb == "up") {
        s.button = buttonArg(w, 1, line);
        add(verb == "down" ? StepKind::Down : StepKind::Up);
    } else if (verb == "click") {
        if (w.size() < 3) throw ScriptError(line, "'click' takes X Y [button]");
        s.x = coordinateArg(w[1], kScreenWidth, line);
        s.y = coordinateArg(w[2], kScreenHeight, line);
        s.button = buttonArg(w, 3, line);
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
        const std::string_view text = restAfterVerb(command);
        size_t at = 0;
        appendTypedCodes(text, at, text.size(), line, s.text, mostTypedKeys);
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

ScriptReader::ScriptReader(std::string_view text)
    : ScriptReader([text](char* into, size_t most) mutable {
          const size_t n = std::min(most, text.size());
          std::memcpy(into, text.data(), n);
          text.remove_prefix(n);
          return n;
      }) {}

ScriptReader::ScriptReader(ScriptPieces pieces, size_t mostTypedKeys)
    : pieces_(std::move(pieces)), mostTypedKeys_(mostTypedKeys), buffer_(kPieceBytes) {}

bool ScriptReader::fill() {
    if (ended_) return false;
    at_ = 0;
    end_ = pieces_(buffer_.data(), buffer_.size());
    ended_ = end_ == 0;
    return !ended_;
}

bool ScriptReader::readLine(std::vector<ScriptStep>& steps) {
    if (at_ == end_ && !fill()) return false;
    ++line_;
    command_.clear();
    inComment_ = typing_ = textStarted_ = false;
    typedBytes_.clear();
    typedCodes_.clear();
    for (;;) {
        const char* from = buffer_.data() + at_;
        const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - at_));
        if (newline) {
            take({from, static_cast<size_t>(newline - from)});
            at_ += static_cast<size_t>(newline - from) + 1;
            break;
        }
        take({from, end_ - at_});
        at_ = end_;
        if (!fill()) break;
    }
    endLine(steps);
    return true;
}

// A part of the line read: kept up to the comment.
void ScriptReader::take(std::string_view part) {
    if (inComment_) return;
    const size_t hash = part.find('#');
    if (hash != std::string_view::npos) {
        part = part.substr(0, hash);
        inComment_ = true;
    }
    if (!typing_) {
        command_.append(part);
        if (command_.size() > kLongestCommand) startTyping();
        return;
    }
    if (!textStarted_) {
        while (!part.empty() && isBlank(part.front())) part.remove_prefix(1);
        textStarted_ = !part.empty();
    }
    typedBytes_.append(part);
    typeFrom(false);
}

void ScriptReader::dropByteOrderMark() {
    if (line_ == 1 && !markDropped_ && command_.substr(0, 3) == "\xEF\xBB\xBF") command_.erase(0, 3);
    markDropped_ = true;
}

// A line longer than any command but a type line: its text is taken from here on piece by piece.
void ScriptReader::startTyping() {
    dropByteOrderMark();
    const auto w = words(command_);
    if (w.empty() || lower(w[0]) != "type") throw ScriptError(line_, "line too long");
    typing_ = true;
    typedBytes_ = restAfterVerb(command_);
    textStarted_ = !typedBytes_.empty();
    command_ = w[0];
    typeFrom(false);
}

// Decodes the text taken so far; before the line's end, the last bytes wait for the rest of the
// character they may begin.
void ScriptReader::typeFrom(bool lineEnds) {
    constexpr size_t kLongestCharacter = 4;
    const size_t size = typedBytes_.size();
    const size_t stop = lineEnds ? size : size >= kLongestCharacter ? size - (kLongestCharacter - 1) : 0;
    size_t at = 0;
    appendTypedCodes(typedBytes_, at, stop, line_, typedCodes_, mostTypedKeys_);
    typedBytes_.erase(0, at);
}

void ScriptReader::endLine(std::vector<ScriptStep>& steps) {
    if (typing_) {
        typeFrom(true);
        if (typedCodes_.empty()) return;
        ScriptStep s;
        s.kind = StepKind::Type;
        s.line = line_;
        s.text = std::move(typedCodes_);
        steps.push_back(std::move(s));
        return;
    }
    dropByteOrderMark();
    if (!inComment_ && !command_.empty() && command_.back() == '\r') command_.pop_back();
    parseCommand(command_, line_, steps, mostTypedKeys_);
}

void checkEveryLine(ScriptReader reader) {
    for (std::vector<ScriptStep> line; reader.readLine(line);) line.clear();
}

std::vector<ScriptStep> parseScript(std::string_view text) {
    std::vector<ScriptStep> steps;
    ScriptReader reader(text);
    while (reader.readLine(steps)) {}
    return steps;
}
