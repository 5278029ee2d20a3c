#include "tools/image_tool.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "headless/png.h"
#include "pictures/slots.h"
#include "platform/files.h"
#include "tools/image_file.h"
#include "tools/png_convert.h"

const char* const kImageToolUsage =
    "usage: korvex-image IN OUT\n"
    "  IN.png  OUT.kvx   a PNG to an image file, its colours mapped to the nearest of the 16\n"
    "                    (an OUT named KORVEXn.KVX must fit the place of picture n)\n"
    "  IN.kvx  OUT.png   an image file to a PNG whose palette indices are the 16 colours\n";

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 640, kScreenHeight = 350;
constexpr int kWholeBuffer = 20000;  // elements 1..20000 of imageBuffer

// The suffix must be given in lower case, since only the name's characters are folded. The cast to
// unsigned char keeps tolower defined for bytes above 127.
bool endsWith(const std::string& name, const char* suffix) {
    const std::string s(suffix);
    if (name.size() < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - s.size() + i])) != s[i]) return false;
    return true;
}

std::string size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

int pngToImageFile(const std::string& in, const std::string& out, std::ostream& err) {
    const auto bytes = readWholeFile(in);
    if (!bytes) {
        err << "korvex-image: " << in << ": cannot read it\n";
        return 1;
    }
    const std::string outName = fs::path(out).filename().string();
    const SlotLimits* slot = slotLimits(slotOfFileName(outName));
    const int maxWidth = slot ? slot->maxWidth : kScreenWidth;
    const int maxHeight = slot ? slot->maxHeight : kScreenHeight;
    const long room = slot ? slot->end - slot->start : kWholeBuffer;
    PngPicture picture = readPng(*bytes, maxWidth, maxHeight);
    if (!picture.sized || (!picture.error.empty())) {
        err << "korvex-image: " << in << ": " << picture.error << "\n";
        return 1;
    }
    // Two limits: the width and height of the place, and the elements of the image buffer.
    const long words = blockWords(picture.width, picture.height);
    const std::string target = slot ? outName : std::string("an image file");
    if (picture.rgba.empty() || words > room) {
        err << "korvex-image: " << in << ": " << size(picture.width, picture.height) << " pixels is too large for "
            << target << ": ";
        if (picture.rgba.empty()) err << "it may be at most " << size(maxWidth, maxHeight) << " pixels";
        else
            err << "a picture of that size takes " << words << " elements of the image buffer, and " << target
                << " may take at most " << room;
        if (slot) err << "; its place: " << slot->use;
        err << "\n";
        return 1;
    }
    if (picture.width == 0 || picture.height == 0) {
        err << "korvex-image: " << in << ": the picture has no pixels\n";
        return 1;
    }
    const IndexedImage image = indexedFromRgba(picture, slot ? slot->background : 0);
    // Through a temporary file of its own, never a fixed name (see replaceFile).
    if (!replaceFile(out, encodeImageFile(image))) {
        err << "korvex-image: " << out << ": cannot write it\n";
        return 1;
    }
    return 0;
}

int imageFileToPng(const std::string& in, const std::string& out, std::ostream& err) {
    const auto bytes = readWholeFile(in);
    if (!bytes) {
        err << "korvex-image: " << in << ": cannot read it\n";
        return 1;
    }
    const DecodedImageFile decoded = decodeImageFile(*bytes);
    if (!decoded.image) {
        err << "korvex-image: " << in << ": " << decoded.error << "\n";
        return 1;
    }
    const IndexedImage& image = *decoded.image;
    // No colour matching is needed in this direction; the decoded indices are handed over as they
    // are.
    if (!replaceFile(out, encodeIndexedPng(image.pixels.data(), image.width, image.height))) {
        err << "korvex-image: " << out << ": cannot write it\n";
        return 1;
    }
    return 0;
}

}  // namespace

int runImageTool(const std::string& in, const std::string& out, std::ostream& err) {
    // Only the names are compared, so contents that do not match an ending are found later by the
    // reader. Two names of the same kind fall through to status 2 before any file is opened.
    if (endsWith(in, ".png") && endsWith(out, ".kvx")) return pngToImageFile(in, out, err);
    if (endsWith(in, ".kvx") && endsWith(out, ".png")) return imageFileToPng(in, out, err);
    err << "korvex-image: converts a .png to a .kvx or a .kvx to a .png (got " << in << " and " << out << ")\n"
        << kImageToolUsage;
    return 2;
}
