// Feeds arbitrary bytes to korvex-image's readers: as a PNG (mapped to the 16 colours and
// written as an image file) and as an image file (decoded for a PNG).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/image_file.h"
#include "tools/png_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const PngPicture png = readPng(bytes, 640, 350);
    if (!png.rgba.empty()) {
        const IndexedImage image = indexedFromRgba(png, size ? data[0] & 15 : 0);
        const DecodedImageFile again = decodeImageFile(encodeImageFile(image));
        if (!again.image || again.image->pixels != image.pixels) __builtin_trap();
    }
    const DecodedImageFile decoded = decodeImageFile(bytes);
    if (decoded.image) encodeBlock(*decoded.image);
    return 0;
}
