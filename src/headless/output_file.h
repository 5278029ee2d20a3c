#pragma once
// The headless runner's output files (shots, texts, the tones). Each is written whole through a
// temporary file of a unique name beside it, renamed over it: a failed write leaves the old file
// as it was and never a half-written one. A symbolic link stands for the file it points to (the
// link stays); a replaced file keeps its permission bits. Only a regular file is ever replaced:
// a FIFO or a device is refused without being opened, so nothing blocks on it, and a read-only
// file is refused.

#include <string>
#include <string_view>

// Why the file could not be written, or empty when it can be (it is a regular writable file or
// does not exist yet, and its directory takes a new file: this creates and removes one there).
std::string outputFileProblem(const std::string& path);

// Writes the whole file; returns why it could not, or empty when it is written.
std::string writeOutputFile(const std::string& path, std::string_view bytes);
