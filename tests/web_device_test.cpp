// The browser front end's device without a browser: the events the page queues (the pointer on
// a canvas of any shape, keys, buttons) and its waits, over a page that the test plays.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <ostream>
#include <vector>

#include "web/browser.h"
#include "web/web_device.h"

namespace {

// The page as the device sees it: a clock that moves only while the device waits, the events
// queued for given times, and every wait the device asked for.
class PlayedPage : public browser::Browser {
public:
    double now_ms = 1000.0;
    double timerLate_ms = 0.3;  // how late each timer fires
    std::vector<double> waits;  // the ms of each wait, in order

    // An event the page queues at time at_ms (at once when that is not later than now).
    void queue(double at_ms, browser::Event e) { pending_.push_back({at_ms, e}); }
    void queue(browser::Event e) { queue(now_ms, e); }

    browser::Event takeEvent() override {
        if (pending_.empty() || pending_.front().at_ms > now_ms) return {};
        const browser::Event e = pending_.front().event;
        pending_.pop_front();
        return e;
    }
    void wait(double ms, bool wakeOnEvent) override {
        waits.push_back(ms);
        // A page that is never to wake again would hang the program: the test fails instead.
        const bool eventDue = wakeOnEvent && !pending_.empty();
        if (ms < 0 && !eventDue) {
            ADD_FAILURE() << "a wait without end and no event to come";
            return;
        }
        double end = ms < 0 ? INFINITY : now_ms + ms + timerLate_ms + (ms == 0 ? kYield_ms : 0);
        if (eventDue) end = std::min(end, std::max(now_ms, pending_.front().at_ms));
        now_ms = end;
    }
    double nowMs() override { return now_ms += kReading_ms; }
    void showPicture(const uint8_t*) override {}
    void showPointer(int, int, bool) override {}
    void setArrow(const uint32_t*, int, int) override {}
    bool audioPosition(int&, double&, double&) override { return false; }
    int audioRate() override { return 0; }
    browser::AudioState audioState() override { return browser::kAudioNone; }
    void wakeAudio() override {}
    void audioStreaming(bool) override {}
    void audioSamples(double, const int16_t*, int) override {}
    void traceTone(double, double, double) override {}
    void showVoice(const char* name, bool soft) override { voicesShown.push_back({name, soft}); }
    std::vector<std::pair<std::string, bool>> voicesShown;  // each voice the page was shown

private:
    static constexpr double kYield_ms = 0.05;     // what a wait of 0 (a yield) takes
    static constexpr double kReading_ms = 0.001;  // what a reading of the clock takes
    struct Pending {
        double at_ms;
        browser::Event event;
    };
    std::deque<Pending> pending_;
};

browser::Event pointerEvent(int kind, int x, int y, int canvasWidth, int canvasHeight, int button = 0) {
    return {kind, x, y, canvasWidth, canvasHeight, button};
}

browser::Event keyEvent(frontend::PcKey key, int modifiers = 0) {
    return {browser::kKeyDown, static_cast<int>(key), modifiers, 0, 0, 0};
}

// --- The pointer on the canvas ---------------------------------------------------------------

struct CanvasPoint {
    const char* name;
    int canvasWidth, canvasHeight;  // CSS pixels
    int x, y;                       // the point in the canvas
    int pageX, pageY;               // the page pixel under it
};

void PrintTo(const CanvasPoint& c, std::ostream* os) {
    *os << c.name;
}

class WebPointer : public testing::TestWithParam<CanvasPoint> {};

// The picture keeps its 4:3 shape, as large as the canvas allows, centred on black: on a
// 1000x300 canvas it is 400x300 from x = 300; on a 400x900 canvas 400x300 from y = 300. Each
// page pixel is then 400/640 of a CSS pixel wide and 300/350 tall.
TEST_P(WebPointer, TheCanvasPointGivesThePagePixelUnderIt) {
    const CanvasPoint c = GetParam();
    PlayedPage page;
    WebDevice device(page);
    page.queue(pointerEvent(browser::kPointerMove, c.x, c.y, c.canvasWidth, c.canvasHeight));
    const PointerReading r = device.readPointer();
    EXPECT_EQ(r.x, c.pageX);
    EXPECT_EQ(r.y, c.pageY);
}

INSTANTIATE_TEST_SUITE_P(Canvases, WebPointer,
                         testing::Values(CanvasPoint{"WideTopLeftCorner", 1000, 300, 300, 0, 0, 0},
                                         CanvasPoint{"WideBottomRightCorner", 1000, 300, 699, 299, 639, 349},
                                         // (500.5 - 300) * 640 / 400 = 320.8; 150.5 * 350 / 300 = 175.6
                                         CanvasPoint{"WideMiddle", 1000, 300, 500, 150, 320, 175},
                                         CanvasPoint{"WideBlackBarLeft", 1000, 300, 10, 150, 0, 175},
                                         CanvasPoint{"WideBlackBarRight", 1000, 300, 990, 20, 639, 23},
                                         // 200.5 * 640 / 400 = 320.8; (450.5 - 300) * 350 / 300 = 175.6
                                         CanvasPoint{"TallMiddle", 400, 900, 200, 450, 320, 175},
                                         CanvasPoint{"TallTopLeftCorner", 400, 900, 0, 300, 0, 0},
                                         CanvasPoint{"TallBlackBarAbove", 400, 900, 100, 40, 160, 0},
                                         CanvasPoint{"TallBlackBarBelow", 400, 900, 399, 880, 639, 349},
                                         // 640x480: 1 CSS pixel per page pixel across, 480/350 down.
                                         CanvasPoint{"ThePicturesOwnShape", 640, 480, 100, 240, 100, 175}),
                         [](const testing::TestParamInfo<CanvasPoint>& info) {
                             return std::string(info.param.name);
                         });

TEST(WebPointer, AMovedPointerIsHeldOnThePage) {
    PlayedPage page;
    WebDevice device(page);
    device.movePointer(700, -4);
    PointerReading r = device.readPointer();
    EXPECT_EQ(r.x, 639);
    EXPECT_EQ(r.y, 0);
    // The next move of the mouse takes it back under the mouse.
    page.queue(pointerEvent(browser::kPointerMove, 500, 150, 1000, 300));
    r = device.readPointer();
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 175);
}

// --- Buttons -----------------------------------------------------------------------------------

TEST(WebButtons, APressIsAClickAtItsPlaceUntilReleased) {
    PlayedPage page;
    WebDevice device(page);
    EXPECT_EQ(device.readPointer().buttons, 0);
    page.queue(pointerEvent(browser::kButtonDown, 500, 150, 1000, 300, 1));
    PointerReading r = device.readPointer();
    EXPECT_EQ(r.buttons, 1);
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 175);
    EXPECT_EQ(device.readPointer().buttons, 1);  // still held
    page.queue(pointerEvent(browser::kButtonUp, 501, 150, 1000, 300, 1));
    EXPECT_EQ(device.readPointer().buttons, 0);
}

TEST(WebButtons, APressReleasedBetweenTwoPollsIsStillOneClick) {
    PlayedPage page;
    WebDevice device(page);
    device.readPointer();
    page.queue(pointerEvent(browser::kButtonDown, 500, 150, 1000, 300, 1));
    page.queue(pointerEvent(browser::kButtonUp, 500, 150, 1000, 300, 1));
    EXPECT_EQ(device.readPointer().buttons, 1);
    EXPECT_EQ(device.readPointer().buttons, 0);
}

TEST(WebButtons, RightAndMiddleButtonsAddTheirBits) {
    PlayedPage page;
    WebDevice device(page);
    device.readPointer();
    page.queue(pointerEvent(browser::kButtonDown, 500, 150, 1000, 300, 2));
    EXPECT_EQ(device.readPointer().buttons, 2);
    page.queue(pointerEvent(browser::kButtonDown, 500, 150, 1000, 300, 1));
    EXPECT_EQ(device.readPointer().buttons, 3);
    page.queue(pointerEvent(browser::kButtonDown, 500, 150, 1000, 300, 4));
    EXPECT_EQ(device.readPointer().buttons, 7);
}

TEST(WebButtons, LosingTheFocusLetsEveryButtonGo) {
    PlayedPage page;
    WebDevice device(page);
    device.readPointer();
    page.queue(pointerEvent(browser::kButtonDown, 500, 150, 1000, 300, 1));
    EXPECT_EQ(device.readPointer().buttons, 1);
    page.queue({browser::kFocusLost, 0, 0, 0, 0, 0});
    EXPECT_EQ(device.readPointer().buttons, 0);
}

// --- Keys --------------------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    browser::Event event;
    uint8_t character, scanCode;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class WebKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(WebKeys, AKeyReachesTheBufferAsThePcGivesIt) {
    const KeyCase c = GetParam();
    PlayedPage page;
    WebDevice device(page);
    page.queue(c.event);
    const KeyPress k = device.takeKey();
    EXPECT_TRUE(k.available);
    EXPECT_EQ(k.character, c.character);
    EXPECT_EQ(k.scanCode, c.character == 0 ? c.scanCode : k.scanCode);
    EXPECT_FALSE(device.takeKey().available);
}

// Enter is character 13; the arrows are the extended keys (0, 72/75/77/80); Alt+F10 is (0, 113);
// typed text arrives in code page 437 ("é" is 130).
INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeys,
    testing::Values(KeyCase{"Enter", keyEvent(frontend::PcKey::Enter), 13, 0},
                    KeyCase{"Up", keyEvent(frontend::PcKey::Up), 0, 72},
                    KeyCase{"Left", keyEvent(frontend::PcKey::Left), 0, 75},
                    KeyCase{"Right", keyEvent(frontend::PcKey::Right), 0, 77},
                    KeyCase{"Down", keyEvent(frontend::PcKey::Down), 0, 80},
                    KeyCase{"AltF10", keyEvent(static_cast<frontend::PcKey>(29), 4), 0, 113},
                    KeyCase{"TypedLetter", browser::Event{browser::kText, 'q', 0, 0, 0, 0}, 'q', 0},
                    KeyCase{"TypedAccent", browser::Event{browser::kText, 0xE9, 0, 0, 0, 0}, 130, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(WebKeys, TheShiftKeysHeldAreTheFlags) {
    PlayedPage page;
    WebDevice device(page);
    EXPECT_EQ(device.shiftFlags(), 0);
    page.queue({browser::kShiftKeys, 2, 0, 0, 0, 0});  // left
    EXPECT_EQ(device.shiftFlags(), 2);
    page.queue({browser::kShiftKeys, 3, 0, 0, 0, 0});  // both
    EXPECT_EQ(device.shiftFlags(), 3);
    page.queue({browser::kFocusLost, 0, 0, 0, 0, 0});
    EXPECT_EQ(device.shiftFlags(), 0);
}

TEST(WebKeys, InsertFlipsTheToggle) {
    PlayedPage page;
    WebDevice device(page);
    EXPECT_FALSE(device.insertToggle());
    page.queue(keyEvent(frontend::PcKey::Insert));
    device.takeKey();
    EXPECT_TRUE(device.insertToggle());
}

// --- Waits ---------------------------------------------------------------------------------

// The page wakes only for its deadlines. A waiting loop's pause is one timer, in whole
// milliseconds, never ending before its deadline; input ends it early. A timed wait ends at its
// deadline: its one timer fires less than a millisecond before it, and the page then watches
// the clock for the rest.

double programNow(PlayedPage& page, const WebDevice& device) {
    return device.programTimeAt(page.now_ms);
}

// A wait has ended once its deadline is within a microsecond: the program's clock is the time of
// day at start plus the page's milliseconds, and their sum rounds in its last places.
constexpr double kRounding_s = 1e-6;

TEST(WebWaits, ATimedWaitIsOneTimerThatEndsAtItsDeadline) {
    for (const bool withinLoop : {false, true}) {
        PlayedPage page;
        WebDevice device(page);
        const double deadline = programNow(page, device) + 0.250;
        if (withinLoop) device.idleWithinLoop(deadline);
        else device.idle(deadline);
        ASSERT_EQ(page.waits.size(), 1u) << "within a loop: " << withinLoop;
        EXPECT_GT(page.waits[0], 249 - 1);
        EXPECT_LE(page.waits[0], 249);
        EXPECT_GE(programNow(page, device), deadline - kRounding_s);
        EXPECT_LT(programNow(page, device), deadline + 0.0001);
    }
}

// A page whose timer fires late (a busy or throttled tab): the program reads the wait's
// deadline right after it, as on the desktop, so what it counts from there keeps its time.
TEST(WebWaits, AReadingRightAfterALateWakeIsTheDeadline) {
    PlayedPage page;
    page.timerLate_ms = 20;
    WebDevice device(page);
    const double deadline = programNow(page, device) + 0.250;
    device.idle(deadline);
    EXPECT_GT(programNow(page, device), deadline + 0.019);  // the page did wake late
    EXPECT_NEAR(device.clockSeconds(), deadline, 1e-6);
}

TEST(WebWaits, AWaitShorterThanAMillisecondSetsNoTimer) {
    PlayedPage page;
    WebDevice device(page);
    const double deadline = programNow(page, device) + 0.0004;
    device.idle(deadline);
    EXPECT_EQ(page.waits, std::vector<double>{});
    EXPECT_GE(programNow(page, device), deadline - kRounding_s);
    EXPECT_LT(programNow(page, device), deadline + 0.0001);
}

TEST(WebWaits, InputWakesATimedWaitThatThenSleepsOnToItsDeadline) {
    PlayedPage page;
    page.timerLate_ms = 0;
    WebDevice device(page);
    const double deadline = programNow(page, device) + 0.250;
    page.queue(page.now_ms + 100, pointerEvent(browser::kPointerMove, 500, 150, 1000, 300));
    device.idle(deadline);
    ASSERT_EQ(page.waits.size(), 2u);
    EXPECT_LE(page.waits[0], 249);
    EXPECT_LE(page.waits[1], 149);
    EXPECT_GT(page.waits[1], 149 - 1);
    EXPECT_GE(programNow(page, device), deadline - kRounding_s);
    EXPECT_LT(programNow(page, device), deadline + 0.0001);
}

TEST(WebWaits, AWaitForInputSleepsUntilTheInputOrItsDeadline) {
    PlayedPage page;
    WebDevice device(page);
    const double start = programNow(page, device);
    device.awaitInput(start + 2.0);  // nothing comes: the blink's deadline ends it
    ASSERT_EQ(page.waits.size(), 1u);
    EXPECT_GE(page.waits[0], 2000);
    EXPECT_LE(page.waits[0], 2000 + 1);
    EXPECT_GE(programNow(page, device), start + 2.0 - kRounding_s);

    page.waits.clear();
    const double moveAt = page.now_ms + 500;
    page.queue(moveAt, pointerEvent(browser::kPointerMove, 500, 150, 1000, 300));
    device.awaitInput(programNow(page, device) + 2.0);
    EXPECT_EQ(page.waits.size(), 1u);
    EXPECT_LT(page.now_ms - moveAt, 0.1);  // woken by the move, at once
    EXPECT_EQ(device.readPointer().x, 320);
}

TEST(WebWaits, AWaitForInputWithoutDeadlineSetsNoTimer) {
    PlayedPage page;
    WebDevice device(page);
    const double keyAt = page.now_ms + 3000;
    page.queue(keyAt, keyEvent(frontend::PcKey::Enter));
    device.awaitInput(INFINITY);
    EXPECT_EQ(page.waits, std::vector<double>{-1});
    EXPECT_LT(page.now_ms - keyAt, 0.1);
    EXPECT_EQ(device.takeKey().character, 13);
}

// --- The voice button ------------------------------------------------------------------------

// The page shows the voice the program chose at start; each press of its button makes the
// program choose the other voice, which the page is shown. A press is the page's, not the
// program's input: a waiting loop's pause sleeps on to its deadline.
TEST(WebVoice, EachPressChoosesTheOtherVoiceAndThePageShowsIt) {
    PlayedPage page;
    WebDevice device(page);
    device.chooseVoice(Voice::Soft);
    using Shown = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(page.voicesShown, (Shown{{"soft", true}}));
    const double start = programNow(page, device);
    page.queue(page.now_ms + 100, browser::Event{browser::kVoicePressed});
    page.queue(page.now_ms + 300, browser::Event{browser::kVoicePressed});
    page.queue(page.now_ms + 500, browser::Event{browser::kVoicePressed});
    device.awaitInput(start + 1.0);
    EXPECT_GE(programNow(page, device), start + 1.0 - kRounding_s) << "a press of the voice button ended the pause";
    EXPECT_EQ(page.voicesShown, (Shown{{"soft", true}, {"square", false}, {"soft", true}, {"square", false}}));
}

}  // namespace
