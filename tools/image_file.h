#pragma once
// Image files ("KORVEXn.KVX") as the tools see them: a 7-byte header (0xFD, segment, offset,
// data length, little-endian) and one block: width and height as 16-bit words, then each
// row's four colour planes, leftmost pixel in the most significant bit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A picture in the 16 colours: one colour index 0..15 per pixel, row after row.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The block bytes of a picture (what the program keeps in imageBuffer).
std::vector<uint8_t> encodeBlock(const IndexedImage& image);
// The whole image file: header and block.
std::vector<uint8_t> encodeImageFile(const IndexedImage& image);

struct DecodedImageFile {
    std::optional<IndexedImage> image;
    std::string error;  // why the bytes are not an image file, when image is empty
};
// Reads an image file. Bytes that are not one (no 0xFD marker, shorter than the header or than
// the header says,
// a block that does not hold the rows its size needs, a size of 0 or larger than the screen)
// give an error and no image.
DecodedImageFile decodeImageFile(const std::vector<uint8_t>& bytes);

// The slot an image file's name stands for ("KORVEX12.KVX", any case): 1..35, or 0.
int slotOfFileName(const std::string& fileName);
