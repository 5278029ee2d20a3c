// The staff headings: a treble clef, on the staff's own line pieces, and for the staves of
// the reading exercises the time signature.
#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/staff_signs.h"
#include "platform/graphics.h"

namespace {

struct Heading {
    int x, y;  // the heading's place
    int width;
    int firstLine;  // y of the staff's top line, relative to the heading
    int spacing;    // pixels from one line to the next
    int thickness;  // rows of each line
    int lineColour;
    int inkColour;
    int linesFrom;  // x, relative to the heading, where its line pieces begin
};

void drawHeadingLines(Context& ctx, const Heading& h) {
    for (int i = 0; i < 5; ++i) {
        const int y = h.y + h.firstLine + i * h.spacing;
        fillBox(ctx, h.x + h.linesFrom, y, h.x + h.width - 1, y + h.thickness - 1, h.lineColour);
    }
}

double gLine(const Heading& h) {
    return h.y + h.firstLine + 3 * h.spacing + (h.thickness - 1) / 2.0;
}

// The headings of the two reading exercises: clef and time signature on a staff of 10-pixel
// spaces, 62 pixels wide so that the first note, at 65 or 70, keeps a gap.
void drawReadingHeading(Context& ctx, int lineColour, int beats) {
    const Heading h{0, 14, 62, 16, 10, 1, lineColour, 0, 4};
    drawHeadingLines(ctx, h);
    const int clefLeft = 8;
    drawTrebleClef(ctx, clefLeft, gLine(h), h.spacing, h.inkColour);
    drawTimeSignature(ctx, h.x + 62 - kTimeSignatureWidth - 3, h.y + h.firstLine, beats, h.inkColour);
}

}  // namespace

void drawWrongNoteHeading4(Context& ctx) {
    drawReadingHeading(ctx, 1, 4);
}
void drawWrongNoteHeading3(Context& ctx) {
    drawReadingHeading(ctx, 1, 3);
}
void drawBarLinesHeading4(Context& ctx) {
    drawReadingHeading(ctx, 14, 4);
}
void drawBarLinesHeading3(Context& ctx) {
    drawReadingHeading(ctx, 14, 3);
}

void drawKeySignatureClef(Context& ctx) {
    const Heading h{405, 0, 65, 30, 20, 1, 9, 0, 8};
    drawHeadingLines(ctx, h);
    drawTrebleClef(ctx, h.x + 5, gLine(h), h.spacing, h.inkColour, 0.42, 0.96);
}

void drawIntervalsClef(Context& ctx) {
    const Heading h{0, 165, 80, 25, 20, 4, 3, 0, 6};
    drawHeadingLines(ctx, h);
    drawTrebleClef(ctx, h.x + 20, gLine(h), h.spacing, h.inkColour, 1.55, 0.92);
}
