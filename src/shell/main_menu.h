#pragma once
#include "platform/context.h"

// Draws the menu, waits for a click on one of its targets and sets menuChoice.
void runMainMenu(Context& ctx);
