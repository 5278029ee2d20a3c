#pragma once
// Signs written on a staff: the treble clef and the time signatures 4/4 and 3/4.

#include "platform/context.h"

// A treble clef whose curl winds round the G line (the staff's second line from the bottom)
// at gLineY, for lines spacing pixels apart; left is its leftmost x. tail is how far its foot
// reaches below the bottom line, in staff spaces.
void drawTrebleClef(Context& ctx, double left, double gLineY, double spacing, int colour, double tail = 1.55);
// The same a little smaller than the staff asks for: scale 1 is the staff's own size.
void drawTrebleClef(Context& ctx, double left, double gLineY, double spacing, int colour, double tail, double scale);

// The time signature beats/4 on a staff of 10-pixel spaces whose top line is at topLineY,
// its left edge at x.
void drawTimeSignature(Context& ctx, int x, int topLineY, int beats, int colour);
constexpr int kTimeSignatureWidth = 12;
