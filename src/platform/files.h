#pragma once
// Files of the program's current directory. Names are DOS names on a case-sensitive file
// system: a name is looked up exactly first, then without regard to case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context.h"

// The path of the file of that name in the current directory, if any (never fails).
std::optional<std::string> findFile(const PlatformState& platform, std::string_view name);
// The path of one of the program's own data files: the current directory first, then the
// data directories.
std::optional<std::string> findDataFile(const PlatformState& platform, std::string_view name);

bool fileExists(const Context& ctx, std::string_view name);
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path);
// Writes the whole file through a temporary file in the same directory renamed over the old
// one, so a failure never leaves a half-written file. False when it could not be written.
bool writeWholeFile(const Context& ctx, std::string_view name, const std::vector<uint8_t>& bytes);
