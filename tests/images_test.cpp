/*
 * Checks how image files get from disk into the image buffer and onto the screen, and how whole
 * files are written and looked up by name. Small files are built in memory with solidImageFile,
 * damaged by the helpers where needed, and then either handed straight to loadImageBytes or placed
 * in a temporary directory. The start-up tests let startUp set the present flags, while the slot
 * test sets them by hand, since loadImage goes by them. The last tests cover replacing files,
 * matching names without regard to case and refusing paths out of the data directory.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "scene.h"
#include "shell/startup.h"
#include "test_support.h"

namespace {

TEST(ImageFileName, DecimalWithoutPadding) {
    EXPECT_EQ(imageFileName(1), "KORVEX1.KVX");
    EXPECT_EQ(imageFileName(27), "KORVEX27.KVX");
}

// The 13x5 block drawn at 100, 50 covers columns 100 to 112 and rows 50 to 54. Column 113 falls in
// the spare bits of the last byte of a row, which must not show.
TEST(LoadImage, LoadedBlockDrawsAsStored) {
    Scene scene;
    ASSERT_TRUE(loadImageBytes(scene.ctx->state, solidImageFile(13, 5, 11), 5500));
    putImage(*scene.ctx, 100, 50, 5500, PutMode::Copy);
    EXPECT_EQ(pixelAt(*scene.ctx, 100, 50), 11);
    EXPECT_EQ(pixelAt(*scene.ctx, 112, 54), 11);
    EXPECT_EQ(pixelAt(*scene.ctx, 113, 54), 0);
    EXPECT_EQ(pixelAt(*scene.ctx, 112, 55), 0);
}

struct MalformedCase {
    const char* what;
    std::vector<uint8_t> file;
    int start;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

class MalformedImageTest : public testing::TestWithParam<MalformedCase> {};

// The whole buffer is compared, so a loader that copies first and rejects afterwards fails here
// even when it returns false.
TEST_P(MalformedImageTest, IsNotLoadedAndTheBufferStaysAsItWas) {
    Scene scene;
    auto& buffer = scene.ctx->state.imageBuffer;
    // Fills the buffer with a changing pattern, so that a stray write is very likely to show. The
    // cast wraps the values: 2114 gives 65534 and 2115 gives 29.
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint16_t>(i * 31);
    // auto drops the reference, so this is a copy and not a second name for the buffer.
    const auto before = buffer;
    EXPECT_FALSE(loadImageBytes(scene.ctx->state, GetParam().file, GetParam().start)) << GetParam().what;
    EXPECT_EQ(buffer, before) << GetParam().what;
}

// The header keeps its old length and so promises more data than is left. drop must not exceed the
// file's size, or the unsigned subtraction wraps.
std::vector<uint8_t> truncated(std::vector<uint8_t> file, size_t drop) {
    file.resize(file.size() - drop);
    return file;
}

std::vector<uint8_t> withMarker(std::vector<uint8_t> file, uint8_t marker) {
    file[0] = marker;
    return file;
}

// The header's length set to length, the data cut or padded with zeros to match it.
std::vector<uint8_t> withLength(std::vector<uint8_t> file, size_t length) {
    // Header and data are made to agree, which leaves the length against the block's own width and
    // height as the one thing that can be wrong.
    file.resize(7 + length, 0);
    file[5] = static_cast<uint8_t>(length & 0xFF);
    file[6] = static_cast<uint8_t>(length >> 8);
    return file;
}

// A 16x4 block takes 4 + 4 * 4 * 2 = 36 bytes.
constexpr size_t kSmallBlockBytes = 36;

// 200x100 takes 2 + 50 * 100 = 5002 elements, one more than the 5001 from 15000 to 20000. Of the
// 36 bytes of a 16x4 block, a length of 35 cuts the last row, 4 leaves just width and height, and
// 3 not even those.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedImageTest,
    testing::Values(MalformedCase{"empty", {}, 1}, MalformedCase{"header only in part", {0xFD, 0, 0, 0}, 1},
                    MalformedCase{"shorter than its length", truncated(solidImageFile(16, 16, 3), 1), 1},
                    MalformedCase{"no marker", withMarker(solidImageFile(16, 16, 3), 0xFE), 1},
                    // 200x100 needs 10,002 words: it fits from 1 but not from 15000.
                    MalformedCase{"too large from its start", solidImageFile(200, 100, 3), 15000},
                    MalformedCase{"start outside the buffer", solidImageFile(8, 8, 3), 20001},
                    MalformedCase{"length one byte short of its block",
                                  withLength(solidImageFile(16, 4, 3), kSmallBlockBytes - 1), 1},
                    MalformedCase{"length holding only the size", withLength(solidImageFile(16, 4, 3), 4), 1},
                    MalformedCase{"length short of the size", withLength(solidImageFile(16, 4, 3), 3), 1},
                    MalformedCase{"negative start", solidImageFile(8, 8, 3), -1}));

// Presence at start-up: a file counts present only when its screen can load it whole, at the
// element where that screen loads it, so no screen ever draws stale buffer data for it.
struct PresenceCase {
    const char* what;
    int slot;
    std::vector<uint8_t> file;
    bool present;
};

void PrintTo(const PresenceCase& c, std::ostream* os) {
    *os << c.what;
}

class ImagePresenceTest : public testing::TestWithParam<PresenceCase> {};

// Writes one file under its slot's name, lets startUp look at the directory and reads the flag it
// set for that slot.
TEST_P(ImagePresenceTest, CountsPresentOnlyWhenItsScreenCanLoadIt) {
    const PresenceCase& c = GetParam();
    TempDir dir;
    dir.write(imageFileName(c.slot), c.file);
    Scene scene("", dir.path());
    startUp(*scene.ctx, "", 1.0);
    EXPECT_EQ(scene.ctx->state.presentFlags[c.slot], c.present ? 1 : 0);
}

// An 80-pixel-wide block takes 2 + 20 * h elements: from 15000 (5001 elements left) at most 249
// rows fit, from 5500 (14501 left) at most 724.
INSTANTIATE_TEST_SUITE_P(
    Files, ImagePresenceTest,
    testing::Values(
        PresenceCase{"200x100 from element 1", 12, solidImageFile(200, 100, 3), true},
        PresenceCase{"200x100 where the wrong-note headings load", 18, solidImageFile(200, 100, 3), false},
        PresenceCase{"filling the buffer from 15000", 19, solidImageFile(80, 249, 3), true},
        PresenceCase{"one row beyond the buffer from 15000", 19, solidImageFile(80, 250, 3), false},
        PresenceCase{"filling the buffer from 5500", 20, solidImageFile(80, 724, 3), true},
        PresenceCase{"one row beyond the buffer from 5500", 21, solidImageFile(80, 725, 3), false},
        PresenceCase{"length exactly its block", 7, solidImageFile(16, 4, 3), true},
        PresenceCase{"length beyond its block", 7, withLength(solidImageFile(16, 4, 3), kSmallBlockBytes + 3), true},
        PresenceCase{"length one byte short of its block", 7,
                     withLength(solidImageFile(16, 4, 3), kSmallBlockBytes - 1), false},
        PresenceCase{"length holding only the size", 7, withLength(solidImageFile(16, 4, 3), 4), false},
        PresenceCase{"length short of the size", 7, withLength(solidImageFile(16, 4, 3), 3), false},
        PresenceCase{"an empty block", 7, solidImageFile(0, 0, 3), true}));

// Each file has one colour of its own, so the pixel at 0, 0 tells which file was loaded: 3 for
// slot 3, 26 % 16 = 10 for its English substitute, and 5 for slot 5 in both modes.
TEST(LoadImage, SlotsStandForTheirFilesAndEnglishSubstitutes) {
    TempDir dir;
    dir.write("KORVEX3.KVX", solidImageFile(8, 1, 3));
    dir.write("KORVEX26.KVX", solidImageFile(8, 1, 26 % 16));
    dir.write("korvex5.kvx", solidImageFile(8, 1, 5));
    for (bool english : {false, true}) {
        Scene scene("", dir.path());
        Context& ctx = *scene.ctx;
        ctx.state.englishMode = english;
        // startUp does not run here, so the flags are set by hand. Flag 26 is left alone: the flag
        // of the requested slot decides, even when the substitute's file is read.
        ctx.state.presentFlags[3] = ctx.state.presentFlags[5] = 1;
        loadImage(ctx, 3, 1);
        putImage(ctx, 0, 0, 1, PutMode::Copy);
        EXPECT_EQ(pixelAt(ctx, 0, 0), english ? 26 % 16 : 3);
        loadImage(ctx, 5, 1);  // found without regard to case
        putImage(ctx, 0, 0, 1, PutMode::Copy);
        EXPECT_EQ(pixelAt(ctx, 0, 0), 5);
        // A slot whose flag is clear is never read.
        ctx.state.presentFlags[3] = 0;
        // Nothing is loaded, so the buffer still holds the block of slot 5 and drawing it again
        // gives 5.
        loadImage(ctx, 3, 1);
        putImage(ctx, 0, 0, 1, PutMode::Copy);
        EXPECT_EQ(pixelAt(ctx, 0, 0), 5);
    }
}

TEST(Files, WriteWholeFileReplacesTheOldOneWhole) {
    TempDir dir;
    dir.write("Test1.mas", "old contents");
    Scene scene("", dir.path());
    // The carriage return and line feed would show a write in text mode that translates line ends.
    const std::vector<uint8_t> bytes = {'K', 'V', 'X', '\r', '\n'};
    EXPECT_TRUE(writeWholeFile(*scene.ctx, "TEST1.MAS", bytes));  // the existing file, found by case
    EXPECT_EQ(*readWholeFile(dir.file("Test1.mas")), bytes);
    // The new contents must go into Test1.mas; a second file differing only in case would make
    // later lookups ambiguous.
    EXPECT_FALSE(std::filesystem::exists(dir.file("TEST1.MAS")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Test1.mas.tmp")));
    EXPECT_FALSE(writeWholeFile(*scene.ctx, "../escape.MAS", bytes));
    EXPECT_FALSE(writeWholeFile(*scene.ctx, "", bytes));
    // A missing directory makes the write fail; it is not created.
    Scene nowhere("", dir.file("no-such-directory"));
    EXPECT_FALSE(writeWholeFile(*nowhere.ctx, "A.MAS", bytes));
}

TEST(Files, NamesNeverLeadOutOfTheDirectory) {
    TempDir dir;
    dir.write("a.txt", "x");
    Scene scene("", dir.path() + "/sub");
    std::filesystem::create_directories(dir.path() + "/sub");
    // a.txt does exist one level up, so false here means that the path was refused and not that
    // the file is missing.
    EXPECT_FALSE(fileExists(*scene.ctx, "../a.txt"));
    EXPECT_FALSE(fileExists(*scene.ctx, ".."));
    // sub is empty, and the search without regard to case must not go on to the parent directory.
    EXPECT_FALSE(fileExists(*scene.ctx, "A.TXT"));
}

}  // namespace
