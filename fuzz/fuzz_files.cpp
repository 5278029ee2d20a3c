// Puts arbitrary bytes into real files of a directory of its own and reads them as the program
// does: as the teacher's test file and as one of the pictures (the presence check of start-up).
// The first byte chooses the picture's slot; the second the case of the names, what stands
// under them (a file, a link to one, a directory, a FIFO) and whether the file is filled with
// zeros up to the length its header gives (so that small inputs make large pictures); the rest
// are the file's bytes. Only a file, or a link to one, is read, and it reads as its bytes do; a
// picture counted present loads where its screen puts it, whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "headless/headless_device.h"
#include "pictures/slots.h"
#include "platform/images.h"
#include "teacher/plan_file.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { File, Link, Directory, Fifo };

// A directory of this run's own, removed at exit.
struct ScratchDirectory {
    std::string path = (fs::temp_directory_path() / "korvex-fuzz-XXXXXX").string();
    ScratchDirectory() { REQUIRE(::mkdtemp(path.data()) != nullptr); }
    ~ScratchDirectory() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string& directory() {
    static const ScratchDirectory scratch;
    return scratch.path;
}

void emptyDirectory() {
    for (const auto& entry : fs::directory_iterator(directory())) fs::remove_all(entry.path());
}

void writeNew(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    REQUIRE(fd >= 0);
    REQUIRE(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    REQUIRE(::close(fd) == 0);
}

void place(Kind kind, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = directory() + "/" + name;
    switch (kind) {
        case Kind::File: writeNew(path, bytes); break;
        case Kind::Link:
            writeNew(path + ".target", bytes);
            REQUIRE(::symlink((name + ".target").c_str(), path.c_str()) == 0);
            break;
        case Kind::Directory: REQUIRE(::mkdir(path.c_str(), 0755) == 0); break;
        case Kind::Fifo: REQUIRE(::mkfifo(path.c_str(), 0644) == 0); break;
    }
}

unsigned word(const std::vector<uint8_t>& bytes, size_t at) {
    return at + 1 < bytes.size() ? bytes[at] | (bytes[at + 1] << 8) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int slot = 1 + data[0] % kSlotCount;
    const bool lowerCase = data[1] & 1;
    const bool filled = data[1] & 2;
    const Kind kind = static_cast<Kind>((data[1] >> 2) & 3);
    std::vector<uint8_t> bytes(data + 2, data + size);
    if (filled && bytes.size() < 7 + word(bytes, 5)) bytes.resize(7 + word(bytes, 5));
    const bool readable = kind == Kind::File || kind == Kind::Link;

    emptyDirectory();
    const std::string testName = "T.MAS", imageName = imageFileName(slot);
    std::string placedImageName = imageName;
    if (lowerCase)
        for (char& c : placedImageName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    place(kind, lowerCase ? "t.mas" : testName, bytes);
    place(kind, placedImageName, bytes);

    HeadlessDevice device;
    auto ctx = std::make_unique<Context>(device);
    ctx->options.directory = directory();

    REQUIRE(readTestFile(*ctx, testName) == (readable ? parseTestFile(bytes) : TestPlan{}));

    if (!imageFileUsable(ctx->options, imageName, imageLoadStart(slot))) return 0;
    REQUIRE(readable);
    // Counted present: it loads at the element its screen loads it at, and its block holds the
    // rows its own size needs.
    REQUIRE(loadImageBytes(ctx->state, bytes, slotLimits(slot)->start));
    REQUIRE(word(bytes, 5) >= blockBytes(word(bytes, 7), word(bytes, 9)));
    return 0;
}
