/*
 * Finds the picture file for a slot in the current language, checks its bytes and copies its block
 * into the shared image buffer. The copy begins only once the bytes have passed the checks. The
 * presence test and the copy rely on the same check, so they agree on what can be loaded from a
 * given element.
 */
#include "platform/images.h"

#include "platform/graphics.h"

#include "platform/files.h"

namespace {

// The title screen's pictures that carry words, in each language but French.
struct LanguagePicture {
    Language language;
    int slot, file;
};
constexpr LanguagePicture kLanguagePictures[] = {
    {Language::English, 2, 27}, {Language::English, 3, 26}, {Language::German, 2, 29},  {Language::German, 3, 28},
    {Language::Spanish, 2, 31}, {Language::Spanish, 3, 30}, {Language::Italian, 2, 33}, {Language::Italian, 3, 32},
    {Language::Dutch, 2, 35},   {Language::Dutch, 3, 34},
};

}  // namespace

int imageFileNumber(Language language, int slot) {
    for (const LanguagePicture& p : kLanguagePictures)
        if (p.language == language && p.slot == slot) return p.file;
    // French, and slots without a row, end here: German slot 3 gives 28 from the table, French
    // slot 3 gives 3.
    return slot;
}

std::string imageFileName(int n) {
    return "KORVEX" + std::to_string(n) + ".KVX";
}

int imageLoadStart(int slot) {
    switch (slot) {
        case 18:
        case 19: return kWrongNoteHeadingStart;
        case 20:
        case 21: return kBarLinesHeadingStart;
        default: return 1;
    }
}

namespace {

constexpr size_t kHeader = 7;

// Low byte first: 0x34, 0x12 reads as 0x1234. The caller makes sure that at + 1 lies inside the
// file.
size_t wordAt(const std::vector<uint8_t>& file, size_t at) {
    return file[at] | (static_cast<size_t>(file[at + 1]) << 8);
}

// The data length given by the header, or -1 when the file is not an image file that holds
// it: no marker, or shorter than its header says.
long dataLength(const std::vector<uint8_t>& file) {
    if (file.size() < kHeader || file[0] != 0xFD) return -1;
    const size_t length = wordAt(file, 5);
    // The size is at least kHeader by now, so the subtraction cannot wrap; bytes beyond the stated
    // length are allowed.
    if (file.size() - kHeader < length) return -1;
    return static_cast<long>(length);
}

// Whether the data length covers the block that its first two words describe.
bool coversItsBlock(const std::vector<uint8_t>& file, size_t length) {
    if (length < 4) return false;
    const size_t width = wordAt(file, kHeader), height = wordAt(file, kHeader + 2);
    // Width 10 and height 3 need 4 + 4 * 3 * 2 = 28 bytes.
    return length >= 4 + 4 * height * ((width + 7) / 8);
}

}  // namespace

bool imageBytesUsable(const std::vector<uint8_t>& file, int start) {
    const long signedLength = dataLength(file);
    if (signedLength < 0 || start < 0 || start >= kImageBufferWords) return false;
    const size_t length = static_cast<size_t>(signedLength);
    // An odd length takes one more element: 29 bytes need 15.
    return coversItsBlock(file, length) && (length + 1) / 2 <= static_cast<size_t>(kImageBufferWords - start);
}

bool imageFileUsable(const ProgramOptions& options, const std::string& name, int start) {
    const auto path = findDataFile(options, name);
    if (!path) return false;
    const auto bytes = readWholeFile(*path);
    return bytes && imageBytesUsable(*bytes, start);
}

bool loadImageBytes(ProgramState& state, const std::vector<uint8_t>& file, int start) {
    if (!imageBytesUsable(file, start)) return false;
    const size_t length = static_cast<size_t>(dataLength(file));
    for (size_t i = 0; i < length; ++i) {
        // Two bytes share an element, low half first: byte 3 goes to the high half of element
        // start + 1. The other half is kept, so after an odd length the last element still has its
        // old high byte.
        uint16_t& word = state.imageBuffer[start + i / 2];
        const uint16_t byte = file[kHeader + i];
        word = (i % 2) ? static_cast<uint16_t>((word & 0x00FF) | (byte << 8))
                       : static_cast<uint16_t>((word & 0xFF00) | byte);
    }
    return true;
}

void loadImage(Context& ctx, int slot, int start) {
    // The range test comes first because slot indexes presentFlags.
    if (slot < 1 || slot > 25 || !ctx.state.presentFlags[slot]) return;
    const auto path = findDataFile(ctx.options, imageFileName(imageFileNumber(currentLanguage(ctx), slot)));
    if (!path) return;
    const auto bytes = readWholeFile(*path);
    if (bytes) loadImageBytes(ctx.state, *bytes, start);
}

void putImageIfPresent(Context& ctx, int slot, int x, int y, PutMode mode) {
    loadImage(ctx, slot, 1);
    if (ctx.state.presentFlags[slot]) putImage(ctx, x, y, 1, mode);
}
