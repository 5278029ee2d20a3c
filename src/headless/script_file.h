#pragma once
// A script file read as the run goes, a piece at a time.

#include <string>

#include "headless/script.h"

class ScriptFile {
public:
    explicit ScriptFile(const std::string& path);  // opened(): whether it could be opened
    ~ScriptFile();
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    bool opened() const { return fd_ >= 0; }
    // A regular file can be read twice: once to look at every line, once to run it. A pipe
    // is read once, as the run goes.
    bool rereadable() const { return regular_; }
    // Back to the file's start; false when that cannot be.
    bool rewind();
    // The file's bytes from where it stands; a read that fails throws ScriptReadError.
    ScriptPieces pieces();

private:
    int fd_ = -1;
    bool regular_ = false;
};
