#include "tools/png_convert.h"

#include <png.h>

#include "platform/page_colours.h"

PngPicture readPng(const std::vector<uint8_t>& bytes, int maxWidth, int maxHeight) {
    PngPicture out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        out.error = bytes.empty() ? "empty file" : std::string("not a PNG picture (") + image.message + ")";
        png_image_free(&image);
        return out;
    }
    out.sized = true;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    if (image.width > static_cast<png_uint_32>(maxWidth) || image.height > static_cast<png_uint_32>(maxHeight)) {
        png_image_free(&image);
        return out;
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        out.error = std::string("a damaged PNG picture (") + image.message + ")";
        png_image_free(&image);
        return out;
    }
    out.rgba = std::move(rgba);
    return out;
}

int nearestColour(uint8_t r, uint8_t g, uint8_t b) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const long dr = r - kPageColours[i].r, dg = g - kPageColours[i].g, db = b - kPageColours[i].b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

IndexedImage indexedFromRgba(const PngPicture& picture, int backgroundColour) {
    IndexedImage out;
    out.width = picture.width;
    out.height = picture.height;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    const PageColour bg = kPageColours[backgroundColour & 15];
    auto blend = [](int c, int a, int under) {
        return static_cast<uint8_t>((c * a + under * (255 - a) + 127) / 255);
    };
    for (size_t i = 0; i < out.pixels.size() && 4 * i + 3 < picture.rgba.size(); ++i) {
        const uint8_t* p = &picture.rgba[4 * i];
        const int a = p[3];
        out.pixels[i] = static_cast<uint8_t>(
            nearestColour(blend(p[0], a, bg.r), blend(p[1], a, bg.g), blend(p[2], a, bg.b)));
    }
    return out;
}
