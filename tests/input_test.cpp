/*
 * Checks how scripted device events become the pointer state that the program sees. A Scene is
 * given a script of moves, keys, buttons and waits, and play runs a callback that calls pollInput
 * and copies the state after a poll. The remaining tests call the pointer functions directly or
 * follow the hidden message from its key to the restored screen. Position and buttons live in the
 * shared state and change with polling, so a test has to poll before it can see what the device
 * did.
 */
#include <gtest/gtest.h>

#include "headless/text_readback.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "scene.h"

namespace {

// Polls once at each given program time and records the pointer state.
std::vector<PointerState> pollAt(Scene& scene, int polls) {
    std::vector<PointerState> seen;
    scene.play([&](Context& ctx) {
        for (int i = 0; i < polls; ++i) {
            pollInput(ctx);
            // Stores a copy, because the next poll overwrites the state.
            seen.push_back(ctx.state.pointer);
        }
    });
    return seen;
}

// Enter is reported as bit 1, the same as the left button, and is gone at the next poll without
// any release in the script.
TEST(PollInput, EnterClicksForExactlyOnePoll) {
    Scene scene("move 30 40\nkey Enter\nwait 1\n");
    const auto seen = pollAt(scene, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].buttons, 1);
    EXPECT_EQ(seen[1].buttons, 0);
    EXPECT_EQ(seen[0].x, 30);
    EXPECT_EQ(seen[0].y, 40);
}

// Right is 2, left is 1 and middle is 4, so right and left together read 3. With polls at 0, 1, 2
// and 3 ms, the left press at 1.5 ms first shows in the third and the changes at 2.5 ms in the
// fourth.
TEST(PollInput, ButtonsAreTheDevicesBits) {
    Scene scene("down right\nwait 0.0015\ndown left\nwait 0.001\nup right\nup left\ndown middle\nwait 1\n");
    const auto seen = pollAt(scene, 4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].buttons, 2);
    EXPECT_EQ(seen[1].buttons, 2);
    EXPECT_EQ(seen[2].buttons, 3);
    EXPECT_EQ(seen[3].buttons, 4);
}

struct ArrowCase {
    const char* shift;
    const char* key;
    int startX, startY;
    int dx, dy;
};

class ArrowKeyTest : public testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowKeyTest, MovesByKeyStep) {
    const auto c = GetParam();
    Scene scene("move " + std::to_string(c.startX) + " " + std::to_string(c.startY) + "\nshift " + c.shift +
                "\nkey " + c.key + "\nwait 1\n");
    const auto seen = pollAt(scene, 2);
    ASSERT_EQ(seen.size(), 2u);
    // The poll that handles the key reports the sum without limiting it: 3 - 8 gives -5 and 340 +
    // 16 gives 356. The following poll has them at 0 and 349.
    EXPECT_EQ(seen[0].x, c.startX + c.dx);
    EXPECT_EQ(seen[0].y, c.startY + c.dy);
    // The next poll reads the device back, which holds the pointer on the screen.
    EXPECT_EQ(seen[1].x, std::clamp(c.startX + c.dx, 0, 639));
    EXPECT_EQ(seen[1].y, std::clamp(c.startY + c.dy, 0, 349));
}

// The step is 1 pixel without shift, 8 with the left one, and 16 with the right one or both.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArrowKeyTest,
    testing::Values(ArrowCase{"none", "Right", 100, 100, 1, 0}, ArrowCase{"left", "Down", 100, 100, 0, 8},
                    ArrowCase{"right", "Up", 100, 100, 0, -16}, ArrowCase{"both", "Right", 100, 100, 16, 0},
                    ArrowCase{"left", "Left", 3, 100, -8, 0}, ArrowCase{"right", "Down", 300, 340, 0, 16}));

TEST(PollInput, OtherKeysAreDropped) {
    Scene scene("key a\nkey Escape\nkey Home\nkey Tab\nwait 1\n");
    // There is one poll more than there are keys, so a key that took effect a poll late would
    // still be seen.
    const auto seen = pollAt(scene, 5);
    for (const auto& p : seen) {
        EXPECT_EQ(p.buttons, 0);
        EXPECT_EQ(p.x, 320);
    }
}

struct RectCase {
    int x, y;
    bool inside;
};

class PointInRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(PointInRectTest, BoundsAreInclusive) {
    Scene scene;
    scene.ctx->state.pointer.x = static_cast<int16_t>(GetParam().x);
    scene.ctx->state.pointer.y = static_cast<int16_t>(GetParam().y);
    // The bounds go in as left, right, top, bottom, not as two corners.
    EXPECT_EQ(pointInRect(*scene.ctx, 175, 540, 10, 190), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Points, PointInRectTest,
                         testing::Values(RectCase{175, 10, true}, RectCase{540, 190, true}, RectCase{541, 190, false},
                                         RectCase{174, 100, false}, RectCase{300, 9, false},
                                         RectCase{300, 191, false}));

// The pointer is visible at a count of 0 and hidden below it. Because the second show leaves 0
// unchanged, one hide is enough to give -1; another gives -2, so the next show reaches only -1 and
// the one after it 0.
TEST(Pointer, ShowAndHideNestAndNeverRiseAboveZero) {
    Scene scene;
    Context& ctx = *scene.ctx;
    initScreen(ctx);
    EXPECT_FALSE(scene.device.pointerVisible());
    showPointer(ctx);
    EXPECT_TRUE(scene.device.pointerVisible());
    showPointer(ctx);  // already shown: the count stays at zero
    hidePointer(ctx);
    EXPECT_FALSE(scene.device.pointerVisible());
    hidePointer(ctx);
    showPointer(ctx);
    EXPECT_FALSE(scene.device.pointerVisible());
    // A click still held in the state is cleared by showing the pointer.
    ctx.state.pointer.buttons = 1;
    showPointer(ctx);
    EXPECT_TRUE(scene.device.pointerVisible());
    EXPECT_EQ(ctx.state.pointer.buttons, 0);
}

TEST(Pointer, SetPositionIsHeldOnTheScreen) {
    Scene scene("wait 1\n");
    std::vector<PointerState> seen;
    scene.play([&](Context& ctx) {
        setPointerPosition(ctx, 700, -20);
        EXPECT_EQ(ctx.state.pointer.x, 0);  // the fields keep what they held until the next poll
        pollInput(ctx);
        seen.push_back(ctx.state.pointer);
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, 639);
    EXPECT_EQ(seen[0].y, 0);
}

TEST(HiddenMessage, ShowsItsTextThenRestoresTheScreen) {
    Scene scene("key Alt+F10\nwait 0.5\ntext hidden\nkey q\nwait 0.5\n");
    Context& ctx = *scene.ctx;
    initScreen(ctx);
    // A coloured background with text on it makes sure that merely clearing the screen afterwards
    // does not pass for restoring it.
    fillBox(ctx, 0, 0, 639, 349, 13);
    printAt(ctx, 3, 3, "menu");
    showPointer(ctx);
    // Copied after showPointer, so the comparison at the end covers the page as it stood just
    // before the poll.
    const Page before = ctx.platform.pages[0];
    std::vector<PointerState> seen;
    scene.play([&](Context& c) {
        pollInput(c);
        seen.push_back(c.state.pointer);
        pollInput(c);
    });
    ASSERT_EQ(scene.device.texts.size(), 1u);
    EXPECT_EQ(scene.device.texts[0].rows[11], std::string(24, ' ') + "Bravo, tu as trouvé !");
    // The text has 21 characters counting é as one; in UTF-8 it would take 22 bytes, so
    // hiddenMessageText holds one element per character.
    EXPECT_EQ(hiddenMessageText().size(), 21u);
    EXPECT_EQ(ctx.platform.pages[0], before);
    EXPECT_TRUE(scene.device.pointerVisible());
    EXPECT_EQ(seen[0].buttons, 0);  // the poll that opened the screen reports no click
}

}  // namespace
