#pragma once
// Rhythmic values (notes without pitch, and rests) drawn as small black glyphs. The anchor
// (x, y) is the lower-left corner of the note head's box: a head is the ellipse centred at
// (x + r, y - r) with horizontal radius r, and a stem stands on x + 2r and rises to y - 4r, so
// glyphs of one size drawn at one y share a baseline. All draw in colour 0 on page 0, leave
// the current point at the end of their last stroke and keep the drawing and text colours.

#include "platform/context.h"

void drawQuarterNote(Context& ctx, int x, int y, int r);
void drawHalfNote(Context& ctx, int x, int y, int r);
void drawEighthPair(Context& ctx, int x, int y, int r);
void drawEighthTriplet(Context& ctx, int x, int y, int r);
void drawDottedHalfNote(Context& ctx, int x, int y);  // a size-5 half note with its dot
void drawWholeNote(Context& ctx, int x, int y);       // size 5, hollow, no stem
void drawQuarterRest(Context& ctx, int x, int y, int r);
void drawHalfRest(Context& ctx, int x, int y, int r);

// How a screen sets the letters' glyphs on its line: how far above the notes' y its rests
// stand, and the colour that clears the staff line out of a hollow head (-1: none to clear).
struct NoteLetterStyle {
    int quarterRestRise = 0, halfRestRise = 0;
    int hollowClearColour = -1;
};

// The glyph of a note-value letter: N quarter note, B half note, C two eighths, T eighth
// triplet, R whole note, '.' dotted half note, S quarter rest, P half rest. False for any other
// letter, which draws nothing.
bool drawNoteLetter(Context& ctx, char letter, int x, int y, int r, const NoteLetterStyle& style = {});
