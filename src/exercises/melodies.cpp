/*
 * Holds the tunes as compact strings and decodes them by position. A caller takes a string from
 * melodyString, reads its metre and note count, then asks for the letter and digit of note k,
 * counting from 1; noteValueOf turns the letter into beats, tone length and time. Nothing is
 * parsed ahead or kept between calls, so the readers can be called in any order.
 */
#include "exercises/melodies.h"

#include <array>

namespace {

// Each note must take exactly two characters after a one-character metre, since notes are found by
// index alone. Rests carry a digit too, which keeps the pairs aligned.
constexpr std::array<std::string_view, kMelodyCount> kMelodies = {
    "4N0N0N0N1B2B1N0N2N1N1R0",                                              // 1
    "3B2N1B0N0N1N0N1B2N0B2N1B0N0N1N2N1.0",                                  // 2
    "4B0N0N2N2N1N2N0B0N0N2N2N1B2",                                          // 3
    "4N3N3N3N4B3B0N3N3N3N4B3B0",                                            // 4
    "4N2N2N2N2B2N1N2B3B2R1N1N1N1N1B1N0N1B2B1R0",                            // 5
    "4N3N3N3N0N3N3B3N3N3N3N0N3N3B3N3N3B3N3N3B4N3N3N4N3N4N7B3",              // 6
    "4B4B2N4N4B2N1N2N3N2N1N4N2N0B4B2N4N4B2N1N2N3N2N1N4B0",                  // 7
    "4N0N1N2N0B1N1N2B3B3B2B2N0N1N2N0B1N1N2B3B4B0P7",                        // 8
    "4S5N3N2N1B0B2N4N4N1N3N2N1B0B2N4N4N1N1N2N3B4B4N3N2B1",                  // 9
    "4N4N2B2N3N1B1N0N1N2N3N4N4B4N4N2B2N3N1B1N0N2N4N4B0P7",                  // 10
    "4P7N3N3B3N4N4B0N3N3N3N3N4N4B0N3N3B3B4B5N4N3B4B7B3P7",                  // 11
    "4N3N3N3N3N3N0N3N4B5B4B3S5N3N2N1N2N3N4N5N4N3B2B1B0P7",                  // 12
    "4S5N0N3N4B5N4N4B1N3N2N1N0N1N2N3S5N3N2N1N0N1N2N3S5N3N2N1N0N1N2N3S5P7",  // 13
    "4N3N0B3B4N5N3N5N7B5B4B3",                                              // 14
    "4N0N0N4N4N5N5B4N3N3N2N2N1N1B0",                                        // 15
    "3N0N1N2B3N3B3N5.3N4N4N4B4N3B2N1.0",                                    // 16
    "4N5N5B3B5B4N3N2N1N0N1N2N3N3N5N5B3B5B4N3N2N1N0N1N2B3",                  // 17
};

// Each slot is half a second per beat, so a dotted half note gets 3 * 0.5 = 1.5.
constexpr std::array<NoteValue, 6> kNoteValues = {{
    {'N', 1, 1, 0.5, 25, false},   // quarter note
    {'B', 2, 10, 1.0, 25, false},  // half note
    {'.', 3, 12, 1.5, 35, false},  // dotted half note
    {'R', 4, 15, 2.0, 25, false},  // whole note
    {'S', 1, 0, 0.5, 25, true},    // quarter rest
    {'P', 2, 0, 1.0, 25, true},    // half rest
}};

}  // namespace

NoteValue noteValueOf(char letter) {
    for (const NoteValue& value : kNoteValues)
        if (value.letter == letter) return value;
    // Beats, tone and time stay 0, but the default advance of 25 pixels remains.
    NoteValue unknown;
    unknown.letter = letter;
    unknown.rest = true;
    return unknown;
}

std::string_view melodyString(int number) {
    if (number < 1 || number > kMelodyCount) return "";
    return kMelodies[static_cast<size_t>(number - 1)];
}

int melodyMetre(std::string_view melody) {
    int value = 0;
    for (char c : melody) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Stops a long run of digits before the int can overflow.
        if (value > 1000) break;
    }
    return value;
}

int melodyNoteCount(std::string_view melody) {
    // size() is unsigned, so size() - 1 would wrap on an empty string.
    if (melody.empty()) return 0;
    // A last letter without its digit is not counted: "4N0B" gives (4 - 1) / 2 = 1.
    const int count = static_cast<int>((melody.size() - 1) / 2);
    return count < kMaxMelodyNotes ? count : kMaxMelodyNotes;
}

char melodyLetter(std::string_view melody, int k) {
    if (k < 1 || k > melodyNoteCount(melody)) return 0;
    // In "4N0B2", note 2 has its letter at index 3 and its digit at index 4.
    return melody[static_cast<size_t>(2 * k - 1)];
}

int melodyDigit(std::string_view melody, int k) {
    // The count check also keeps 2 * k within the string.
    if (k < 1 || k > melodyNoteCount(melody)) return 0;
    const char c = melody[static_cast<size_t>(2 * k)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}
