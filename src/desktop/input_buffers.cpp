/*
 * Holds input between its arrival and the moment the program asks for it. Keys wait in a bounded
 * queue, and button presses are latched beside the held buttons so that one read reports both. The
 * free functions build the KeyPress values.
 */
#include "desktop/input_buffers.h"

#include "platform/font.h"

void KeyBuffer::push(KeyPress key) {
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

KeyPress characterKey(uint8_t character) {
    return {true, character, 0};
}

KeyPress extendedKey(uint8_t scanCode) {
    return {true, 0, scanCode};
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

KeyPress functionKey(int number, bool shift, bool ctrl, bool alt) {
    if (number < 1 || number > 10) return {};
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return extendedKey(static_cast<uint8_t>(base + number - 1));
}

void ButtonState::press(int bit) {
    held_ |= bit;
    if (polling_) pressedSinceRead_ |= bit;
}

void ButtonState::release(int bit) {
    held_ &= ~bit;
}

void ButtonState::releaseAll() {
    held_ = 0;
}

void ButtonState::stopPolling() {
    polling_ = false;
}

int ButtonState::read() {
    // The latched presses are cleared once reported while held_ stays, so a button still down
    // shows in every reading until its release. releaseAll and stopPolling leave the latched
    // presses for this line.
    const int buttons = held_ | pressedSinceRead_;
    pressedSinceRead_ = 0;
    polling_ = true;
    return buttons;
}
