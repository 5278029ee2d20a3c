// korvex-image: PNG to image file and back, the colour mapping, the size limits of the slots,
// and files that are not what their names say.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "app/data_directories.h"
#include "headless/png.h"
#include "pictures/slots.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "scene.h"
#include "test_support.h"
#include "tools/image_file.h"
#include "tools/image_tool.h"
#include "tools/png_convert.h"

namespace {

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// vector rather than an error, so a missing output shows up later as a failed load or comparison.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An RGBA PNG of w x h filled by a function of (x, y) giving {r, g, b, a}.
template <class F>
std::vector<uint8_t> rgbaPng(int w, int h, F colour) {
    // Rows go in from top to bottom, four bytes a pixel with no padding, which is the layout
    // libpng assumes for a row stride of 0.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<uint8_t, 4> c = colour(x, y);
            pixels.insert(pixels.end(), c.begin(), c.end());
        }
    // libpng's simplified API wants the structure zeroed and the version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call writes no PNG and only stores in size the number of bytes
    // needed; the second call fills a buffer of that size.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call stores the number of bytes it really wrote, so the vector ends where the PNG
    // ends.
    out.resize(size);
    return out;
}

// As the tests below expect it, status is 0 for a written file, 1 for a refused input or output
// and 2 for a wrong pair of file names.
struct ToolRun {
    int status;
    std::string message;
};

// Calls the tool inside the test process and catches its error text, so a test can check the
// wording as well as the status.
ToolRun run(const std::string& in, const std::string& out) {
    std::ostringstream err;
    const int status = runImageTool(in, out, err);
    return {status, err.str()};
}

// The pixels of an image file as the program draws it.
std::vector<int> drawnPixels(const std::vector<uint8_t>& file, int w, int h) {
    Scene scene;
    Context& ctx = *scene.ctx;
    // The block is loaded at element 1, and its first two elements hold the width and height in
    // pixels.
    EXPECT_TRUE(loadImageBytes(ctx.state, file, 1));
    EXPECT_EQ(ctx.state.imageBuffer[1], w);
    EXPECT_EQ(ctx.state.imageBuffer[2], h);
    // Clears the screen first, so that a pixel putImage does not reach reads as 0 and not as
    // something left there.
    fillBox(ctx, 0, 0, 639, 349, 0);
    putImage(ctx, 0, 0, 1, PutMode::Copy);
    std::vector<int> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(pixelAt(ctx, x, y));
    return out;
}

TEST(ImageTool, PngToImageFileAndBackKeepsEveryColour) {
    TempDir dir;
    constexpr int w = 19, h = 5;  // a width that is not a multiple of 8
    std::vector<uint8_t> indices;
    // A row of 19 runs through all 16 colours, and each row starts 3 further on (row 1 begins 3,
    // 4, 5), so a shifted column or a swapped row changes the result.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) indices.push_back(static_cast<uint8_t>((x + 3 * y) % 16));
    dir.write("in.png", encodeIndexedPng(indices.data(), w, h));
    ASSERT_EQ(run(dir.file("in.png"), dir.file("KORVEX5.KVX")).status, 0);
    const std::vector<int> drawn = drawnPixels(readBytes(dir.file("KORVEX5.KVX")), w, h);
    EXPECT_EQ(drawn, std::vector<int>(indices.begin(), indices.end()));

    // The same call now goes the other way: the direction follows from the extensions of the two
    // names.
    ASSERT_EQ(run(dir.file("KORVEX5.KVX"), dir.file("back.png")).status, 0);
    const PngPicture back = readPng(readBytes(dir.file("back.png")), 640, 350);
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    // The PNG holds four bytes a pixel, not indices, so each colour is mapped back by
    // nearestColour. The test therefore does not fix exact RGB values, only that each one leads
    // back to its own index.
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(nearestColour(back.rgba[4 * i], back.rgba[4 * i + 1], back.rgba[4 * i + 2]), indices[i]) << i;
}

struct NearCase {
    uint8_t r, g, b;
    int colour;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NearCase. The int casts matter because a uint8_t would be streamed as a character.
void PrintTo(const NearCase& c, std::ostream* os) {
    *os << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

class ImageToolNearestColour : public testing::TestWithParam<NearCase> {};

TEST_P(ImageToolNearestColour, MapsToTheNearestOfTheSixteen) {
    const NearCase& c = GetParam();
    EXPECT_EQ(nearestColour(c.r, c.g, c.b), c.colour);
}

// Colours off the exact values are included: 200, 100, 20 gives 6 just as 170, 85, 0 does. The two
// reds differ only in green and blue: 255, 0, 0 gives 4, while 255, 80, 80 gives 12.
INSTANTIATE_TEST_SUITE_P(Colours, ImageToolNearestColour,
                         testing::Values(NearCase{0, 0, 0, 0}, NearCase{255, 255, 255, 15},
                                         NearCase{250, 250, 90, 14}, NearCase{10, 10, 160, 1},
                                         NearCase{170, 85, 0, 6}, NearCase{200, 100, 20, 6},
                                         NearCase{110, 110, 110, 8}, NearCase{180, 180, 180, 7},
                                         NearCase{255, 0, 0, 4}, NearCase{255, 80, 80, 12}, NearCase{0, 200, 200, 3},
                                         NearCase{90, 250, 250, 11}));

// The same PNG is written under two names, because the colour put behind transparent pixels
// depends on the slot that the output's name stands for.
TEST(ImageTool, TransparentPixelsTakeTheScreensBackground) {
    TempDir dir;
    // Left half transparent, right half opaque red.
    dir.write("in.png", rgbaPng(8, 2, [](int x, int) {
                  // The transparent pixels are black underneath, so a converter that ignored alpha
                  // would give 0 and not the 14 expected for slot 12.
                  return x < 4 ? std::array<uint8_t, 4>{0, 0, 0, 0} : std::array<uint8_t, 4>{255, 80, 80, 255};
              }));
    ASSERT_EQ(run(dir.file("in.png"), dir.file("KORVEX12.KVX")).status, 0);  // the wrong-note screen is yellow
    EXPECT_EQ(drawnPixels(readBytes(dir.file("KORVEX12.KVX")), 8, 2),
              (std::vector<int>{14, 14, 14, 14, 12, 12, 12, 12, 14, 14, 14, 14, 12, 12, 12, 12}));
    ASSERT_EQ(run(dir.file("in.png"), dir.file("other.kvx")).status, 0);  // not a slot: over black
    EXPECT_EQ(drawnPixels(readBytes(dir.file("other.kvx")), 8, 2)[0], 0);
}

// The output is written like a saved plan: through a temporary file of its own beside it,
// never through a fixed name, never over a read-only file, keeping the old file's mode.
struct OutputCase {
    const char* name;
    // Runs before the tool and sets up what it will find in the directory. Both function pointers
    // take only lambdas without captures, so all they work on must come through the TempDir.
    void (*plant)(const TempDir&);
    // True when out.kvx must end up holding the new picture, false when the tool must refuse with
    // status 1.
    bool written;
    void (*check)(const TempDir&);
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageToolOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(ImageToolOutput, WritesOnlyTheOutput) {
    const OutputCase& c = GetParam();
    TempDir dir;
    // Opaque 255, 0, 0 maps to colour 4, hence the sixteen 4s expected of the 8x2 output.
    dir.write("in.png", rgbaPng(8, 2, [](int, int) { return std::array<uint8_t, 4>{255, 0, 0, 255}; }));
    c.plant(dir);
    alarm(20);  // a write that blocks fails this test instead of hanging the suite
    const ToolRun r = run(dir.file("in.png"), dir.file("out.kvx"));
    // Cancels the pending signal, which would otherwise end the whole test process during some
    // later test.
    alarm(0);
    EXPECT_EQ(r.status, c.written ? 0 : 1) << r.message;
    if (c.written) EXPECT_EQ(drawnPixels(readBytes(dir.file("out.kvx")), 8, 2), std::vector<int>(16, 4));
    else EXPECT_NE(r.message.find(dir.file("out.kvx") + ": cannot write it"), std::string::npos) << r.message;
    // Runs after success and refusal alike, since what was planted has to survive in both cases.
    c.check(dir);
}

std::filesystem::perms permsOf(const std::string& path) {
    return std::filesystem::status(path).permissions();
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageToolOutput,
    testing::Values(
        OutputCase{"link_at_the_old_temporary_name",
                   [](const TempDir& d) {
                       // A tool that wrote to out.kvx.tmp would follow the link and overwrite
                       // victim, so the check compares the victim's bytes.
                       d.write("victim", "not a picture");
                       std::filesystem::create_symlink(d.file("victim"), d.file("out.kvx.tmp"));
                   },
                   true,
                   [](const TempDir& d) {
                       const std::string victim = "not a picture";
                       EXPECT_EQ(readBytes(d.file("victim")), std::vector<uint8_t>(victim.begin(), victim.end()));
                       // is_symlink looks at the link itself and not at its target, so this also
                       // fails if the link was replaced by a regular file.
                       EXPECT_TRUE(std::filesystem::is_symlink(d.file("out.kvx.tmp")));
                   }},
        OutputCase{"fifo_at_the_old_temporary_name",
                   [](const TempDir& d) { ::mkfifo(d.file("out.kvx.tmp").c_str(), 0644); }, true,
                   [](const TempDir& d) {
                       // Opening a FIFO for writing blocks while it has no reader, so a tool using
                       // this name would run into the alarm; one that removed or replaced it would
                       // change the type.
                       EXPECT_EQ(std::filesystem::status(d.file("out.kvx.tmp")).type(),
                                 std::filesystem::file_type::fifo);
                   }},
        OutputCase{"read_only_output",
                   [](const TempDir& d) {
                       d.write("out.kvx", "old");
                       // The directory stays writable, and renaming a file over this one needs
                       // only that. The refusal must therefore come from looking at the
                       // permissions of the old file itself.
                       std::filesystem::permissions(d.file("out.kvx"), std::filesystem::perms::owner_read);
                   },
                   false,
                   [](const TempDir& d) {
                       EXPECT_EQ(readBytes(d.file("out.kvx")), (std::vector<uint8_t>{'o', 'l', 'd'}));
                   }},
        OutputCase{"mode_kept",
                   [](const TempDir& d) {
                       d.write("out.kvx", "old");
                       // 0640 differs from the 0644 a new file gets under the common umask 022 and
                       // from the 0600 of mkstemp, so it can only match if the old mode was
                       // carried over.
                       std::filesystem::permissions(d.file("out.kvx"), static_cast<std::filesystem::perms>(0640));
                   },
                   true,
                   [](const TempDir& d) {
                       EXPECT_EQ(permsOf(d.file("out.kvx")), static_cast<std::filesystem::perms>(0640));
                   }},
        OutputCase{"fifo_output", [](const TempDir& d) { ::mkfifo(d.file("out.kvx").c_str(), 0644); }, false,
                   [](const TempDir& d) {
                       // The FIFO must be refused and left in place, not replaced by a regular
                       // file.
                       EXPECT_EQ(std::filesystem::status(d.file("out.kvx")).type(), std::filesystem::file_type::fifo);
                   }}));

struct SizeCase {
    const char* out;
    int w, h;
    bool fits;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h << " to " << c.out;
}

class ImageToolSlotSize : public testing::TestWithParam<SizeCase> {};

// A refusal has to name the input picture, say that it is too large and leave no output behind.
TEST_P(ImageToolSlotSize, RefusesWhatDoesNotFitTheSlot) {
    const SizeCase& c = GetParam();
    TempDir dir;
    dir.write("picture.png", rgbaPng(c.w, c.h, [](int, int) { return std::array<uint8_t, 4>{255, 255, 255, 255}; }));
    const ToolRun r = run(dir.file("picture.png"), dir.file(c.out));
    if (c.fits) {
        EXPECT_EQ(r.status, 0) << r.message;
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.out)));
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.message.find(dir.file("picture.png")), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("too large"), std::string::npos) << r.message;
        EXPECT_FALSE(std::filesystem::exists(dir.file(c.out)));
    }
}

// A block takes 2 elements for its size and, in each row, 2 for every started 8 pixels. At 640
// pixels a row is 160 elements: 124 rows make 19842, but 125 make 20002, over the limit of 20000
// elements.
INSTANTIATE_TEST_SUITE_P(
    Slots, ImageToolSlotSize,
    testing::Values(SizeCase{"KORVEX12.KVX", 185, 190, true}, SizeCase{"KORVEX12.KVX", 186, 10, false},
                    SizeCase{"KORVEX12.KVX", 10, 191, false}, SizeCase{"korvex4.kvx", 640, 124, true},
                    SizeCase{"KORVEX4.KVX", 640, 125, false},
                    // within the place but beyond the image buffer before the answer box
                    SizeCase{"KORVEX8.KVX", 180, 293, true}, SizeCase{"KORVEX8.KVX", 180, 294, false},
                    SizeCase{"KORVEX13.KVX", 144, 152, true}, SizeCase{"KORVEX13.KVX", 160, 152, false},
                    SizeCase{"any.kvx", 640, 124, true}, SizeCase{"any.kvx", 641, 1, false}));

// A refused size names the limit it broke, with the figures: the place's width and height, or
// the elements of the image buffer.
struct SizeMessageCase {
    const char* out;
    int w, h;
    // Each of these parts must appear in the message.
    std::vector<std::string> says;
    // Text belonging to the limit that was not broken. It must be set in each case, because the
    // test passes it to find without a null check.
    const char* never;
};

void PrintTo(const SizeMessageCase& c, std::ostream* os) {
    *os << c.w << "x" << c.h << " to " << c.out;
}

class ImageToolSizeMessage : public testing::TestWithParam<SizeMessageCase> {};

TEST_P(ImageToolSizeMessage, NamesTheLimitItBroke) {
    const SizeMessageCase& c = GetParam();
    TempDir dir;
    dir.write("picture.png", rgbaPng(c.w, c.h, [](int, int) { return std::array<uint8_t, 4>{0, 0, 0, 255}; }));
    const ToolRun r = run(dir.file("picture.png"), dir.file(c.out));
    EXPECT_EQ(r.status, 1);
    for (const std::string& part : c.says)
        EXPECT_NE(r.message.find(part), std::string::npos) << part << " in " << r.message;
    EXPECT_EQ(r.message.find(c.never), std::string::npos) << r.message;
}

// For 180 pixels a row takes 46 elements, so 294 rows need 2 + 46 * 294 = 13526, over 13499,
// though 294 is within the 300 rows of the place. At 181x10 the width alone is too large, so
// elements must not be mentioned.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageToolSizeMessage,
    testing::Values(
        SizeMessageCase{
            "any.kvx", 640, 350, {"640x350 pixels", "56002 elements", "at most 20000"}, "at most 640x350"},
        SizeMessageCase{"any.kvx", 641, 1, {"641x1 pixels", "at most 640x350 pixels"}, "elements"},
        SizeMessageCase{"KORVEX8.KVX", 180, 294, {"13526 elements", "at most 13499", "mascot"}, "at most 180x300"},
        SizeMessageCase{"KORVEX8.KVX", 181, 10, {"at most 180x300 pixels", "mascot"}, "elements"}));

TEST(ImageTool, EverySizeItAcceptsFitsTheImageBuffer) {
    for (int n = 1; n <= kSlotCount; ++n) {
        // The result is used unchecked, so slotLimits must know each number from 1 to kSlotCount.
        const SlotLimits* s = slotLimits(n);
        // Even one row at the slot's full width has to fit between start and end; otherwise
        // maxWidth would promise a width that no picture could have.
        EXPECT_LE(s->start + blockWords(s->maxWidth, 1), s->end) << n;
        EXPECT_LE(s->end, kImageBufferWords) << n;
    }
}

struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* out;
    const char* says = "";  // a part of the message
    // Null means that no text is ruled out; the test looks before it searches.
    const char* never = nullptr;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageToolBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(ImageToolBadInput, NamesTheFileAndWritesNothing) {
    const BadCase& c = GetParam();
    TempDir dir;
    dir.write(c.name, c.bytes);
    const ToolRun r = run(dir.file(c.name), dir.file(c.out));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.message.find(dir.file(c.name)), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    if (c.never) {
        EXPECT_EQ(r.message.find(c.never), std::string::npos) << r.message;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.out)));
    EXPECT_FALSE(std::filesystem::exists(dir.file(std::string(c.out) + ".tmp")));
}

// Half of a valid PNG still begins with the right signature, so the failure has to be noticed
// while reading on. The largest colour value is 29 * 8 = 232, so the casts lose nothing.
std::vector<uint8_t> cutPng() {
    std::vector<uint8_t> png = rgbaPng(30, 30, [](int x, int y) {
        return std::array<uint8_t, 4>{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 7, 255};
    });
    png.resize(png.size() / 2);
    return png;
}

// Changes only the length in the header, low byte first (500 becomes 0xF4, 0x01), and leaves the
// data alone, so the two disagree. The file must have at least 7 bytes.
std::vector<uint8_t> withLength(std::vector<uint8_t> file, unsigned length) {
    file[5] = static_cast<uint8_t>(length & 0xFF);
    file[6] = static_cast<uint8_t>(length >> 8);
    return file;
}

// A 16x4 block needs 36 bytes, so a length of 500 claims more than the file has and 20 is too
// short for the rows. The two files cut inside the header do start with 0xFD, so the message must
// give their size and not complain of the marker.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageToolBadInput,
    testing::Values(BadCase{"empty.png", {}, "KORVEX1.KVX"},
                    BadCase{"text.png", {'h', 'e', 'l', 'l', 'o'}, "KORVEX1.KVX"},
                    BadCase{"cut.png", cutPng(), "KORVEX1.KVX"},
                    BadCase{"nomarker.kvx", {0x00, 0, 0, 0, 0, 4, 0, 1, 0, 1, 0}, "out.png", "no 0xFD marker"},
                    BadCase{"markeronly.kvx", {0xFD}, "out.png", "1 byte", "no 0xFD marker"},
                    BadCase{"cutheader.kvx", {0xFD, 0, 0, 0, 0, 4}, "out.png", "6 bytes", "no 0xFD marker"},
                    BadCase{"short.kvx", withLength(solidImageFile(16, 4, 3), 500), "out.png"},
                    BadCase{"rowsmissing.kvx", withLength(solidImageFile(16, 4, 3), 20), "out.png"},
                    BadCase{"nosize.kvx", solidImageFile(0, 0, 0), "out.png"},
                    BadCase{"wide.kvx", solidImageFile(700, 1, 0), "out.png"}));

// None of the first three pairs needs to exist: status 2 is decided from the names alone. The last
// pair has proper names, so the tool goes on to read the input and fails with 1.
TEST(ImageTool, WantsOnePngAndOneImageFile) {
    EXPECT_EQ(run("a.png", "b.png").status, 2);
    EXPECT_EQ(run("a.kvx", "b.kvx").status, 2);
    EXPECT_EQ(run("a.jpg", "b.kvx").status, 2);
    const ToolRun missing = run("/nonexistent/a.png", "/nonexistent/KORVEX1.KVX");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.message.find("/nonexistent/a.png"), std::string::npos);
}

struct NameCase {
    const char* name;
    // 0 stands for a name that belongs to no slot.
    int slot;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageFileSlotName : public testing::TestWithParam<NameCase> {};

TEST_P(ImageFileSlotName, KnowsTheSlotOfAFileName) {
    EXPECT_EQ(slotOfFileName(GetParam().name), GetParam().slot);
}

// Letter case does not matter, but the number must be plain decimal from 1 to 35: a leading zero,
// a trailing letter or 36 gives 0.
INSTANTIATE_TEST_SUITE_P(Names, ImageFileSlotName,
                         testing::Values(NameCase{"KORVEX12.KVX", 12}, NameCase{"korvex1.kvx", 1},
                                         NameCase{"Korvex27.Kvx", 27}, NameCase{"KORVEX0.KVX", 0},
                                         NameCase{"KORVEX29.KVX", 29}, NameCase{"KORVEX35.KVX", 35},
                                         NameCase{"KORVEX36.KVX", 0}, NameCase{"KORVEX01.KVX", 0},
                                         NameCase{"KORVEX.KVX", 0}, NameCase{"KORVEX1A.KVX", 0},
                                         NameCase{"PIC.KVX", 0}, NameCase{"KORVEX100.KVX", 0}));

// Needs the data directory beside the built program, with a file for each slot. Decoder and
// drawing code read the same bytes and must agree on each pixel.
TEST(ImageTool, ReadsTheGeneratedFilesAsTheProgramDraws) {
    const auto dirs = dataDirectoriesBeside(KORVEX_BINARY);
    for (int n = 1; n <= kSlotCount; ++n) {
        const std::vector<uint8_t> file = readBytes(dirs.front() + "/" + imageFileName(n));
        const DecodedImageFile decoded = decodeImageFile(file);
        // Stops the test here on failure, because the image is dereferenced next.
        ASSERT_TRUE(decoded.image) << n << ": " << decoded.error;
        const IndexedImage& image = *decoded.image;
        EXPECT_EQ(drawnPixels(file, image.width, image.height),
                  std::vector<int>(image.pixels.begin(), image.pixels.end()))
            << n;
        // Compares lengths only, so the encoder may arrange the bytes differently but not write
        // more or fewer of them.
        EXPECT_EQ(encodeImageFile(image).size(), file.size()) << n;
    }
}

}  // namespace
