#pragma once
// The picture slots, one for each of the program's picture files: how large a picture each may be, where in
// imageBuffer it is loaded and which element it must not reach, and the background colour of the screens that show
// it. The sizes are the free areas that the screens leave at the places where they put the picture (the first place
// named); korvex-image refuses anything larger.

#include <cstddef>

#include "platform/images.h"

struct SlotLimits {
    int slot;
    int maxWidth, maxHeight;
    int start;       // imageBuffer element the screen loads it at
    int end;         // first element its block must not reach
    int background;  // the screen's background colour under it
    const char* use;
};

constexpr int kSlotCount = kPictureFiles;

// Slot n (1..kSlotCount); nullptr for any other n.
const SlotLimits* slotLimits(int n);

// imageBuffer elements that a block of that size takes (2 words of size, then the planes).
constexpr long blockWords(long width, long height) {
    return 2 + 2 * height * ((width + 7) / 8);
}
// Bytes of the block: the image file's data length.
constexpr long blockBytes(long width, long height) {
    return 4 + 4 * height * ((width + 7) / 8);
}
