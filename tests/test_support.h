#pragma once
// Small helpers shared by the tests: a temporary directory and image files made from blocks.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "platform/context.h"

// A fresh directory of the test's own under the system's temporary directory, made under a
// unique name that nothing else holds, and removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvex-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& name, const std::string& text) const {
        write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

private:
    std::filesystem::path path_;
};

// An image file holding a w x h block of one colour.
inline std::vector<uint8_t> solidImageFile(int w, int h, int colour) {
    const int rowBytes = (w + 7) / 8;
    std::vector<uint8_t> block = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8),
                                  static_cast<uint8_t>(h & 0xFF), static_cast<uint8_t>(h >> 8)};
    for (int r = 0; r < h; ++r)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b < rowBytes; ++b) {
                uint8_t bits = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (b * 8 + bit < w && (colour & (1 << plane))) bits |= static_cast<uint8_t>(0x80 >> bit);
                block.push_back(bits);
            }
    std::vector<uint8_t> file(7 + block.size());
    file[0] = 0xFD;
    file[2] = 0xA0;
    file[5] = static_cast<uint8_t>(block.size() & 0xFF);
    file[6] = static_cast<uint8_t>(block.size() >> 8);
    std::copy(block.begin(), block.end(), file.begin() + 7);
    return file;
}
