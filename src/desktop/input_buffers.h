#pragma once
// The desktop's keyboard buffer and mouse buttons, kept as the PC kept them.

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/device.h"

// The keyboard buffer: keys in the order pressed, at most 15 of them (as in the PC's BIOS);
// a key pressed while it is full is lost.
class KeyBuffer {
public:
    static constexpr size_t kCapacity = 15;
    void push(KeyPress key);
    KeyPress take();  // available == false when empty
    size_t size() const { return keys_.size(); }

private:
    std::deque<KeyPress> keys_;
};

KeyPress characterKey(uint8_t character);
KeyPress extendedKey(uint8_t scanCode);

// The keys that typed text gives: each character in code page 437; a character without a
// code-page-437 form, or whose code would read as a control key (below 32, and 127), is dropped.
std::vector<KeyPress> textKeys(std::string_view utf8);

// The extended key of function key F1..F10 with the modifiers held (Alt before Ctrl before
// Shift, as the BIOS ranks them): F10 is (0, 68), Shift+F10 (0, 93), Ctrl+F10 (0, 103),
// Alt+F10 (0, 113).
KeyPress functionKey(int number, bool shift, bool ctrl, bool alt);

// The mouse buttons as the program reads them: 1 left, 2 right, 4 middle, summed. The program
// polls from one reading to its next timed wait (it then reads no buttons until the next
// reading). A press that began while it polled is reported at the next reading even when the
// button was released before it, so that a click quicker than a waiting loop's polls is never
// lost; a press that began and ended while it did not poll (while a question plays, or during a
// blink) is dropped. A button still held at a reading is always reported.
class ButtonState {
public:
    void press(int bit);
    void release(int bit);
    void releaseAll();
    void stopPolling();  // the program begins a timed wait
    bool polling() const { return polling_; }
    int read();  // the buttons held, plus those pressed since the last read while it polled

private:
    int held_ = 0;
    int pressedSinceRead_ = 0;
    bool polling_ = false;  // no reading yet: the program does not poll before its first one
};
