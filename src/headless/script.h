#pragma once
// The headless runner's script: one command a line, '#' starts a comment. A UTF-8 byte-order
// mark before the first line is skipped.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

enum class StepKind { Wait, Move, Down, Up, Key, Type, Shift, Shot, Text, End };

struct ScriptStep {
    StepKind kind = StepKind::End;
    int line = 0;           // 1-based line of the script
    double seconds = 0;     // Wait
    int x = 0, y = 0;       // Move: a place on the screen (a place off it is held at its edge)
    int button = 1;         // Down, Up: 1 left, 2 right, 4 middle
    KeyPress key;           // Key
    bool insertKey = false; // Key: Insert flips the toggle
    int shiftFlags = 0;     // Shift
    std::string file;       // Shot, Text
    std::string text;       // Type: the characters in code page 437, one key each
};

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& message)
        : std::runtime_error("script line " + std::to_string(line) + ": " + message), line(line) {}
    int line;
};

// Reads a script one line at a time, so that a run holds the steps of one line only.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view text);  // the text must outlive the reader
    // Appends the steps of the next line (click gives five, a comment or a blank line none);
    // false when no line is left. Throws ScriptError for a line that is not a command.
    bool readLine(std::vector<ScriptStep>& steps);

private:
    std::string_view text_;
    size_t at_ = 0;
    int line_ = 0;
};

// Parses a whole script into its steps. Throws ScriptError.
std::vector<ScriptStep> parseScript(std::string_view text);
