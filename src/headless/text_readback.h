#pragma once
// Reads the 25 text rows back from a page's pixels.

#include <array>
#include <string>

#include "platform/page.h"

// Each row as UTF-8, trailing blanks removed: a cell that is exactly one character of the
// font in one colour on black reads as that character, an all-black cell as a blank, any
// other cell as U+FFFD.
std::array<std::string, 25> readTextRows(const Page& page);
