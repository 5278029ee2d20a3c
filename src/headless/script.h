#pragma once
// The headless runner's script: one command a line, '#' starts a comment. A UTF-8 byte-order
// mark before the first line is skipped.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

enum class StepKind { Wait, Move, Down, Up, Key, Type, Shift, Shot, Text, End };

struct ScriptStep {
    StepKind kind = StepKind::End;
    int line = 0;            // 1-based line of the script
    double seconds = 0;      // Wait
    int x = 0, y = 0;        // Move: a place on the screen (a place off it is held at its edge)
    int button = 1;          // Down, Up: 1 left, 2 right, 4 middle
    KeyPress key;            // Key
    bool insertKey = false;  // Key: Insert flips the toggle
    int shiftFlags = 0;      // Shift
    std::string file;        // Shot, Text
    std::string text;        // Type: the characters in code page 437, one key each
};

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& message)
        : std::runtime_error("script line " + std::to_string(line) + ": " + message), line(line) {}
    int line;
};

// A script that could not be read (the system's reason).
struct ScriptReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a reader takes a script's bytes from: up to `most` of the next bytes into `into`; the
// count given, 0 at the end.
using ScriptPieces = std::function<size_t(char* into, size_t most)>;

// Reads a script one line at a time, so that a run holds the steps of one line only. The bytes
// come a piece at a time: a line is held only up to its comment, and the text of a type line,
// however long, only as far as mostTypedKeys of its keys (a line of any other command longer
// than kLongestCommand is refused).
class ScriptReader {
public:
    static constexpr size_t kLongestCommand = 64 * 1024;
    static constexpr size_t kEveryKey = static_cast<size_t>(-1);

    explicit ScriptReader(std::string_view text);  // the text must outlive the reader
    explicit ScriptReader(ScriptPieces pieces, size_t mostTypedKeys = kEveryKey);
    // Appends the steps of the next line (click gives five, a comment or a blank line none);
    // false when no line is left. Throws ScriptError for a line that is not a command.
    bool readLine(std::vector<ScriptStep>& steps);

private:
    bool fill();
    void take(std::string_view part);
    void dropByteOrderMark();
    void startTyping();
    void typeFrom(bool lineEnds);
    void endLine(std::vector<ScriptStep>& steps);

    ScriptPieces pieces_;
    size_t mostTypedKeys_;
    std::vector<char> buffer_;
    size_t at_ = 0, end_ = 0;
    bool ended_ = false;
    int line_ = 0;
    bool markDropped_ = false;
    // The line being read.
    std::string command_;  // up to its comment (of a type line: its start)
    bool inComment_ = false;
    bool typing_ = false;       // a long type line, its text taken piece by piece
    bool textStarted_ = false;  // the blanks after "type" are behind
    std::string typedBytes_;    // the type line's text not yet decoded (the end of a character)
    std::string typedCodes_;
};

// Reads every line, so that a bad one is found before anything runs. Throws ScriptError.
void checkEveryLine(ScriptReader reader);

// Parses a whole script into its steps. Throws ScriptError.
std::vector<ScriptStep> parseScript(std::string_view text);
