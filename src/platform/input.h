#pragma once
// The pointer and the keyboard: every waiting loop of the program polls through pollInput.

#include "platform/context.h"

void pollInput(Context& ctx);
void showPointer(Context& ctx);
void hidePointer(Context& ctx);
void setPointerPosition(Context& ctx, int x, int y);
bool pointInRect(const Context& ctx, int x1, int x2, int y1, int y2);
void showHiddenMessage(Context& ctx);
// The text the hidden screen shows, unscrambled (code page 437).
std::string hiddenMessageText();
