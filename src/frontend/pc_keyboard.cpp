/*
 * Turns named keys, typed text and mouse button changes into what the program reads. A named key
 * goes from keyDown through pcKeyPress into the buffer and typed text goes through textKeys into
 * the same buffer, so take hands out both in the order they arrived. Buttons keep to a separate
 * path: press and release maintain the held bits, and read reports those together with latched
 * presses. A call of read opens the latching and stopPolling closes it.
 */
#include "frontend/pc_keyboard.h"

#include "platform/font.h"

namespace frontend {

KeyPress characterKey(uint8_t character) {
    return {true, character, 0};
}

KeyPress extendedKey(uint8_t scanCode) {
    return {true, 0, scanCode};
}

KeyPress functionKey(int number, bool shift, bool ctrl, bool alt) {
    if (number < 1 || number > 10) return {};
    const int base = alt ? scan::kAltF1 : ctrl ? scan::kCtrlF1 : shift ? scan::kShiftF1 : scan::kF1;
    // The ten codes of a group run in sequence: F1 alone is 59, so F10 is 59 + 10 - 1 = 68.
    return extendedKey(static_cast<uint8_t>(base + number - 1));
}

namespace {

// The keypad's keys while Num Lock is off; with it on, the digits and the point come as text.
std::optional<PcKey> keypadNavigation(PcKey key) {
    switch (key) {
        case PcKey::KeypadEnter: return PcKey::Enter;
        case PcKey::KeypadPeriod: return PcKey::Delete;
        default: break;
    }
    const int digit = static_cast<int>(key) - static_cast<int>(PcKey::Keypad0);
    if (digit < 0 || digit > 9) return key;
    // Indexed by digit: key 47 is digit 7 and gives Home. Digit 5 gives Other, which pcKeyPress
    // turns into no key.
    constexpr PcKey kByDigit[10] = {PcKey::Insert, PcKey::End,   PcKey::Down, PcKey::PageDown, PcKey::Left,
                                    PcKey::Other,  PcKey::Right, PcKey::Home, PcKey::Up,       PcKey::PageUp};
    return kByDigit[digit];
}

}  // namespace

std::optional<KeyPress> pcKeyPress(PcKey key, KeyModifiers modifiers) {
    // The keypad's Enter (51) lies outside this range, so it gives Enter whatever Num Lock says.
    const bool keypad = (key >= PcKey::Keypad0 && key <= PcKey::KeypadPeriod);
    if (key == PcKey::KeypadEnter) key = PcKey::Enter;
    if (keypad) {
        if (modifiers.numLock) return std::nullopt;  // typed as text
        key = *keypadNavigation(key);
    }
    switch (key) {
        case PcKey::Enter: return characterKey(kEnterCharacter);
        case PcKey::Backspace: return characterKey(kBackspaceCharacter);
        case PcKey::Tab: return modifiers.shift ? extendedKey(scan::kShiftTab) : characterKey(kTabCharacter);
        case PcKey::Escape: return characterKey(kEscapeCharacter);
        case PcKey::Up: return extendedKey(scan::kUp);
        case PcKey::Down: return extendedKey(scan::kDown);
        case PcKey::Left: return extendedKey(scan::kLeft);
        case PcKey::Right: return extendedKey(scan::kRight);
        case PcKey::Home: return extendedKey(scan::kHome);
        case PcKey::End: return extendedKey(scan::kEnd);
        case PcKey::PageUp: return extendedKey(scan::kPageUp);
        case PcKey::PageDown: return extendedKey(scan::kPageDown);
        case PcKey::Insert: return extendedKey(scan::kInsert);
        case PcKey::Delete: return extendedKey(scan::kDelete);
        default: break;
    }
    // F10 is 29, so f is 10. Keys left over fall outside 1 to 10: Other gives 0 - 20 + 1 = -19.
    const int f = static_cast<int>(key) - static_cast<int>(PcKey::F1) + 1;
    if (f >= 1 && f <= 10) return functionKey(f, modifiers.shift, modifiers.ctrl, modifiers.alt);
    return std::nullopt;
}

std::vector<KeyPress> textKeys(std::string_view utf8) {
    std::vector<KeyPress> keys;
    for (const char32_t cp : decodeUtf8(utf8)) {
        const int c = unicodeToCp437(cp);
        if (c < 0 || isControlCode(c)) continue;
        keys.push_back(characterKey(static_cast<uint8_t>(c)));
    }
    return keys;
}

void KeyBuffer::push(KeyPress key) {
    // The newest key is the one lost; those already waiting keep their places.
    if (keys_.size() >= kCapacity) return;
    key.available = true;
    keys_.push_back(key);
}

KeyPress KeyBuffer::take() {
    if (keys_.empty()) return {};
    const KeyPress key = keys_.front();
    keys_.pop_front();
    return key;
}

void PcKeyboard::keyDown(PcKey key, KeyModifiers modifiers, bool repeat) {
    const std::optional<KeyPress> press = pcKeyPress(key, modifiers);
    if (!press) return;
    if (press->character == 0 && press->scanCode == scan::kInsert) {
        // Returning here also keeps a held Insert from filling the buffer; other held keys do
        // repeat into it.
        if (repeat) return;
        // The flip comes before the push, so it counts even when the buffer is full and the key is
        // lost.
        insert_ = !insert_;
    }
    buffer_.push(*press);
}

void PcKeyboard::typed(std::string_view utf8) {
    for (const KeyPress& key : textKeys(utf8)) buffer_.push(key);
}

void ButtonState::press(int bit) {
    held_ |= bit;
    // While polling, press(1), release(1) and read() give 1, and the read after that gives 0.
    if (polling_) pressedSinceRead_ |= bit;
}

void ButtonState::release(int bit) {
    held_ &= ~bit;
}

void ButtonState::releaseAll() {
    // A press already latched still reaches the next read.
    held_ = 0;
}

void ButtonState::stopPolling() {
    polling_ = false;
}

int ButtonState::read() {
    const int buttons = held_ | pressedSinceRead_;
    pressedSinceRead_ = 0;
    polling_ = true;
    return buttons;
}

}  // namespace frontend
