#pragma once
// Image files ("KORVEXn.KVX") and their loading into the image buffer.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/graphics.h"

// The program's picture files, KORVEX1.KVX onwards: the pictures' slots, the web build and the
// page take their count from here.
constexpr int kPictureFiles = 35;

std::string imageFileName(int n);
// The image file that slot stands for in the language: the title screen's pictures that carry
// words (slots 2 and 3) have a file for each language (English 27 and 26, German 29 and 28,
// Spanish 31 and 30, Italian 33 and 32, Dutch 35 and 34);
// every other slot stands for the file of its number.
int imageFileNumber(Language language, int slot);

// The imageBuffer elements where the staff headings are loaded: those of the bar-lines
// screen (slots 20 and 21) and those of the wrong-note screen (slots 18 and 19). Every other
// slot is loaded from element 1.
constexpr int kBarLinesHeadingStart = 5500;
constexpr int kWrongNoteHeadingStart = 15000;

// The element from which the screens load the picture of that slot (1..25).
int imageLoadStart(int slot);

// Whether an image file can be loaded whole from element start: it has the 0xFD marker, holds
// the length its header gives, that length covers the block's own width x height
// (4 + 4 * h * ceil(w / 8) bytes) and fits in the buffer from start.
bool imageBytesUsable(const std::vector<uint8_t>& file, int start);

// Copies the block of an image file into imageBuffer from element start. A file that is not
// usable from there (see imageBytesUsable) is not loaded: the buffer stays as it was and
// false is returned.
bool loadImageBytes(ProgramState& state, const std::vector<uint8_t>& file, int start);

// Whether the program's data file of that name exists and its image can be loaded whole from
// element start: the presence test of the image slots, each with the start element of its
// screen. A file that cannot counts as missing, so no screen ever draws stale buffer data in
// its place.
bool imageFileUsable(const ProgramOptions& options, const std::string& name, int start);

// Loads the image that slot stands for in the current language (see imageFileNumber), when
// presentFlags says it exists.
void loadImage(Context& ctx, int slot, int start);

// Loads the picture of a slot from element 1 and, when it is present, puts it at (x, y).
void putImageIfPresent(Context& ctx, int slot, int x, int y, PutMode mode = PutMode::Copy);
