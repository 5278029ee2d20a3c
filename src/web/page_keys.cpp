/*
 * Turns a browser's key code into a PC key: first by the table of names, then by a prefix and a
 * digit, and last by taking back the keypad keys that type text under Num Lock. A code that
 * nothing matches gives PcKey::Other.
 */
#include "web/page_keys.h"

#include <array>
#include <utility>

using frontend::PcKey;

namespace {

// Counts on PcKey numbering F1 to F10 and Keypad0 to Keypad9 without gaps.
constexpr PcKey shifted(PcKey first, int by) {
    return static_cast<PcKey>(static_cast<int>(first) + by);
}

constexpr std::array<std::pair<std::string_view, PcKey>, 18> kNamedKeys = {{
    {"Enter", PcKey::Enter},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"Escape", PcKey::Escape},
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"NumpadDecimal", PcKey::KeypadPeriod},
    {"NumpadEnter", PcKey::KeypadEnter},
    {"F10", shifted(PcKey::F1, 9)},
    {"Numpad0", PcKey::Keypad0},
}};

// The key of a code that ends in one digit after prefix ("F1" .. "F9", "Numpad1" .. "Numpad9").
bool numbered(std::string_view code, std::string_view prefix, int& digit) {
    // Exactly one digit may follow, and not 0, so "F10" and "Numpad0" fail here and stand in the
    // table instead.
    if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) return false;
    const char c = code.back();
    if (c < '1' || c > '9') return false;
    digit = c - '0';
    return true;
}

}  // namespace

PcKey pcKeyOfCode(std::string_view code, bool numLock) {
    PcKey key = PcKey::Other;
    int digit = 0;
    for (const auto& [name, named] : kNamedKeys)
        if (code == name) key = named;
    if (numbered(code, "F", digit)) key = shifted(PcKey::F1, digit - 1);
    if (numbered(code, "Numpad", digit)) key = shifted(PcKey::Keypad0, digit);
    // With Num Lock on, "Numpad7" gives Other; with it off, the key seven after Keypad0.
    // KeypadEnter is kept either way.
    const bool keypadText = key == PcKey::KeypadPeriod ||
                            (key >= PcKey::Keypad0 && key <= shifted(PcKey::Keypad0, 9));
    return numLock && keypadText ? PcKey::Other : key;
}
