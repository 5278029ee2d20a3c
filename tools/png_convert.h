#pragma once
// PNG pictures to the 16 colours: reading any PNG (libpng) and mapping its colours to the
// nearest of the 16.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/image_file.h"

struct PngPicture {
    bool sized = false;  // the header was read: width and height are known
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, row after row; empty when not decoded
    std::string error;          // why it could not be read, when rgba is empty
};

// Reads a PNG from memory. Its pixels are decoded only when it is at most maxWidth x
// maxHeight; a larger one comes back sized, without pixels and without an error.
PngPicture readPng(const std::vector<uint8_t>& bytes, int maxWidth, int maxHeight);

// The colour index 0..15 nearest to an RGB colour (squared distance, ties to the lower index).
int nearestColour(uint8_t r, uint8_t g, uint8_t b);

// Maps every pixel to the nearest of the 16 colours. A partly transparent pixel is first
// blended over the background colour, so a transparent area takes the screen's background.
IndexedImage indexedFromRgba(const PngPicture& picture, int backgroundColour);
