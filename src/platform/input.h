#pragma once
// The pointer and the keyboard: every waiting loop of the program polls through pollInput.

#include "platform/context.h"

// Shows the page, passes on end requests, reads the pointer and takes one key. When the poll
// before it brought nothing new (no key, the same reading) and no timed wait came between
// them, it first pauses (pauseForInput): the loop has seen all there is to see.
void pollInput(Context& ctx);
// A waiting loop has something to do at deadline_s (program clock): the next pauses end by then.
void wakeBy(Context& ctx, double deadline_s);
// A waiting loop's pause between two polls: until input arrives or the earliest deadline given
// to wakeBy comes; a deadline already passed is forgotten and no pause made, so the loop does
// what was due at once. With no deadline the pause lasts until input.
void pauseForInput(Context& ctx);
// What a request to end does, the one rule for every wait: told to end at once (a signal), the
// program ends (ProgramEnd, terminated); a close of the window ends it too, unless a screen
// keeps closes for itself (deferClose), which then finds closePending set.
void passEndRequests(Context& ctx);
void showPointer(Context& ctx);
void hidePointer(Context& ctx);
void setPointerPosition(Context& ctx, int x, int y);
bool pointInRect(const Context& ctx, int x1, int x2, int y1, int y2);
// The left button alone is down (Enter reads so too): the click that chooses.
inline bool leftButtonAlone(const Context& ctx) {
    return ctx.state.pointer.buttons == 1;
}
void showHiddenMessage(Context& ctx);
// The text the hidden screen shows, unscrambled (code page 437).
std::string hiddenMessageText();
