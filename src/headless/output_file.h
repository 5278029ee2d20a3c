#pragma once
// The headless runner's output files (shots, texts, the tones), written as replaceFile writes
// a plan: whole, through a temporary file of a unique name beside it, never over a read-only
// file or anything but a regular file, keeping a replaced file's permission bits, through the
// user's own links; only not synced, since they can be made again.

#include <string>
#include <string_view>

// Writes the whole file; returns why it could not, or empty when it is written.
std::string writeOutputFile(const std::string& path, std::string_view bytes);
