#include "tools/image_file.h"

#include <cctype>

#include "pictures/slots.h"
#include "platform/page.h"

namespace {

constexpr size_t kHeaderBytes = 7;

// Low byte first: 640 is 0x0280 and is written as 0x80, 0x02.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Reads two bytes without a check; the caller must know that at + 1 lies inside the data.
unsigned get16(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (static_cast<unsigned>(bytes[at + 1]) << 8);
}

}  // namespace

// After width and height, each row holds its four planes one after the other, each padded to whole
// bytes: a row 10 pixels wide takes 4 * 2 = 8 bytes. Only the low four bits of a pixel are kept.
std::vector<uint8_t> encodeBlock(const IndexedImage& image) {
    const int planeBytes = (image.width + 7) / 8;
    std::vector<uint8_t> out;
    out.reserve(4 + 4 * static_cast<size_t>(image.height) * planeBytes);
    put16(out, static_cast<unsigned>(image.width));
    put16(out, static_cast<unsigned>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b < planeBytes; ++b) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = 8 * b + bit;
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the second byte.
                    // The width test comes first, so padding bits stay 0 and no pixel beyond the
                    // row is read.
                    if (x < image.width && ((image.at(x, y) >> plane) & 1)) byte |= static_cast<uint8_t>(0x80 >> bit);
                }
                out.push_back(byte);
            }
    return out;
}

std::vector<uint8_t> encodeImageFile(const IndexedImage& image) {
    const std::vector<uint8_t> block = encodeBlock(image);
    std::vector<uint8_t> out = {0xFD};
    put16(out, 0);  // segment and offset: not used by the program
    put16(out, 0);
    put16(out, static_cast<unsigned>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

DecodedImageFile decodeImageFile(const std::vector<uint8_t>& bytes) {
    DecodedImageFile result;
    if (bytes.empty() || bytes[0] != 0xFD) {
        result.error = "not an image file (no 0xFD marker)";
        return result;
    }
    if (bytes.size() < kHeaderBytes) {
        result.error = "too short for an image file: its header takes " + std::to_string(kHeaderBytes) +
                       " bytes, the file has " + std::to_string(bytes.size()) +
                       (bytes.size() == 1 ? " byte" : " bytes");
        return result;
    }
    const size_t length = get16(bytes, 5);
    if (bytes.size() - kHeaderBytes < length) {
        result.error = "shorter than its header says (" + std::to_string(bytes.size() - kHeaderBytes) +
                       " data bytes of " + std::to_string(length) + ")";
        return result;
    }
    if (length < 4) {
        result.error = "its block has no size";
        return result;
    }
    IndexedImage image;
    image.width = static_cast<int>(get16(bytes, kHeaderBytes));
    image.height = static_cast<int>(get16(bytes, kHeaderBytes + 2));
    if (image.width == 0 || image.height == 0 || image.width > kScreenWidth || image.height > kScreenHeight) {
        result.error = "its block is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                       " pixels, not a picture for the 640x350 screen";
        return result;
    }
    const size_t planeBytes = (static_cast<size_t>(image.width) + 7) / 8;
    const size_t needed = 4 + 4 * planeBytes * static_cast<size_t>(image.height);
    if (length < needed) {
        result.error = "its block holds " + std::to_string(length) + " bytes; a " + std::to_string(image.width) +
                       "x" + std::to_string(image.height) + " picture needs " + std::to_string(needed);
        return result;
    }
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    const size_t data = kHeaderBytes + 4;
    for (int y = 0; y < image.height; ++y)
        for (int plane = 0; plane < 4; ++plane)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t byte = bytes[data + (static_cast<size_t>(y) * 4 + plane) * planeBytes + x / 8];
                if (byte & (0x80 >> (x % 8)))
                    image.pixels[static_cast<size_t>(y) * image.width + x] |= static_cast<uint8_t>(1 << plane);
            }
    result.image = std::move(image);
    return result;
}

// Returns 0 for any name that is no slot's. Case does not matter: "korvex7.kvx" gives 7.
int slotOfFileName(const std::string& fileName) {
    std::string name;
    for (char c : fileName) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string prefix = "KORVEX", suffix = ".KVX";
    // The length must exceed prefix and suffix together, so at least one character is left between
    // them and digits[0] below exists.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // A leading zero is refused, so "KORVEX07.KVX" does not become a second name for slot 7.
    if (digits.size() > 2 || digits[0] == '0') return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return (n >= 1 && n <= kSlotCount) ? n : 0;
}
