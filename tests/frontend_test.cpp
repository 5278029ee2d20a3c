// The modules every interactive front end shares: the PC keyboard, the click rule, the arrow and
// the page's colours. The frame geometry and the tone
// schedule are tested in desktop_test.cpp and audio_test.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/pc_keyboard.h"
#include "frontend/screen_frame.h"

using namespace frontend;

namespace {

// In each row of the table one of the two codes is zero: a key with a character has scan code 0,
// and a key known only by its scan code has character 0.
struct KeyCase {
    PcKey key;
    KeyModifiers modifiers;
    uint8_t character, scanCode;
};

class PcKeyTest : public testing::TestWithParam<KeyCase> {};

// The ASSERT must come before the comparisons, since reading through an empty optional is
// undefined; a key that gives nothing ends its own case here.
TEST_P(PcKeyTest, GivesThePcsCodes) {
    const KeyCase& c = GetParam();
    const std::optional<KeyPress> press = pcKeyPress(c.key, c.modifiers);
    ASSERT_TRUE(press.has_value());
    EXPECT_EQ(press->character, c.character);
    EXPECT_EQ(press->scanCode, c.scanCode);
}

// Keys written as numbers are picked by their value in PcKey, so renumbering that enum changes
// what these rows test. Key 29 shows that modifiers select a code and do not add up: plain gives
// 68, the first flag 93, the second 103, and the first three together 113.
INSTANTIATE_TEST_SUITE_P(
    Keys, PcKeyTest,
    testing::Values(KeyCase{PcKey::Enter, {}, 13, 0}, KeyCase{PcKey::KeypadEnter, {}, 13, 0},
                    KeyCase{PcKey::Backspace, {}, 8, 0}, KeyCase{PcKey::Escape, {}, 27, 0},
                    KeyCase{PcKey::Tab, {}, 9, 0}, KeyCase{PcKey::Tab, {true, false, false, false}, 0, 15},
                    KeyCase{PcKey::Up, {}, 0, 72}, KeyCase{PcKey::Left, {}, 0, 75}, KeyCase{PcKey::Right, {}, 0, 77},
                    KeyCase{PcKey::Down, {}, 0, 80}, KeyCase{PcKey::Home, {}, 0, 71}, KeyCase{PcKey::End, {}, 0, 79},
                    KeyCase{PcKey::PageUp, {}, 0, 73}, KeyCase{PcKey::PageDown, {}, 0, 81},
                    KeyCase{PcKey::Insert, {}, 0, 82}, KeyCase{PcKey::Delete, {}, 0, 83},
                    KeyCase{PcKey::F1, {}, 0, 59}, KeyCase{static_cast<PcKey>(29), {}, 0, 68},
                    KeyCase{static_cast<PcKey>(29), {true, false, false, false}, 0, 93},
                    KeyCase{static_cast<PcKey>(29), {false, true, false, false}, 0, 103},
                    KeyCase{static_cast<PcKey>(29), {true, true, true, false}, 0, 113},
                    // The keypad without Num Lock navigates.
                    KeyCase{static_cast<PcKey>(48), {}, 0, 72}, KeyCase{static_cast<PcKey>(42), {}, 0, 80},
                    KeyCase{static_cast<PcKey>(44), {}, 0, 75}, KeyCase{static_cast<PcKey>(46), {}, 0, 77},
                    KeyCase{static_cast<PcKey>(47), {}, 0, 71}, KeyCase{static_cast<PcKey>(41), {}, 0, 79},
                    KeyCase{static_cast<PcKey>(49), {}, 0, 73}, KeyCase{static_cast<PcKey>(43), {}, 0, 81},
                    KeyCase{PcKey::Keypad0, {}, 0, 82}, KeyCase{PcKey::KeypadPeriod, {}, 0, 83}));

// Values 41 to 44 and 46 to 49 give navigation codes in the table above; with Num Lock on, the
// same keys must give an empty result. Value 45 gives none in either state.
TEST(PcKeyboard, TheKeypadWithNumLockAndKeypadFiveGiveNoKey) {
    KeyModifiers numLock;
    numLock.numLock = true;
    for (int k = 40; k <= 50; ++k) EXPECT_FALSE(pcKeyPress(static_cast<PcKey>(k), numLock).has_value()) << k;
    EXPECT_FALSE(pcKeyPress(static_cast<PcKey>(45), {}).has_value());
    EXPECT_FALSE(pcKeyPress(PcKey::Other, {}).has_value());
}

// The keys are taken out in the order they went in, so the checks at the end also show which ones
// a full buffer kept.
TEST(PcKeyboard, InsertFlipsOncePerPressAndTheBufferHoldsFifteen) {
    PcKeyboard keyboard;
    keyboard.keyDown(PcKey::Insert, {}, false);
    keyboard.keyDown(PcKey::Insert, {}, true);  // held: no flip, no key
    EXPECT_TRUE(keyboard.insertToggle());
    EXPECT_EQ(keyboard.waiting(), 1u);
    // The literal is split because a hex escape takes in every hex digit after it: joined up,
    // \x01b would be one character. Three of the five characters typed become keys, which with
    // Insert makes 4.
    keyboard.typed(
        "aé€\x01"
        "b");  // the euro sign has no code-page-437 form; a control code is no key
    EXPECT_EQ(keyboard.waiting(), 4u);
    // With 4 keys waiting and room for 15, the first 11 of these 20 get in and the other 9 are
    // dropped; the oldest keys are not pushed out.
    for (int i = 0; i < 20; ++i) keyboard.keyDown(PcKey::Up, {}, false);
    EXPECT_EQ(keyboard.waiting(), KeyBuffer::kCapacity);
    EXPECT_EQ(keyboard.take().scanCode, scan::kInsert);
    EXPECT_EQ(keyboard.take().character, 'a');
    EXPECT_EQ(keyboard.take().character, 130);  // é
    EXPECT_EQ(keyboard.take().character, 'b');
    EXPECT_EQ(keyboard.take().scanCode, scan::kUp);
}

// A press that ends between two reads is kept for the next read and reported once. After
// stopPolling a finished click leaves nothing behind, but a button that is still down shows.
TEST(ButtonState, AQuickClickWhilePollingCountsAndOneDuringATimedWaitDoesNot) {
    ButtonState b;
    EXPECT_EQ(b.read(), 0);
    b.press(1);
    b.release(1);
    EXPECT_EQ(b.read(), 1);
    EXPECT_EQ(b.read(), 0);
    b.stopPolling();
    b.press(2);
    b.release(2);
    EXPECT_EQ(b.read(), 0);
    b.stopPolling();
    b.press(4);
    EXPECT_EQ(b.read(), 4);  // still held
}

// Pixels lie row by row, so kArrowWidth * 2 + 1 is the second pixel of the third row. The top byte
// is the alpha: opaque black, opaque white, and 0 for fully transparent.
TEST(ScreenFrame, ArrowAndColours) {
    const auto arrow = arrowPixels();
    EXPECT_EQ(arrow[0], 0xFF000000u);
    EXPECT_EQ(arrow[kArrowWidth * 2 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(arrow[kArrowWidth - 1], 0u);
    Page page{};
    page[1] = 12;
    page[2] = 0x1F;  // only the low four bits are a colour
    std::vector<uint8_t> rgba;
    expandPageRgba(page, rgba);
    // Four bytes a pixel put pixels 1 and 2 at bytes 4 to 11. The size is asserted first because
    // the iterators below would run past a shorter vector.
    ASSERT_EQ(rgba.size(), page.size() * 4);
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 4, rgba.begin() + 12),
              (std::vector<uint8_t>{0xFF, 0x55, 0x55, 255, 0xFF, 0xFF, 0xFF, 255}));
}

}  // namespace
