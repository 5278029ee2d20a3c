#pragma once
// Where the program finds its own pictures when they are not in the current directory: the
// data folder of the build tree (beside the executable) and the installed data directory.

#include <string>
#include <vector>

// The data directories of a program whose executable is at that path: "data" beside it (the
// build tree) and the installed data directory relative to it (bin/../share/korvex).
std::vector<std::string> dataDirectoriesBeside(const std::string& executable);

// The data directories of the running program, from its executable's own location (found
// through /proc/self/exe, so neither the current directory nor the search path matters).
std::vector<std::string> programDataDirectories();
