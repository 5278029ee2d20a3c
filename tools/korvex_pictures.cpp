// korvex-pictures OUTDIR [--icons DIR] [--preview DIR]: draws the program's 35 pictures and
// writes them as OUTDIR/KORVEX1.KVX .. KORVEX35.KVX; with --icons also the program's icon as
// DIR/korvex-N.png for N = 48, 64, 128 and 256; with --preview each picture as a PNG,
// enlarged, and the page it was drawn on.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <png.h>

#include "headless/png.h"
#include "pictures/icon.h"
#include "pictures/picture_set.h"
#include "pictures/slots.h"
#include "platform/files.h"
#include "platform/images.h"
#include "platform/page_colours.h"
#include "tools/image_file.h"

namespace fs = std::filesystem;

namespace {

// Through a temporary file of its own beside the file, never a fixed name (see replaceFile).
bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    return replaceFile(path.string(), bytes);
}

void writePreview(const fs::path& dir, int n, const IndexedImage& image) {
    const int k = std::max(2, std::min(6, 720 / std::max(image.width, image.height)));
    std::vector<uint8_t> big(static_cast<size_t>(image.width) * k * image.height * k);
    for (int y = 0; y < image.height * k; ++y)
        for (int x = 0; x < image.width * k; ++x)
            big[static_cast<size_t>(y) * image.width * k + x] = image.at(x / k, y / k);
    writeFile(dir / ("picture" + std::to_string(n) + ".png"),
              encodeIndexedPng(big.data(), image.width * k, image.height * k));
    const Page page = drawnPage(n);
    writeFile(dir / ("page" + std::to_string(n) + ".png"),
              encodeIndexedPng(page.data(), kScreenWidth, kScreenHeight));
}

bool writeIcon(const fs::path& path, int size) {
    const std::vector<int> icon = drawIcon(size);
    std::vector<uint8_t> rgba;
    for (int p : icon) {
        const PageColour c = kPageColours[p < 0 ? 0 : p];
        rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<uint8_t>(p < 0 ? 0 : 255)});
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr)) return false;
    std::vector<uint8_t> file(bytes);
    if (!png_image_write_to_memory(&image, file.data(), &bytes, 0, rgba.data(), 0, nullptr)) return false;
    file.resize(bytes);
    return writeFile(path, file);
}

}  // namespace

int main(int argc, char** argv) {
    // The program name and OUTDIR make 2, and each option adds a pair, so a valid argc is even.
    // The loop below can therefore count on a value after each option.
    if (argc < 2 || argc % 2 != 0) {
        std::cerr << "usage: korvex-pictures OUTDIR [--icons DIR] [--preview DIR]\n";
        return 2;
    }
    const fs::path out = argv[1];
    std::string icons, preview;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--icons") icons = argv[i + 1];
        else if (option == "--preview") preview = argv[i + 1];
        else {
            std::cerr << "korvex-pictures: unknown option " << option << "\n";
            return 2;
        }
    }
    // The error_code overload keeps create_directories from throwing; if OUTDIR could not be made,
    // the picture writes below fail and are reported.
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!preview.empty()) fs::create_directories(preview, ec);
    // Once set to 1 the status stays so, but the work goes on: one bad icon or picture does not
    // stop the rest.
    int status = 0;
    if (!icons.empty()) {
        fs::create_directories(icons, ec);
        for (int size : {48, 64, 128, 256})
            if (!writeIcon(fs::path(icons) / ("korvex-" + std::to_string(size) + ".png"), size)) {
                std::cerr << "korvex-pictures: cannot write the " << size << " pixel icon\n";
                status = 1;
            }
    }
    for (int n = 1; n <= kSlotCount; ++n) {
        const std::vector<uint8_t> file = makeImageFile(n);
        // The finished bytes are read back with the tools' own decoder, which proves them readable
        // and supplies the size for the limit check and the pixels for the preview.
        const DecodedImageFile decoded = decodeImageFile(file);
        const SlotLimits* limits = slotLimits(n);
        if (!decoded.image) {
            std::cerr << "korvex-pictures: picture " << n << ": " << decoded.error << "\n";
            status = 1;
            continue;
        }
        const IndexedImage& image = *decoded.image;
        // The same limits as in pngToImageFile: a block that finishes exactly at end still fits. A
        // picture that fails is skipped before anything is written for it.
        if (image.width > limits->maxWidth || image.height > limits->maxHeight ||
            limits->start + blockWords(image.width, image.height) > limits->end) {
            std::cerr << "korvex-pictures: picture " << n << " (" << image.width << "x" << image.height
                      << ") does not fit its place: " << limits->use << "\n";
            status = 1;
            continue;
        }
        if (!writeFile(out / imageFileName(n), file)) {
            std::cerr << "korvex-pictures: cannot write " << (out / imageFileName(n)).string() << "\n";
            status = 1;
        }
        if (!preview.empty()) writePreview(preview, n, image);
    }
    return status;
}
