/*
 * Composes note and rest glyphs from the ellipse, line, box and flood-fill calls of the graphics
 * layer. Small shapes build larger ones: head and stem make a quarter note, and quarter notes
 * under a beam make the pair and the triplet. drawNoteLetter picks a glyph by its letter and then
 * fits it to the screen's staff line. Measures are multiples of r, except in the dotted half note
 * and the whole note, whose size is fixed.
 */
#include "platform/glyphs.h"

#include "platform/graphics.h"
#include "platform/rounding.h"

namespace {

constexpr int kInk = 0;

void head(Context& ctx, int x, int y, int r) {
    drawEllipse(ctx, x + r, y - r, r, kInk);
}

void stem(Context& ctx, int x, int y, int r) {
    drawLine(ctx, x + 2 * r, y - r, x + 2 * r, y - 4 * r, kInk);
}

// The figure 3 over a triplet's arch: a top stroke, the right side down, a bottom stroke back
// to the left, and the middle stroke.
void tripletFigure(Context& ctx, int x, int y, int r) {
    // With x = 100, y = 100 and r = 4 the figure spans columns 118 to 120 and rows 78 to 82, its
    // middle stroke on row 80.
    const int px = nearest(x + 4.5 * r), py = nearest(y - 5.5 * r), h = nearest(r / 2.0);
    drawLine(ctx, px, py, px + h, py, kInk);
    drawLineTo(ctx, px + h, py + r, kInk);
    drawLineTo(ctx, px, py + r, kInk);
    drawLine(ctx, px + h, py + h, px, py + h, kInk);
}

}  // namespace

void drawQuarterNote(Context& ctx, int x, int y, int r) {
    head(ctx, x, y, r);
    // The outline must be there before the fill, since its ink is the border that stops the fill;
    // drawHalfNote leaves this step out and so keeps its head hollow.
    floodFill(ctx, x + r, y - r, kInk, kInk);
    stem(ctx, x, y, r);
}

void drawHalfNote(Context& ctx, int x, int y, int r) {
    head(ctx, x, y, r);
    stem(ctx, x, y, r);
}

void drawEighthPair(Context& ctx, int x, int y, int r) {
    drawQuarterNote(ctx, x, y, r);
    drawQuarterNote(ctx, x + 4 * r, y, r);
    drawLine(ctx, x + 2 * r, y - 4 * r, x + 6 * r, y - 4 * r, kInk);
}

void drawEighthTriplet(Context& ctx, int x, int y, int r) {
    // Heads stand 3r apart, which puts the stems at x + 2r, x + 5r and x + 8r; the beam joins the
    // outer two.
    for (int i = 0; i < 3; ++i) drawQuarterNote(ctx, x + 3 * r * i, y, r);
    drawLine(ctx, x + 2 * r, y - 4 * r, x + 8 * r, y - 4 * r, kInk);
    // A flat arch from the beam's right end over to its left end; the negative end angle
    // also draws the radius back to the centre, which lies on the beam.
    drawEllipse(ctx, x + 5 * r, y - 4 * r, 3 * r, kInk, 0.0, -3.14, 0.1);
    tripletFigure(ctx, x, y, r);
}

void drawDottedHalfNote(Context& ctx, int x, int y) {
    drawEllipse(ctx, x + 5, y - 5, 5, kInk);
    drawLine(ctx, x + 10, y - 5, x + 10, y - 20, kInk);
    drawEllipse(ctx, x + 20, y - 5, 3, kInk);
    floodFill(ctx, x + 20, y - 5, kInk, kInk);
}

void drawWholeNote(Context& ctx, int x, int y) {
    drawEllipse(ctx, x + 5, y - 5, 5, kInk);
}

void drawQuarterRest(Context& ctx, int x, int y, int r) {
    drawLine(ctx, x + r, y, x, y - 3 * r, kInk);
    // With r = 4 and y = 100 the block fills rows 86 to 88 and sits on the upper end of the
    // slanted stroke.
    for (int yy = nearest(y - 3.5 * r); yy <= y - 3 * r; ++yy) drawLine(ctx, x, yy, x + 2 * r, yy, kInk);
}

void drawHalfRest(Context& ctx, int x, int y, int r) {
    fillBox(ctx, x, nearest(y - r / 1.5), x + 2 * r, y, kInk);
}

bool drawNoteLetter(Context& ctx, char letter, int x, int y, int r, const NoteLetterStyle& style) {
    switch (letter) {
        case 'N': drawQuarterNote(ctx, x, y, r); break;
        case 'B': drawHalfNote(ctx, x, y, r); break;
        case 'C': drawEighthPair(ctx, x, y, r); break;
        case 'T': drawEighthTriplet(ctx, x, y, r); break;
        case 'R': drawWholeNote(ctx, x, y); break;
        case '.': drawDottedHalfNote(ctx, x, y); break;
        case 'S': drawQuarterRest(ctx, x, y - style.quarterRestRise, r); break;
        case 'P': drawHalfRest(ctx, x, y - style.halfRestRise, r); break;
        default: return false;
    }
    // The stroke stops one pixel short of the head's box on either side: for B with x = 100 and r
    // = 5 it clears columns 101 to 109 and spares the outline at 100 and 110.
    const bool hollow = letter == 'B' || letter == 'R' || letter == '.';
    if (hollow && style.hollowClearColour >= 0)
        drawLine(ctx, x + 1, y - r, x + 2 * r - 1, y - r, style.hollowClearColour);
    return true;
}
