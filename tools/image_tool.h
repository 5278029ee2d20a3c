#pragma once
// korvex-image IN OUT: a PNG to an image file (colours mapped to the nearest of the 16), or an
// image file to a PNG, chosen by the names' endings.

#include <ostream>
#include <string>

// Converts; messages go to err, each naming the file at fault. Returns the exit status:
// 0 done, 1 a file could not be read, converted or written, 2 a wrong command line.
int runImageTool(const std::string& in, const std::string& out, std::ostream& err);

extern const char* const kImageToolUsage;
