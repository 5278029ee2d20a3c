// The headless device keeps the rules of the desktop and the page: the PC's 15-key buffer, the
// buttons as the program polls them, and an end at once when told to, however many steps fall
// due together.
#include <gtest/gtest.h>

#include <string>

#include "headless/headless_device.h"
#include "test_support.h"

namespace {

// Polls as a waiting loop does (a reading of the pointer, a poll of the keyboard) until the
// program time reaches until_s.
void pollUntil(HeadlessDevice& device, double until_s) {
    while (device.clockSeconds() < until_s) {
        device.readPointer();
        device.takeKey();
    }
}

struct PressCase {
    const char* name;
    const char* script;  // from 0.1 s on
    bool withinLoop;     // the wait from 0.05 s to 0.5 s is one between two polls of a loop
    int seen;            // the buttons of the reading after it
};

void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

class PressDuringAWait : public testing::TestWithParam<PressCase> {};

TEST_P(PressDuringAWait, KeptOnlyBetweenTwoPollsOfALoop) {
    const PressCase& c = GetParam();
    HeadlessDevice device(std::string("wait 0.1\n") + c.script + "wait 10\n");
    pollUntil(device, 0.05);
    if (c.withinLoop) device.idleWithinLoop(0.5);
    else device.idle(0.5);
    EXPECT_DOUBLE_EQ(device.clockSeconds(), 0.5);
    EXPECT_EQ(device.readPointer().buttons, c.seen);
    EXPECT_EQ(device.readPointer().buttons, c.seen & 2) << "a click is seen once";
}

INSTANTIATE_TEST_SUITE_P(Waits, PressDuringAWait,
                         testing::Values(PressCase{"clickInTheBlink", "down\nwait 0.05\nup\n", true, 1},
                                         PressCase{"clickInATimedWait", "down\nwait 0.05\nup\n", false, 0},
                                         PressCase{"heldOverTheBlink", "down right\n", true, 2},
                                         PressCase{"heldOverATimedWait", "down right\n", false, 2},
                                         PressCase{"downAndUpAtOnceInTheBlink", "down\nup\n", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press and its release between two readings while the program polls is a click.
TEST(HeadlessButtons, AQuickClickWhilePollingIsSeen) {
    HeadlessDevice device(std::string("wait 0.1\ndown middle\nup middle\nwait 10\n"));
    int seen = 0;
    while (device.clockSeconds() < 0.2) {
        seen += device.readPointer().buttons == 4;
        device.takeKey();
    }
    EXPECT_EQ(seen, 1);
}

// The keyboard buffer holds 15 keys, as the PC's did; a key pressed while it is full is lost.
TEST(HeadlessKeys, TheBufferHoldsFifteenKeys) {
    struct Case {
        const char* script;
        std::string keys;  // the characters taken, in order (0 for an extended key)
    };
    for (const Case& c :
         {Case{"type abcdefghijklmnopqrstuvwxyz\n", "abcdefghijklmno"},
          Case{"type abcdefghij\ntype klmnopqrst\n", "abcdefghijklmno"},
          Case{"key Left\nkey Left\ntype abcdefghijklmnopq\n", std::string(2, '\0') + "abcdefghijklm"},
          Case{"type abc\n", "abc"}}) {
        HeadlessDevice device(std::string("wait 0.01\n") + c.script + "wait 10\n");
        device.idle(0.1);
        std::string taken;
        for (KeyPress k = device.takeKey(); k.available; k = device.takeKey())
            taken += static_cast<char>(k.character);
        EXPECT_EQ(taken, c.keys) << c.script;
    }
}

// Taking keys makes room again.
TEST(HeadlessKeys, ATakenKeyMakesRoom) {
    HeadlessDevice device(std::string("wait 0.01\ntype abcdefghijklmnop\nwait 0.01\ntype xyz\nwait 10\n"));
    device.idle(0.015);
    EXPECT_EQ(device.takeKey().character, 'a');
    device.idle(0.1);
    std::string taken;
    for (KeyPress k = device.takeKey(); k.available; k = device.takeKey()) taken += static_cast<char>(k.character);
    EXPECT_EQ(taken, "bcdefghijklmnox");
}

}  // namespace
