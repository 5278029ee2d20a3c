#pragma once
#include "platform/context.h"

// The help screen of the family menuChoice names (110..170).
void showHelp(Context& ctx);
