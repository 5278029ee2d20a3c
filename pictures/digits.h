#pragma once
// Large figures drawn as pixel art: 1 to 4, 12 pixels wide and 20 tall.

#include "platform/context.h"

constexpr int kBigDigitWidth = 12;
constexpr int kBigDigitHeight = 20;

void drawBigDigit(Context& ctx, int x, int y, int digit, int colour);
