#pragma once
#include "platform/context.h"

// Draws the menu over the top of the screen (y 0..206), waits for a click on one of its
// targets and sets menuChoice: 10 * row + level box - 1 (10..79), 100 for QUIT, 100 + 10 * row
// for a row's help (110..170). Returns with the pointer hidden and the menu still shown.
void runMainMenu(Context& ctx);
