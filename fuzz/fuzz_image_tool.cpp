// Feeds arbitrary bytes to korvex-image's readers: as a PNG (mapped to the 16 colours and
// written as an image file) and as an image file (decoded and written as a PNG). What the
// tool writes reads back pixel for pixel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "headless/png.h"
#include "pictures/slots.h"
#include "platform/program_state.h"
#include "tools/image_file.h"
#include "tools/png_convert.h"

namespace {

void pngToImageFile(const std::vector<uint8_t>& bytes, int backgroundColour) {
    const PngPicture png = readPng(bytes, kScreenWidth, kScreenHeight);
    if (png.rgba.empty()) {
        // Not decoded: it is no PNG (an error says why), or a larger one than asked for.
        REQUIRE(!png.error.empty() || (png.sized && (png.width > kScreenWidth || png.height > kScreenHeight)));
        return;
    }
    REQUIRE(png.rgba.size() == 4 * static_cast<size_t>(png.width) * png.height);
    // A picture whose block would not fit the image buffer is refused by the tool.
    if (blockWords(png.width, png.height) > kImageBufferWords - 1) return;
    const IndexedImage image = indexedFromRgba(png, backgroundColour);
    const DecodedImageFile again = decodeImageFile(encodeImageFile(image));
    REQUIRE(again.image && again.image->pixels == image.pixels);
}

void imageFileToPng(const std::vector<uint8_t>& bytes) {
    const DecodedImageFile decoded = decodeImageFile(bytes);
    if (!decoded.image) return;
    const IndexedImage& image = *decoded.image;
    REQUIRE(encodeBlock(image).size() <= bytes.size());  // it was read from those bytes
    const PngPicture png = readPng(encodeIndexedPng(image.pixels.data(), image.width, image.height), kScreenWidth,
                                   kScreenHeight);
    REQUIRE(png.width == image.width && png.height == image.height);
    REQUIRE(indexedFromRgba(png, 0).pixels == image.pixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    pngToImageFile(bytes, size ? data[size - 1] & 15 : 0);
    imageFileToPng(bytes);
    return 0;
}
