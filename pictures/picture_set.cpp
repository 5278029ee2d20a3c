/*
 * Turns a slot number into a finished picture by drawing it on an in-memory screen. The table
 * gives each slot its rectangle, background and drawing function; a fresh device and context are
 * made for each request, so nothing carries over from one picture to the next. drawnPage hands
 * back the whole page, while makeImageFile cuts out the rectangle and puts a header before it.
 */
#include "pictures/picture_set.h"

#include "headless/headless_device.h"
#include "pictures/drawings.h"
#include "platform/graphics.h"

namespace {

// The functions paint at fixed screen positions, so a rectangle here must match its drawing:
// whatever falls outside is cut off. Lookup goes by the slot field, not by position in the table.
constexpr PictureDesign kDesigns[] = {
    {1, 10, 10, 380, 136, 0, drawTitleLogo},           {2, 5, 290, 630, 30, 0, drawGreetingFrench},
    {3, 100, 100, 290, 46, 0, drawSubtitleFrench},     {4, 0, 150, 640, 120, 0, drawKeyboardBand},
    {5, 0, 165, 80, 145, 11, drawIntervalsClef},       {6, 270, 258, 370, 92, 11, drawTuningFork},
    {7, 396, 46, 236, 202, 11, drawListeningBlink},    {8, 460, 50, 176, 200, 10, drawPitchMascot},
    {9, 460, 30, 176, 220, 10, drawPitchHop},          {10, 10, 10, 184, 240, 15, drawRhythmMascot},
    {11, 10, 10, 184, 240, 15, drawRhythmBlink},       {12, 449, 160, 180, 150, 14, drawWrongNoteMascot},
    {13, 0, 122, 144, 152, 13, drawBarLinesMascot},    {14, 65, 145, 54, 24, 13, drawBarLinesWink},
    {15, 440, 0, 192, 220, 0, drawAnnouncementMascot}, {16, 275, 217, 354, 83, 11, drawPodium},
    {17, 408, 131, 80, 91, 11, drawPodiumFigure},      {18, 0, 14, 62, 78, 14, drawWrongNoteHeading4},
    {19, 0, 14, 62, 78, 14, drawWrongNoteHeading3},    {20, 0, 14, 62, 78, 13, drawBarLinesHeading4},
    {21, 0, 14, 62, 78, 13, drawBarLinesHeading3},     {22, 413, 69, 227, 281, 11, drawIntervalsMascot},
    {23, 419, 123, 220, 227, 15, drawKeyMascot},       {24, 405, 0, 65, 123, 15, drawKeySignatureClef},
    {25, 392, 48, 240, 200, 11, drawListeningMascot},  {26, 100, 100, 290, 46, 0, drawSubtitleEnglish},
    {27, 5, 290, 630, 30, 0, drawGreetingEnglish},     {28, 100, 100, 290, 46, 0, drawSubtitleGerman},
    {29, 5, 290, 630, 30, 0, drawGreetingGerman},      {30, 100, 100, 290, 46, 0, drawSubtitleSpanish},
    {31, 5, 290, 630, 30, 0, drawGreetingSpanish},     {32, 100, 100, 290, 46, 0, drawSubtitleItalian},
    {33, 5, 290, 630, 30, 0, drawGreetingItalian},     {34, 100, 100, 290, 46, 0, drawSubtitleDutch},
    {35, 5, 290, 630, 30, 0, drawGreetingDutch},
};

}  // namespace

const PictureDesign* pictureDesign(int n) {
    for (const auto& d : kDesigns)
        if (d.slot == n) return &d;
    return nullptr;
}

namespace {

// The background goes on first because the cut-out rectangle includes the pixels the drawing
// leaves bare.
void drawOnPage(Context& ctx, const PictureDesign& d) {
    fillBox(ctx, 0, 0, kScreenWidth - 1, kScreenHeight - 1, d.background);
    d.draw(ctx);
}

}  // namespace

Page drawnPage(int n) {
    HeadlessDevice device;
    Context ctx(device);
    if (const PictureDesign* d = pictureDesign(n)) drawOnPage(ctx, *d);
    return ctx.platform.pages[0];
}

// Returns an empty vector for an unknown slot. The length is stored in two bytes, low byte first,
// so it must stay below 65536; the largest picture, slot 4, needs 38404.
std::vector<uint8_t> makeImageFile(int n) {
    const PictureDesign* d = pictureDesign(n);
    if (!d) return {};
    HeadlessDevice device;
    Context ctx(device);
    drawOnPage(ctx, *d);
    constexpr int kStart = 1;
    saveBlock(ctx, d->x, d->y, d->x + d->width - 1, d->y + d->height - 1, kStart);
    const auto& words = ctx.state.imageBuffer;
    // Each row is rounded up to whole bytes, at four bits a pixel. Slot 14, 54 by 24, takes 7
    // bytes for each of the four bits: 4 + 4 * 24 * 7 = 676.
    const size_t length = 4 + 4 * static_cast<size_t>(d->height) * ((d->width + 7) / 8);
    std::vector<uint8_t> file = {
        0xFD, 0, 0, 0, 0, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
    for (size_t i = 0; i < length; ++i) {
        // Reading starts at the index given to saveBlock. Even i takes a word's low byte and odd i
        // its high byte, so bytes 0 and 1 both come from words[1].
        const uint16_t word = words[kStart + i / 2];
        file.push_back(static_cast<uint8_t>(i % 2 ? word >> 8 : word & 0xFF));
    }
    return file;
}
