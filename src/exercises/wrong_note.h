#pragma once
// The wrong-note exercise's parts: the choice of a question and the layout of a tune on the
// two staves.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/context.h"

// One note's place: its glyph is drawn at (boxLeft + 5, anchorY); the box is framed,
// hit-tested and inverted (edges inclusive).
struct NoteCell {
    int16_t anchorY = 0;
    int16_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
};

struct WrongNoteQuestion {
    int melody = 1;       // 1..17
    int offset = 0;       // 0 .. 9 - level
    int wrongNote = 1;    // the note (from 1) that sounds wrong; never a rest
    int wrongPitch = 1;   // 1..9, never the note's true digit
    std::string working;  // the tune as written: at levels 1..4 the wrong note is written wrong too
};

// Draws a question with randomBelow: the tune, the offset, the wrong note, then works out
// the wrong pitch.
WrongNoteQuestion chooseWrongNoteQuestion(Context& ctx, int level);

// Lays the tune out on the two staves; cells[k - 1] is note k.
std::vector<NoteCell> layOutMelody(const std::string& melody);
