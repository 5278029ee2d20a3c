/*
 * Lists the folders that may hold the program's data, reckoned from where the executable lies; an
 * unknown location gives an empty list.
 */
#include "app/data_directories.h"

#include <filesystem>
#include <system_error>

#ifndef KORVEX_DATA_FROM_BINARY
#define KORVEX_DATA_FROM_BINARY "../share/korvex"  // the install layout's datadir from its bindir
#endif

namespace fs = std::filesystem;

std::vector<std::string> dataDirectoriesBeside(const std::string& executable) {
    if (executable.empty()) return {};
    const fs::path folder = fs::path(executable).parent_path();
    std::vector<std::string> out;
    out.push_back((folder / "data").lexically_normal().string());
    // The default turns /opt/bin into /opt/share/korvex, while an absolute path would replace
    // folder altogether. Both entries are normalised so that the comparison below catches two
    // spellings of one directory.
    const std::string installed = (folder / KORVEX_DATA_FROM_BINARY).lexically_normal().string();
    if (installed != out.front()) out.push_back(installed);
    return out;
}

std::vector<std::string> programDataDirectories() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return dataDirectoriesBeside(self.string());
}
