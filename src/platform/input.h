#pragma once
// The pointer and the keyboard: every waiting loop of the program polls through pollInput.

#include "platform/context.h"

void pollInput(Context& ctx);
// What a request to end does, the one rule for every wait: told to end at once (a signal), the
// program ends (ProgramEnd, terminated); a close of the window ends it too, unless a screen
// keeps closes for itself (deferClose), which then finds closePending set.
void passEndRequests(Context& ctx);
void showPointer(Context& ctx);
void hidePointer(Context& ctx);
void setPointerPosition(Context& ctx, int x, int y);
bool pointInRect(const Context& ctx, int x1, int x2, int y1, int y2);
void showHiddenMessage(Context& ctx);
// The text the hidden screen shows, unscrambled (code page 437).
std::string hiddenMessageText();
