#include <gtest/gtest.h>

#include "headless/runner.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "test_support.h"

namespace {

TEST(ImageFileName, DecimalWithoutPadding) {
    EXPECT_EQ(imageFileName(1), "KORVEX1.KVX");
    EXPECT_EQ(imageFileName(27), "KORVEX27.KVX");
}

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

class MalformedImageTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedImageTest, IsNotLoadedAndTheBufferStaysAsItWas) {
    Scene scene;
    auto& buffer = scene.ctx->state.imageBuffer;
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint16_t>(i * 31);
    const auto before = buffer;
    EXPECT_FALSE(loadImageBytes(scene.ctx->state, GetParam().file, GetParam().start)) << GetParam().what;
    EXPECT_EQ(buffer, before) << GetParam().what;
}

std::vector<uint8_t> truncated(std::vector<uint8_t> file, size_t drop) {
    file.resize(file.size() - drop);
    return file;
}

std::vector<uint8_t> withMarker(std::vector<uint8_t> file, uint8_t marker) {
    file[0] = marker;
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedImageTest,
    testing::Values(MalformedCase{"empty", {}, 1}, MalformedCase{"header only in part", {0xFD, 0, 0, 0}, 1},
                    MalformedCase{"shorter than its length", truncated(solidImageFile(16, 16, 3), 1), 1},
                    MalformedCase{"no marker", withMarker(solidImageFile(16, 16, 3), 0xFE), 1},
                    // 200x100 needs 10,002 words: it fits from 1 but not from 15000.
                    MalformedCase{"too large from its start", solidImageFile(200, 100, 3), 15000},
                    MalformedCase{"start outside the buffer", solidImageFile(8, 8, 3), 20001},
                    MalformedCase{"negative start", solidImageFile(8, 8, 3), -1}));

TEST(LoadImage, SlotsStandForTheirFilesAndEnglishSubstitutes) {
    TempDir dir;
    dir.write("KORVEX3.KVX", solidImageFile(8, 1, 3));
    dir.write("KORVEX26.KVX", solidImageFile(8, 1, 26 % 16));
    dir.write("korvex5.kvx", solidImageFile(8, 1, 5));
    for (bool english : {false, true}) {
        Scene scene("", dir.path());
        Context& ctx = *scene.ctx;
        ctx.state.englishMode = english;
        ctx.state.presentFlags[3] = ctx.state.presentFlags[5] = 1;
        loadImage(ctx, 3, 1);
        putImage(ctx, 0, 0, 1, PutMode::Copy);
        EXPECT_EQ(pixelAt(ctx, 0, 0), english ? 26 % 16 : 3);
        loadImage(ctx, 5, 1);  // found without regard to case
        putImage(ctx, 0, 0, 1, PutMode::Copy);
        EXPECT_EQ(pixelAt(ctx, 0, 0), 5);
        // A slot whose flag is clear is never read.
        ctx.state.presentFlags[3] = 0;
        loadImage(ctx, 3, 1);
        putImage(ctx, 0, 0, 1, PutMode::Copy);
        EXPECT_EQ(pixelAt(ctx, 0, 0), 5);
    }
}

TEST(Files, WriteWholeFileReplacesTheOldOneWhole) {
    TempDir dir;
    dir.write("Test1.mas", "old contents");
    Scene scene("", dir.path());
    const std::vector<uint8_t> bytes = {'K', 'V', 'X', '\r', '\n'};
    EXPECT_TRUE(writeWholeFile(*scene.ctx, "TEST1.MAS", bytes));  // the existing file, found by case
    EXPECT_EQ(*readWholeFile(dir.file("Test1.mas")), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.file("TEST1.MAS")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Test1.mas.tmp")));
    EXPECT_FALSE(writeWholeFile(*scene.ctx, "../escape.MAS", bytes));
    EXPECT_FALSE(writeWholeFile(*scene.ctx, "", bytes));
    Scene nowhere("", dir.file("no-such-directory"));
    EXPECT_FALSE(writeWholeFile(*nowhere.ctx, "A.MAS", bytes));
}

TEST(Files, NamesNeverLeadOutOfTheDirectory) {
    TempDir dir;
    dir.write("a.txt", "x");
    Scene scene("", dir.path() + "/sub");
    std::filesystem::create_directories(dir.path() + "/sub");
    EXPECT_FALSE(fileExists(*scene.ctx, "../a.txt"));
    EXPECT_FALSE(fileExists(*scene.ctx, ".."));
    EXPECT_FALSE(fileExists(*scene.ctx, "A.TXT"));
}

}  // namespace
