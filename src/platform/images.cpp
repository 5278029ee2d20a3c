#include "platform/images.h"

#include "platform/files.h"

std::string imageFileName(int n) {
    return "KORVEX" + std::to_string(n) + ".KVX";
}

namespace {

constexpr size_t kHeader = 7;

// The block length of a well-formed image file, or -1.
long blockLength(const std::vector<uint8_t>& file) {
    if (file.size() < kHeader || file[0] != 0xFD) return -1;
    const size_t length = file[5] | (static_cast<size_t>(file[6]) << 8);
    if (file.size() - kHeader < length) return -1;  // shorter than the header says
    return static_cast<long>(length);
}

}  // namespace

bool imageFileUsable(const PlatformState& platform, const std::string& name) {
    const auto path = findDataFile(platform, name);
    if (!path) return false;
    const auto bytes = readWholeFile(*path);
    if (!bytes) return false;
    const long length = blockLength(*bytes);
    return length >= 0 && (length + 1) / 2 <= kImageBufferWords - 1;
}

bool loadImageBytes(ProgramState& state, const std::vector<uint8_t>& file, int start) {
    const long signedLength = blockLength(file);
    if (signedLength < 0) return false;
    const size_t length = static_cast<size_t>(signedLength);
    if (start < 0 || start >= kImageBufferWords) return false;
    if ((length + 1) / 2 > static_cast<size_t>(kImageBufferWords - start)) return false;
    for (size_t i = 0; i < length; ++i) {
        uint16_t& word = state.imageBuffer[start + i / 2];
        const uint16_t byte = file[kHeader + i];
        word = (i % 2) ? static_cast<uint16_t>((word & 0x00FF) | (byte << 8))
                       : static_cast<uint16_t>((word & 0xFF00) | byte);
    }
    return true;
}

void loadImage(Context& ctx, int slot, int start) {
    if (slot < 1 || slot > 25 || !ctx.state.presentFlags[slot]) return;
    int n = slot;
    if (ctx.state.englishMode && slot == 3) n = 26;
    if (ctx.state.englishMode && slot == 2) n = 27;
    const auto path = findDataFile(ctx.platform, imageFileName(n));
    if (!path) return;
    const auto bytes = readWholeFile(*path);
    if (bytes) loadImageBytes(ctx.state, *bytes, start);
}
