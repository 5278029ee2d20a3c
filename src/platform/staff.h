#pragma once
// Notes on the treble staff: a head with its accidental, and the coloured dots of a rising scale.

#include "platform/context.h"

// A staff step counts half-spaces: step 0 is middle C on its ledger line, centred at y = 292;
// each step up is 10 pixels higher.
constexpr int staffStepY(int step) {
    return 292 - 10 * step;
}

// Accidentals: -2 double flat, -1 flat, 0 none, 1 sharp, 2 double sharp.
constexpr int kLowestAccidental = -2;
constexpr int kHighestAccidental = 2;

// A light red head centred at (x, staffStepY(step)) with its accidental to the left; step 0
// also gets the cyan ledger line. An accidental outside -2..2 draws no sign.
void drawStaffNote(Context& ctx, int x, int step, int accidental);

// A head in the colour at position i (0..9) of the rising scale: centre (38i + 28, 252 - 10i).
void drawScaleDot(Context& ctx, int i, int colour);
