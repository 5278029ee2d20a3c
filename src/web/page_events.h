#pragma once
// The numbers the page (site/korvex-page.js) and the program share: the kinds of event the page
// queues with their fields, the bits in them, and the states of the page's audio. The page's
// script holds them in one block, which a test holds to these.

#include "platform/device.h"

namespace browser {

// The kinds of event the page queues, with their fields.
enum EventKind : int {
    kNoEvent = 0,
    kPointerMove = 1,  // a: x, b: y (CSS pixels in the canvas), c: width, d: height of the canvas
    kButtonDown = 2,   // as a move, e: button bit (kLeftButton, kRightButton, kMiddleButton)
    kButtonUp = 3,
    kKeyDown = 4,  // a: PcKey, b: modifier bits (kShiftBit ..), c: repeat
    kText = 5,     // a: one Unicode code point typed
    kFocusLost = 6,
    kShiftKeys = 7,     // a: the Shift keys held (kRightShiftFlag | kLeftShiftFlag)
    kVoicePressed = 8,  // the page's voice button was pressed: the program chooses the other voice
};

// The bits of a key's modifiers.
constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4, kNumLockBit = 8;

// A button's bit, as the program reads the buttons.
constexpr int kLeftButton = 1, kRightButton = 2, kMiddleButton = 4;

// What the page's audio does (see Browser::audioState).
enum AudioState : int { kAudioNone = 0, kAudioWaking = 1, kAudioRunning = 2 };

}  // namespace browser
