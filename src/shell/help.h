#pragma once
#include <string_view>

#include "platform/context.h"

// The help screen of the family menuChoice names (110 rhythm, 120 pitch contour, ..., 170
// intervals), drawn over the menu: the upper part grey with the family's name and a few
// lines of explanation, and for rhythm, bar lines and listening a legend of note glyphs.
// Closes on a fresh left click or Enter (a button still held when it opens must be released
// first; the right button does not close it). Whatever the legend covered below the menu is
// put back. Returns with the pointer hidden.
void showHelp(Context& ctx);

// Clears columns 2..79 of text row helpLineRow, prints the text from column 3 and moves
// helpLineRow to the next row.
void printHelpLine(Context& ctx, int& helpLineRow, std::string_view text);
