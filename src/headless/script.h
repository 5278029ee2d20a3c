#pragma once
// The headless runner's script: one command a line, '#' starts a comment.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/device.h"

enum class StepKind { Wait, Move, Down, Up, Key, Shift, Shot, Text, End };

struct ScriptStep {
    StepKind kind = StepKind::End;
    int line = 0;           // 1-based line of the script
    double seconds = 0;     // Wait
    int x = 0, y = 0;       // Move
    int button = 1;         // Down, Up: 1 left, 2 right, 4 middle
    KeyPress key;           // Key
    bool insertKey = false; // Key: Insert flips the toggle
    int shiftFlags = 0;     // Shift
    std::string file;       // Shot, Text
};

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& message)
        : std::runtime_error("script line " + std::to_string(line) + ": " + message), line(line) {}
    int line;
};

// Parses a whole script; click and type are expanded into their steps. Throws ScriptError.
std::vector<ScriptStep> parseScript(const std::string& text);
