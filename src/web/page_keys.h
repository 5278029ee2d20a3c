#pragma once
// The PC keys of the browser's keys, by their KeyboardEvent.code.

#include <string_view>

#include "frontend/pc_keyboard.h"

// The PC key that a press of the browser's key gives, the keypad's keys as themselves;
// PcKey::Other for a key that arrives as typed text (the keypad's digits and its period with Num
// Lock on) or that the program does not read.
frontend::PcKey pcKeyOfCode(std::string_view code, bool numLock);
