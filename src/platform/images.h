#pragma once
// Image files ("KORVEXn.KVX") and their loading into the image buffer.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/context.h"

std::string imageFileName(int n);

// Copies the block of an image file into imageBuffer from element start. A file shorter than
// its header says, without the 0xFD marker, or too large for the buffer from start is not
// loaded: the buffer stays as it was and false is returned.
bool loadImageBytes(ProgramState& state, const std::vector<uint8_t>& file, int start);

// Whether the program's data file of that name exists and holds a well-formed image that
// fits in the image buffer: the presence test of the image slots. A malformed file counts as
// missing, so no screen ever shows a stale picture in its place.
bool imageFileUsable(const PlatformState& platform, const std::string& name);

// Loads the image that slot stands for (English files for slots 2 and 3 in English mode),
// when presentFlags says it exists.
void loadImage(Context& ctx, int slot, int start);
