#pragma once
// The bar-lines exercise's parts: the level's note values, the choice of a score and its
// layout on the four staves.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/context.h"

// The first level + 1 letters of "NBCTRSP." (all eight from level 7 on).
std::string barAlphabet(int level);
int barLetterBeats(char letter);
int barLetterWidth(char letter);  // advance on the staff, in pixels

struct BarQuestion {
    int beatsPerBar = 4;
    std::string letters;        // the notes in order, level + 1 full bars of them
    std::vector<bool> endsBar;  // per note: a bar line belongs right after it
    int discarded = 0;          // scores drawn first and thrown away: they ran past the fourth staff
};

// Draws beatsPerBar (3 or 4), then the notes of level + 1 bars, with randomBelow. A score that
// would run past the fourth staff is drawn again (with the same beatsPerBar) before any of it
// is shown.
BarQuestion chooseBarQuestion(Context& ctx, int level);

// The place right after a note where the pupil may put a bar line.
struct BarGap {
    int16_t barLineHere = 0;  // 1 when the note ends a bar
    int16_t placeX = 0;       // the next note's x minus 6
    int16_t bottomY = 0;      // the bottom line of the note's staff
};

struct BarPlacedNote {
    char letter = 0;
    int16_t x = 0;
    int16_t y = 0;  // the staff's note line (the glyphs' anchor)
};

struct BarLayout {
    std::vector<BarPlacedNote> notes;
    std::vector<BarGap> gaps;  // gaps[i] is the place after notes[i]
    int endX = 65, endY = 65;  // where a next note would stand: the closing double bar is drawn from here
};

BarLayout layOutBarScore(const BarQuestion& question);
// True when every note stands on one of the four staves.
bool barScoreFits(const BarLayout& layout);
