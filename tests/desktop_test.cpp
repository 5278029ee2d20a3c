// The desktop front end's parts that need no window: the audio clock, the picture's place in
// the window, the keys and the keyboard buffer, the mouse buttons, the program clock.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "desktop/compose_cache.h"
#include "desktop/desktop_device.h"
#include "desktop/page_faults.h"
#include "frontend/audio_clock.h"
#include "frontend/frame_geometry.h"
#include "frontend/pc_keyboard.h"
#include "frontend/program_clock.h"
#include "test_support.h"

using namespace frontend;

namespace {

// --- Audio clock --------------------------------------------------------------------------

constexpr int kRate = 48000;
constexpr int kBlock = 240;
constexpr double kLatency = kBlock / double(kRate) + 0.010;

// A simulated sound card: it asks for block k (samples k*kBlock on) when its own clock, which
// runs at trueRate, reaches that block, and the audio thread wakes up a little late each time.
struct SimulatedCard {
    double trueRate;
    double jitter_s;
    std::mt19937 random{7};
    double requestTime(int64_t block, double start_s) {
        std::uniform_real_distribution<double> late(0.0, jitter_s);
        return start_s + block * kBlock / trueRate + late(random);
    }
    // When the card plays a sample position: its clock, from the start.
    double playTime(double position, double start_s) const { return start_s + position / trueRate; }
};

struct DriftCase {
    const char* name;
    double rateFactor;  // the card's true rate against its nominal one
    double jitter_s;
    double wander_s;  // how far the latency may wander
};

class AudioClockDrift : public testing::TestWithParam<DriftCase> {};

TEST_P(AudioClockDrift, KeepsOneLatencyAndNeverSchedulesThePast) {
    const DriftCase c = GetParam();
    SimulatedCard card{kRate * c.rateFactor, c.jitter_s};
    AudioClock clock(kRate, kBlock, kLatency);
    const double start = 1000.0;
    clock.restart(start, 0);
    double lowest = 1e9, highest = -1e9, worstMargin = 1e9;
    const int64_t blocks = static_cast<int64_t>(60.0 * card.trueRate / kBlock);  // a minute
    for (int64_t k = 0; k < blocks; ++k) {
        const double now = card.requestTime(k, start);
        clock.blockRequested(now, k * kBlock, kBlock);
        if (now - start < 3.0) continue;  // the estimate settles first
        // A sound asked for now lands after the block being rendered now...
        worstMargin = std::min(worstMargin, clock.samplePosition(now) - (k + 1) * kBlock);
        // ...and is played, by the card's clock, the same time after it was asked for all along:
        // sounds keep their spacing, and the drift does not build up.
        const double lateness = card.playTime(clock.samplePosition(now), start) - now;
        lowest = std::min(lowest, lateness);
        highest = std::max(highest, lateness);
    }
    EXPECT_GT(worstMargin, 0.0) << "a sound would be placed where the card already played";
    EXPECT_LT(highest - lowest, c.wander_s) << "the latency wanders by " << (highest - lowest) * 1e3 << " ms";
    EXPECT_NEAR((highest + lowest) / 2, kLatency, 0.005);
    EXPECT_NEAR(clock.measuredRate_hz() / card.trueRate, 1.0, 3e-4);
    EXPECT_EQ(clock.restarts(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, AudioClockDrift,
    testing::Values(DriftCase{"exact", 1.0, 0.0015, 0.0005}, DriftCase{"quartz_fast", 1.0001, 0.0015, 0.0005},
                    DriftCase{"quartz_slow", 0.9999, 0.0015, 0.0005}, DriftCase{"simulated_fast", 1.02, 0.002, 0.001},
                    DriftCase{"simulated_slow", 0.98, 0.002, 0.001}, DriftCase{"busy_thread", 1.0, 0.006, 0.0015}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClock, StartsAfreshAfterTheCardStalls) {
    AudioClock clock(kRate, kBlock, kLatency);
    clock.restart(0.0, 0);
    const double block_s = double(kBlock) / kRate;
    int64_t k = 0;
    for (; k < 2000; ++k) clock.blockRequested(k * block_s, k * kBlock, kBlock);
    // The machine was busy for half a second: the card starts again where it was, but later.
    const double resume = k * block_s + 0.5;
    for (int64_t j = 0; j < 400; ++j) clock.blockRequested(resume + j * block_s, (k + j) * kBlock, kBlock);
    EXPECT_EQ(clock.restarts(), 1);
    const double now = resume + 399 * block_s;
    const double position = clock.samplePosition(now);
    EXPECT_GT(position, (k + 400) * double(kBlock));
    EXPECT_NEAR((position - (k + 399) * double(kBlock)) / kRate, kLatency, 0.001);
}

// --- The picture in the window ------------------------------------------------------------

struct FitCase {
    int width, height;
    FrameRect expected;
};

class FitPicture : public testing::TestWithParam<FitCase> {};

TEST_P(FitPicture, LargestFourByThreeCentred) {
    const FitCase c = GetParam();
    const FrameRect r = fitPicture(c.width, c.height);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
    // Each page pixel 1.37 times taller than wide.
    EXPECT_NEAR((double(r.h) / 350) / (double(r.w) / 640), 1.3714, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FitPicture,
    testing::Values(FitCase{960, 720, {0, 0, 960, 720}}, FitCase{1920, 1080, {240, 0, 1440, 1080}},
                    FitCase{800, 800, {0, 100, 800, 600}}, FitCase{1281, 960, {0, 0, 1280, 960}},
                    FitCase{320, 240, {0, 0, 320, 240}},
                    // Heights that are no multiple of 3: the width of the
                    // exact 4:3 shape, to the nearest point.
                    FitCase{1000, 721, {19, 0, 961, 721}}, FitCase{1000, 722, {18, 0, 963, 722}},
                    FitCase{641, 481, {0, 0, 641, 481}}, FitCase{1921, 1081, {240, 0, 1441, 1081}},
                    FitCase{640, 481, {0, 0, 640, 480}}, FitCase{1280, 1001, {0, 20, 1280, 960}}),
    [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

TEST(FitPicture, EmptyWindowGivesEmptyPicture) {
    const FrameRect r = fitPicture(0, 500);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);
}

TEST(PagePoint, CentreOfEveryPixelMapsBack) {
    for (const auto& size : {std::pair{960, 720}, std::pair{1920, 1080}, std::pair{700, 900}, std::pair{1023, 700}}) {
        const FrameRect rect = fitPicture(size.first, size.second);
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                int wx, wy, px, py;
                areaPointOf(rect, x, y, wx, wy);
                pagePointAt(rect, wx, wy, px, py);
                ASSERT_EQ(px, x) << size.first << "x" << size.second << " at " << x << "," << y;
                ASSERT_EQ(py, y) << size.first << "x" << size.second << " at " << x << "," << y;
            }
    }
}

struct PointCase {
    int wx, wy;
    int px, py;
};

class PagePointHeld : public testing::TestWithParam<PointCase> {};

TEST_P(PagePointHeld, OutsideThePictureIsHeldAtItsEdge) {
    const PointCase c = GetParam();
    const FrameRect rect = fitPicture(1920, 1080);  // black bars left and right of 240 points
    int px = -1, py = -1;
    pagePointAt(rect, c.wx, c.wy, px, py);
    EXPECT_EQ(px, c.px);
    EXPECT_EQ(py, c.py);
}

INSTANTIATE_TEST_SUITE_P(Points, PagePointHeld,
                         testing::Values(PointCase{100, 540, 0, 175}, PointCase{-50, -50, 0, 0},
                                         PointCase{1900, 1079, 639, 349}, PointCase{5000, 5000, 639, 349},
                                         PointCase{240, 0, 0, 0}, PointCase{1679, 1079, 639, 349},
                                         PointCase{960, 540, 320, 175}),
                         [](const auto& info) { return "at_" + std::to_string(info.index); });

// Beyond the bottom and the right edge of the picture, in windows with bars above and below it
// (800x800: the picture at y 100..699) and beside it (1000x721: at x 19..979), the pointer is
// held on the page's last row and column.
struct WindowPointCase {
    int windowW, windowH;
    int wx, wy;
    int px, py;
};

class PagePointHeldInWindow : public testing::TestWithParam<WindowPointCase> {};

TEST_P(PagePointHeldInWindow, OnTheLastRowAndColumn) {
    const WindowPointCase c = GetParam();
    int px = -1, py = -1;
    pagePointAt(fitPicture(c.windowW, c.windowH), c.wx, c.wy, px, py);
    EXPECT_EQ(px, c.px);
    EXPECT_EQ(py, c.py);
}

INSTANTIATE_TEST_SUITE_P(
    Points, PagePointHeldInWindow,
    testing::Values(WindowPointCase{800, 800, 400, 699, 320, 349}, WindowPointCase{800, 800, 400, 700, 320, 349},
                    WindowPointCase{800, 800, 400, 799, 320, 349}, WindowPointCase{800, 800, 799, 799, 639, 349},
                    WindowPointCase{800, 800, 400, 99, 320, 0}, WindowPointCase{800, 800, -10, 5000, 0, 349},
                    WindowPointCase{1000, 721, 979, 720, 639, 349}, WindowPointCase{1000, 721, 980, 720, 639, 349},
                    WindowPointCase{1000, 721, 999, 360, 639, 175}, WindowPointCase{1000, 721, 18, 0, 0, 0}),
    [](const auto& info) { return "at_" + std::to_string(info.index); });

struct InitialCase {
    int usableW, usableH, width, height;
};

class InitialWindow : public testing::TestWithParam<InitialCase> {};

TEST_P(InitialWindow, LargestStepThatFits) {
    const InitialCase c = GetParam();
    int w = 0, h = 0;
    initialWindowSize(c.usableW, c.usableH, w, h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
}

INSTANTIATE_TEST_SUITE_P(Screens, InitialWindow,
                         testing::Values(InitialCase{1920, 1080, 1280, 960}, InitialCase{1280, 1024, 960, 720},
                                         InitialCase{1024, 768, 640, 480}, InitialCase{800, 600, 640, 480},
                                         InitialCase{640, 480, 588, 441}, InitialCase{300, 200, 320, 240}),
                         [](const auto& info) {
                             return std::to_string(info.param.usableW) + "x" + std::to_string(info.param.usableH);
                         });

// The page scaled into the window: drawing again only what a change of the page reaches gives
// the picture a whole new drawing gives.
std::vector<uint32_t> scaledWhole(const Page& page, const std::array<uint32_t, 16>& colours, const FrameRect& place,
                                  const std::vector<ScaleTap>& tx, const std::vector<ScaleTap>& ty) {
    std::vector<uint32_t> out(static_cast<size_t>(place.w) * place.h);
    scalePage(page, colours, tx, ty, 0, place.w, 0, place.h, out.data(), place.w);
    return out;
}

class ScaledPage : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScaledPage, RedrawingTheChangedPartEqualsRedrawingAll) {
    const FrameRect place = fitPicture(GetParam().first, GetParam().second);
    int fx = 0, fy = 0;
    enlargement(place.w, place.h, fx, fy);
    const auto tx = scaleTaps(kScreenWidth, place.w, fx), ty = scaleTaps(kScreenHeight, place.h, fy);
    std::array<uint32_t, 16> colours{};
    for (uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u | (i * 0x0F1E2Du);
    Page before{}, after{};
    for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
    after = before;
    for (int y = 100; y <= 130; ++y)
        for (int x = 200; x <= 215; ++x)
            after[static_cast<size_t>(y) * kScreenWidth + x] = static_cast<uint8_t>((x + y) % 16);
    std::vector<uint32_t> partly = scaledWhole(before, colours, place, tx, ty);
    int x0, x1, y0, y1;
    outputSpan(tx, 200, 215, x0, x1);
    outputSpan(ty, 100, 130, y0, y1);
    scalePage(after, colours, tx, ty, x0, x1, y0, y1, partly.data() + static_cast<size_t>(y0) * place.w + x0,
              place.w);
    EXPECT_EQ(partly, scaledWhole(after, colours, place, tx, ty));
    EXPECT_LT((x1 - x0) * (y1 - y0), place.w * place.h / 50);  // a small part of the window
}

INSTANTIATE_TEST_SUITE_P(Windows, ScaledPage,
                         testing::Values(std::pair{960, 720}, std::pair{1920, 1080}, std::pair{1280, 960},
                                         std::pair{700, 900}, std::pair{320, 240}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST(ScaleTaps, WholeFactorsKeepEachPixelAnExactBlock) {
    // Twice as wide: every window pixel is one page pixel, two of them each.
    const auto taps = scaleTaps(kScreenWidth, 1280, 2);
    for (int i = 0; i < 1280; ++i) {
        ASSERT_EQ(taps[i].weightB, 0) << i;
        ASSERT_EQ(taps[i].a, i / 2) << i;
    }
    // Smoothed down from three times: pixels inside a block are pure, only edges are mixed.
    const auto rows = scaleTaps(kScreenHeight, 960, 3);
    int pure = 0;
    for (const ScaleTap& t : rows) pure += t.weightB == 0;
    EXPECT_GT(pure, 960 / 3);
    EXPECT_EQ(rows.front().a, 0);
    EXPECT_EQ(rows.back().a, kScreenHeight - 1);
}

TEST(ScaleTaps, ASmallWindowTakesTheNearestPixel) {
    int fx = -1, fy = -1;
    enlargement(320, 240, fx, fy);
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 0);
    const auto taps = scaleTaps(kScreenWidth, 320, 0);
    for (int i = 0; i < 320; ++i) {
        ASSERT_EQ(taps[i].weightB, 0);
        ASSERT_EQ(taps[i].a, 2 * i + 1);
    }
}

// The window surface's memory made present before the first frame: every page of the range
// given (from the page its first byte is in), the bytes already written kept, the rest zero.
TEST(SurfacePages, AreMadePresentWithTheirContentsKept) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t pages = 64;
    // Shared memory, as the window system's surface is.
    auto* memory = static_cast<uint8_t*>(
        mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    for (size_t i = 0; i < page; ++i) memory[3 * page + i] = static_cast<uint8_t>(i * 7 + 1);  // page 3 written
    auto residentPages = [&] {
        std::vector<unsigned char> resident(pages);
        EXPECT_EQ(mincore(memory, pages * page, resident.data()), 0);
        size_t n = 0;
        for (unsigned char r : resident) n += r & 1;
        return n;
    };
    ASSERT_EQ(residentPages(), 1u);
    // From the middle of page 2 to the middle of the last page.
    const bool done = faultInPages(memory + 2 * page + 100, (pages - 3) * page);
    if (!done) {
        munmap(memory, pages * page);
        GTEST_SKIP() << "this kernel cannot make pages present in one call";
    }
    EXPECT_EQ(residentPages(), pages - 2);  // pages 0 and 1 stay as they were
    for (size_t i = 0; i < page; ++i) ASSERT_EQ(memory[3 * page + i], static_cast<uint8_t>(i * 7 + 1)) << i;
    for (size_t i = 4 * page; i < pages * page; ++i) ASSERT_EQ(memory[i], 0) << i;
    munmap(memory, pages * page);
}

// --- Keyboard and mouse -------------------------------------------------------------------

struct TextCase {
    const char* utf8;
    std::vector<int> characters;
};

class TypedText : public testing::TestWithParam<TextCase> {};

TEST_P(TypedText, CodePage437OrDropped) {
    const TextCase c = GetParam();
    std::vector<int> got;
    for (const KeyPress& k : textKeys(c.utf8)) {
        EXPECT_TRUE(k.available);
        EXPECT_EQ(k.scanCode, 0);
        got.push_back(k.character);
    }
    EXPECT_EQ(got, c.characters);
}

INSTANTIATE_TEST_SUITE_P(Characters, TypedText,
                         testing::Values(TextCase{"a", {97}}, TextCase{"Z9 ", {90, 57, 32}},
                                         TextCase{"éèêàç", {130, 138, 136, 133, 135}},
                                         TextCase{"ÉÀôùœ", {144, 147, 151}},  // no À nor œ in code page 437
                                         TextCase{"€", {}},
                                         // Graphic characters whose codes are those of control keys:
                                         // ♪ is 13 (Enter), ◘ 8 (Backspace), ⌂ 127.
                                         TextCase{"♪◘⌂", {}}, TextCase{"½ÿ", {171, 152}}),
                         [](const auto& info) { return "text_" + std::to_string(info.index); });

// SDL's key codes: a key without a character is its USB usage number with bit 30 set.
constexpr int32_t sdlKeyOfUsage(int usage) {
    return usage | (1 << 30);
}

struct DesktopKeyCase {
    const char* name;
    int32_t sdlKey;
    uint8_t character, scanCode;  // the PC's codes for the key, with Num Lock off
};

class DesktopKeys : public testing::TestWithParam<DesktopKeyCase> {};

TEST_P(DesktopKeys, GiveThePcsScanCodes) {
    const DesktopKeyCase& c = GetParam();
    const std::optional<KeyPress> press = pcKeyPress(pcKeyOfSdlKey(c.sdlKey), {});
    ASSERT_TRUE(press.has_value());
    EXPECT_EQ(press->character, c.character);
    EXPECT_EQ(press->scanCode, c.scanCode);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DesktopKeys,
    testing::Values(
        DesktopKeyCase{"Up", sdlKeyOfUsage(82), 0, 72}, DesktopKeyCase{"Down", sdlKeyOfUsage(81), 0, 80},
        DesktopKeyCase{"Left", sdlKeyOfUsage(80), 0, 75}, DesktopKeyCase{"Right", sdlKeyOfUsage(79), 0, 77},
        DesktopKeyCase{"Home", sdlKeyOfUsage(74), 0, 71}, DesktopKeyCase{"End", sdlKeyOfUsage(77), 0, 79},
        DesktopKeyCase{"PageUp", sdlKeyOfUsage(75), 0, 73}, DesktopKeyCase{"PageDown", sdlKeyOfUsage(78), 0, 81},
        DesktopKeyCase{"Insert", sdlKeyOfUsage(73), 0, 82}, DesktopKeyCase{"Delete", 127, 0, 83},
        // The keypad with Num Lock off.
        DesktopKeyCase{"Keypad8", sdlKeyOfUsage(96), 0, 72}, DesktopKeyCase{"Keypad2", sdlKeyOfUsage(90), 0, 80},
        DesktopKeyCase{"Keypad4", sdlKeyOfUsage(92), 0, 75}, DesktopKeyCase{"Keypad6", sdlKeyOfUsage(94), 0, 77},
        DesktopKeyCase{"Keypad7", sdlKeyOfUsage(95), 0, 71}, DesktopKeyCase{"Keypad1", sdlKeyOfUsage(89), 0, 79},
        DesktopKeyCase{"Keypad9", sdlKeyOfUsage(97), 0, 73}, DesktopKeyCase{"Keypad3", sdlKeyOfUsage(91), 0, 81},
        DesktopKeyCase{"Keypad0", sdlKeyOfUsage(98), 0, 82}, DesktopKeyCase{"KeypadPeriod", sdlKeyOfUsage(99), 0, 83},
        DesktopKeyCase{"KeypadEnter", sdlKeyOfUsage(88), 13, 0},
        // The keys that give control codes, and the function keys.
        DesktopKeyCase{"Enter", 13, 13, 0}, DesktopKeyCase{"Backspace", 8, 8, 0}, DesktopKeyCase{"Tab", 9, 9, 0},
        DesktopKeyCase{"Escape", 27, 27, 0}, DesktopKeyCase{"F1", sdlKeyOfUsage(58), 0, 59},
        DesktopKeyCase{"F10", sdlKeyOfUsage(67), 0, 68}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopKeyMapping, KeypadFiveAndTypedKeysGiveNoKeyByName) {
    EXPECT_FALSE(pcKeyPress(pcKeyOfSdlKey(sdlKeyOfUsage(93)), {}).has_value());  // keypad 5
    EXPECT_EQ(pcKeyOfSdlKey('a'), PcKey::Other);
    EXPECT_EQ(pcKeyOfSdlKey(sdlKeyOfUsage(68)), PcKey::Other);  // F11 is the window's own
    KeyModifiers numLock;
    numLock.numLock = true;
    EXPECT_FALSE(pcKeyPress(pcKeyOfSdlKey(sdlKeyOfUsage(96)), numLock).has_value());  // keypad 8 types "8"
}

// The desktop's own pointer, in a window of SDL's dummy driver (no display needed): moved
// beyond the bottom or the right edge of the page, it is held on the last row or column.
TEST(DesktopPointer, HeldAtTheBottomAndRightEdges) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    DesktopDevice device;
    struct Move {
        int x, y, heldX, heldY;
    };
    for (const Move m : {Move{639, 349, 639, 349}, Move{640, 350, 639, 349}, Move{700, 100, 639, 100},
                         Move{100, 351, 100, 349}, Move{100000, 100000, 639, 349}, Move{-5, -5, 0, 0}}) {
        device.movePointer(m.x, m.y);
        const PointerReading reading = device.readPointer();
        EXPECT_EQ(reading.x, m.heldX) << m.x << ", " << m.y;
        EXPECT_EQ(reading.y, m.heldY) << m.x << ", " << m.y;
    }
}

TEST(FunctionKey, ScanCodesByModifier) {
    EXPECT_EQ(functionKey(10, false, false, false).scanCode, 68);
    EXPECT_EQ(functionKey(1, false, false, false).scanCode, 59);
    EXPECT_EQ(functionKey(10, true, false, false).scanCode, 93);
    EXPECT_EQ(functionKey(10, false, true, false).scanCode, 103);
    EXPECT_EQ(functionKey(10, false, false, true).scanCode, 113);
    EXPECT_EQ(functionKey(10, true, true, true).scanCode, 113);  // Alt ranks first
    EXPECT_EQ(functionKey(10, false, false, true).character, 0);
    EXPECT_FALSE(functionKey(11, false, false, false).available);
}

TEST(KeyBuffer, KeepsOrderAndLosesKeysWhenFull) {
    KeyBuffer buffer;
    for (int i = 0; i < 20; ++i) buffer.push(characterKey(static_cast<uint8_t>('a' + i)));
    EXPECT_EQ(buffer.size(), KeyBuffer::kCapacity);
    for (size_t i = 0; i < KeyBuffer::kCapacity; ++i) {
        const KeyPress k = buffer.take();
        ASSERT_TRUE(k.available);
        EXPECT_EQ(k.character, 'a' + i);
    }
    EXPECT_FALSE(buffer.take().available);
    buffer.push(extendedKey(72));  // room again
    const KeyPress k = buffer.take();
    EXPECT_TRUE(k.available);
    EXPECT_EQ(k.character, 0);
    EXPECT_EQ(k.scanCode, 72);
}

TEST(ButtonState, QuickClickIsSeenOnce) {
    ButtonState b;
    EXPECT_EQ(b.read(), 0);
    b.press(1);
    b.release(1);  // both between two readings
    EXPECT_EQ(b.read(), 1);
    EXPECT_EQ(b.read(), 0);
}

// A sequence of what the mouse and the program do, one letter each: D and U press and release
// the left button, d and u the right one, W is a timed wait of the program (it reads no buttons
// meanwhile), L the window losing the mouse, and R a reading, whose result is written after it.
struct PollCase {
    const char* name;
    const char* sequence;  // e.g. "R0 W D U R0"
};

void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.sequence;
}

class ButtonPolls : public testing::TestWithParam<PollCase> {};

TEST_P(ButtonPolls, AQuickPressCountsOnlyBetweenTwoPolls) {
    ButtonState b;
    const std::string sequence = GetParam().sequence;
    for (size_t i = 0; i < sequence.size(); ++i) {
        switch (sequence[i]) {
            case 'D': b.press(1); break;
            case 'U': b.release(1); break;
            case 'd': b.press(2); break;
            case 'u': b.release(2); break;
            case 'W': b.stopPolling(); break;
            case 'L': b.releaseAll(); break;
            case 'R': {
                const int expected = sequence[++i] - '0';
                EXPECT_EQ(b.read(), expected) << "reading at " << i << " of " << sequence;
                break;
            }
            default: break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, ButtonPolls,
                         testing::Values(PollCase{"clickBetweenTwoPolls", "R0 D U R1 R0"},
                                         PollCase{"clickDuringATimedWaitIsDropped", "R0 W D U R0 R0"},
                                         PollCase{"pressHeldPastTheWaitIsSeen", "R0 W D R1 R1 U R0"},
                                         PollCase{"pressBeforeTheWaitReleasedDuringIt", "R0 D W U R1 R0"},
                                         PollCase{"clickBetweenPollsThenAWait", "R0 D U W R1 R0"},
                                         PollCase{"secondPressOfTheWaitStillHeld", "R0 W D U D R1 U R0"},
                                         PollCase{"pollingAgainAfterTheWait", "R0 W D U R0 D U R1"},
                                         PollCase{"bothButtonsDuringAWait", "R0 W d D u U R0"},
                                         PollCase{"rightHeldLeftClickedDuringAWait", "R0 W d D U R2 u R0"},
                                         PollCase{"beforeTheFirstPoll", "D U R0"},
                                         PollCase{"mouseLostDuringAWait", "R0 W D L R0"},
                                         PollCase{"mouseLostBetweenPolls", "R0 D L R1 R0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonState, HeldButtonsSum) {
    ButtonState b;
    b.press(2);
    EXPECT_EQ(b.read(), 2);
    EXPECT_EQ(b.read(), 2);
    b.press(1);
    EXPECT_EQ(b.read(), 3);
    b.release(2);
    EXPECT_EQ(b.read(), 1);
    b.press(4);
    b.releaseAll();  // the window lost the mouse: nothing is held, the press is still seen
    EXPECT_EQ(b.read(), 4);
    EXPECT_EQ(b.read(), 0);
}

// --- Program clock ------------------------------------------------------------------------

TEST(ProgramClock, StartsWhereToldAndSleepsNeverShort) {
    const ProgramClock clock(86399.5);  // half a second before midnight: it goes on past 86400
    EXPECT_GE(clock.now(), 86399.5);
    double target = clock.now();
    for (const double step : {0.0, 0.0001, 0.0013, 0.002, 0.0005}) {
        target += step;
        clock.sleepUntil(target);
        EXPECT_GE(clock.now(), target);
    }
    const double midnight = secondsSinceLocalMidnight();
    EXPECT_GE(midnight, 0.0);
    EXPECT_LT(midnight, 86401.0);  // a leap second may read 86400.x
}

}  // namespace

// --- The compose table's cache ------------------------------------------------------------

struct ComposeCacheCase {
    const char* name;
    ComposeCacheSetting setting;
    const char* directory;
};

class ComposeCache : public testing::TestWithParam<ComposeCacheCase> {};

TEST_P(ComposeCache, IsGivenOnlyWhereNothingElseKeepsIt) {
    EXPECT_EQ(composeCacheDirectory(GetParam().setting), GetParam().directory);
}

static ComposeCacheSetting withHome(const char* home, const char* cacheHome = "") {
    ComposeCacheSetting s;
    s.home = home;
    s.cacheHome = cacheHome;
    return s;
}

static ComposeCacheSetting changed(ComposeCacheSetting s, void (*change)(ComposeCacheSetting&)) {
    change(s);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ComposeCache,
    testing::Values(
        ComposeCacheCase{"in_the_users_caches", withHome("/home/lea"), "/home/lea/.cache/korvex/compose"},
        ComposeCacheCase{"where_xdg_puts_them", withHome("/home/lea", "/var/tmp/lea-cache"),
                         "/var/tmp/lea-cache/korvex/compose"},
        ComposeCacheCase{"a_relative_xdg_place_is_ignored", withHome("/home/lea", "cache"),
                         "/home/lea/.cache/korvex/compose"},
        ComposeCacheCase{
            "the_sessions_own_choice_stays",
            changed(withHome("/home/lea"), [](ComposeCacheSetting& s) { s.composeCache = "/opt/cache"; }), ""},
        ComposeCacheCase{"the_users_own_cache_is_used",
                         changed(withHome("/home/lea"), [](ComposeCacheSetting& s) { s.homeCacheExists = true; }),
                         ""},
        ComposeCacheCase{"the_systems_cache_is_used",
                         changed(withHome("/home/lea"), [](ComposeCacheSetting& s) { s.systemCacheExists = true; }),
                         ""},
        ComposeCacheCase{"root_keeps_none",
                         changed(withHome("/root"), [](ComposeCacheSetting& s) { s.superuser = true; }), ""},
        ComposeCacheCase{"no_home", withHome(""), ""}, ComposeCacheCase{"a_relative_home", withHome("lea"), ""},
        ComposeCacheCase{"home_at_the_root", withHome("/"), ""}),
    [](const testing::TestParamInfo<ComposeCacheCase>& info) { return std::string(info.param.name); });

TEST(ComposeCacheDirectory, IsMadeWithItsParentsPrivateAndExistingPartsKept) {
    TempDir home;
    std::filesystem::create_directory(home.file(".cache"));
    std::filesystem::permissions(home.file(".cache"), std::filesystem::perms(0755));
    const std::string directory = home.path() + "/.cache/korvex/compose";
    ASSERT_TRUE(makePrivateDirectories(directory));
    ASSERT_TRUE(makePrivateDirectories(directory));  // already there
    auto mode = [](const std::string& p) {
        return static_cast<int>(std::filesystem::status(p).permissions()) & 0777;
    };
    EXPECT_EQ(mode(directory), 0700);
    EXPECT_EQ(mode(home.path() + "/.cache/korvex"), 0700);
    EXPECT_EQ(mode(home.file(".cache")), 0755);
}

TEST(ComposeCacheDirectory, IsNotMadeThroughAFileOrFromARelativeName) {
    TempDir home;
    home.write(".cache", std::string("not a directory"));
    EXPECT_FALSE(makePrivateDirectories(home.path() + "/.cache/korvex/compose"));
    EXPECT_FALSE(makePrivateDirectories("relative/korvex"));
    EXPECT_FALSE(std::filesystem::exists("relative"));
}
