#pragma once
// The PC's keyboard and mouse buttons as the program reads them, for every interactive front
// end: the keys by name (giving the scan codes of platform/scan_codes.h), the 15-key buffer, the
// Insert toggle, typed text in code page 437, and the rule that makes presses into clicks. A
// front end maps its own key events to PcKey and passes them here.

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/scan_codes.h"

namespace frontend {

// The keys that do not arrive as typed text. The numbers are fixed: the browser's page sends them.
enum class PcKey : int {
    Other = 0,
    Enter = 1,
    Backspace = 2,
    Tab = 3,
    Escape = 4,
    Up = 5,
    Down = 6,
    Left = 7,
    Right = 8,
    Home = 9,
    End = 10,
    PageUp = 11,
    PageDown = 12,
    Insert = 13,
    Delete = 14,
    F1 = 20,       // F1..F10 are 20..29
    Keypad0 = 40,  // the keypad's digits 0..9 are 40..49
    KeypadPeriod = 50,
    KeypadEnter = 51,
};

struct KeyModifiers {
    bool shift = false, ctrl = false, alt = false;
    bool numLock = false;  // with it on, the keypad types digits (as text)
};

KeyPress characterKey(uint8_t character);
KeyPress extendedKey(uint8_t scanCode);

// The extended key of function key F1..F10 with the modifiers held (Alt before Ctrl before
// Shift, as the BIOS ranks them): F10 is (0, 68), Shift+F10 (0, 93), Ctrl+F10 (0, 103),
// Alt+F10 (0, 113).
KeyPress functionKey(int number, bool shift, bool ctrl, bool alt);

// The key a press of a named key gives; none for a key that arrives as typed text (the keypad's
// digits with Num Lock on) or that the program does not read. The keypad's navigation keys act
// as the arrows, Home, End, the page keys, Insert and Delete while Num Lock is off.
std::optional<KeyPress> pcKeyPress(PcKey key, KeyModifiers modifiers);

// The keys that typed text gives: each character in code page 437; a character without a
// code-page-437 form, or whose code would read as a control key (below 32, and 127), is dropped.
std::vector<KeyPress> textKeys(std::string_view utf8);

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

// The keyboard: named keys and typed text into the buffer, and the Insert toggle, which flips
// once for each press of Insert (a held Insert repeats no flip, as the PC's handler did).
class PcKeyboard {
public:
    void keyDown(PcKey key, KeyModifiers modifiers, bool repeat);
    void typed(std::string_view utf8);
    KeyPress take() { return buffer_.take(); }
    bool insertToggle() const { return insert_; }
    size_t waiting() const { return buffer_.size(); }

private:
    KeyBuffer buffer_;
    bool insert_ = false;
};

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

// A timed wait begins. Outside a waiting loop the program reads no buttons until its next
// reading: what waits to be handled is taken first (takeWaiting: the front end's input that came
// before the wait, so came while the program polled), and a press begun in the wait is no click.
// Within a waiting loop (the mascot's blink) the program still polls: a press begun in the wait
// is there for the loop's next reading.
template <class TakeWaiting>
void timedWaitBegins(ButtonState& buttons, bool withinLoop, TakeWaiting&& takeWaiting) {
    if (withinLoop || !buttons.polling()) return;
    takeWaiting();
    buttons.stopPolling();
}

}  // namespace frontend
