#pragma once
// The seventeen well-known tunes of the wrong-note exercise and how their strings read: the
// metre ("4" or "3" quarter-note beats a bar), then one letter (the note value) and one digit
// (the staff step, 0 = C4 .. 9 = E5) per note, in playing order.

#include <cstdint>
#include <string_view>

constexpr int kMelodyCount = 17;
constexpr int kMaxMelodyNotes = 33;

struct NoteValue {
    char letter = 0;
    int beats = 0;         // quarter-note beats
    double toneTicks = 0;  // length of its tone in clock ticks; 0 for a rest
    double slot_s = 0;     // its share of the playing time
    int step = 25;         // horizontal advance on the staff, in pixels
    bool rest = false;
};

// The value of a letter; a letter that no tune uses has no beats, no tone and no time.
NoteValue noteValueOf(char letter);

// Tune 1..17 as stored; "" for any other number.
std::string_view melodyString(int number);

// The number the string begins with (the metre): its leading digits, 0 when there are none.
int melodyMetre(std::string_view melody);
// (length - 1) / 2 notes, at most kMaxMelodyNotes.
int melodyNoteCount(std::string_view melody);
// Note k (from 1): its letter, and its digit 0..9 (anything else reads as 0).
char melodyLetter(std::string_view melody, int k);
int melodyDigit(std::string_view melody, int k);
