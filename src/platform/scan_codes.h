#pragma once
// The PC's keys as the program reads them from the keyboard buffer: a key that types a control
// code gives that character, an extended key gives character 0 and the scan code the BIOS gives it.

#include <cstdint>

// The characters of the keys that give control codes.
constexpr uint8_t kBackspaceCharacter = 8;
constexpr uint8_t kTabCharacter = 9;
constexpr uint8_t kEnterCharacter = 13;
constexpr uint8_t kEscapeCharacter = 27;

// The scan codes of the extended keys the program reads.
namespace scan {
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF1 = 59;       // F1..F10 are 59..68
constexpr uint8_t kShiftF1 = 84;  // Shift+F1..F10 are 84..93
constexpr uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 are 94..103
constexpr uint8_t kAltF1 = 104;   // Alt+F1..F10 are 104..113
constexpr uint8_t kAltF10 = kAltF1 + 9;
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPageUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPageDown = 81;
constexpr uint8_t kInsert = 82;
constexpr uint8_t kDelete = 83;
}  // namespace scan
