/*
 * Drives the one-line field editor with scripted keys on a headless device and compares what it
 * returns and draws with what is expected. Both parameterised tests go through edit(), which runs
 * the editor until it returns or the script ends, then hands back the outcome together with the
 * device and context, so that colours and screen shots can still be examined. One table of cases
 * pins the resulting text, the other the edited flag. The last two tests read pages captured while
 * the editor was still running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "headless/headless_device.h"
#include "platform/graphics.h"
#include "teacher/field_editor.h"
#include "teacher_support.h"

namespace {

// Text positions count from 1, so the field's first cell covers pixels x 72 to 79 and y 56 to 69.
// The editor takes column before row while printAt() and cells() take row before column; both are
// ints, so a swap would compile unnoticed.
constexpr int kRow = 5, kColumn = 10;

struct Edit {
    // Declared before ctx because the context is built on *device: members are destroyed in
    // reverse order, so the context goes first. Moving an Edit moves only the pointers, and the
    // device stays at its address.
    std::unique_ptr<HeadlessDevice> device;
    std::unique_ptr<Context> ctx;
    // Tells a finished edit from a script that ran out. Without it an unfinished edit would look
    // like one that gave an empty text, which some cases expect.
    bool returned = false;
    std::string result;
    bool edited = false;
};

// Edits `initial` in a field of maxLength cells with the keys (which should end with <Enter>).
Edit edit(std::string_view initial, int maxLength, std::string_view keys, std::vector<ScriptStep> extra = {}) {
    Edit e;
    auto steps = keySequence(keys);
    // The extra steps follow the keys, so an <Enter> in `keys` would finish the edit before they
    // take effect. A test that wants shots during editing leaves <Enter> to `extra`.
    steps.insert(steps.end(), extra.begin(), extra.end());
    e.device = std::make_unique<HeadlessDevice>(steps);
    e.ctx = std::make_unique<Context>(*e.device);
    try {
        const FieldEdit done = editFieldTracked(*e.ctx, initial, maxLength, kColumn, kRow);
        e.result = done.text;
        e.edited = done.edited;
        e.returned = true;
    } catch (const ProgramEnd&) {}
    return e;
}

struct KeysCase {
    const char* name;
    const char* initial;
    // Width of the field in cells. A longer initial text loses its beginning: 16 letters A to P in
    // 12 cells leave E to P.
    int maxLength;
    const char* keys;
    const char* result;
};

// The cursor can stand one place after the text, but not beyond the last cell. With "ab" in 5
// cells, <End> puts it on cell 3; X, Y and Z fill cells 3 to 5, the cursor stays on 5, and W
// replaces Z, giving "abXYW".
class FieldKeysTest : public testing::TestWithParam<KeysCase> {};

TEST_P(FieldKeysTest, GivesTheText) {
    const auto& c = GetParam();
    const Edit e = edit(c.initial, c.maxLength, c.keys);
    // Must stop the test here: after an unfinished edit, the result below would be just the
    // default empty string.
    ASSERT_TRUE(e.returned);
    EXPECT_EQ(e.result, c.result);
    // The field shows the text, padded with blanks, with the caller's colour restored.
    EXPECT_EQ(e.ctx->platform.textColour, 15);
}

// Typing "Z" in overwrite mode marks where the cursor stood; "<Ins>" toggles insert mode.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldKeysTest,
    testing::Values(
        KeysCase{"enter_at_once", "abc", 12, "<Enter>", "abc"},
        KeysCase{"long_text_keeps_its_last_characters", "ABCDEFGHIJKLMNOP", 12, "<Enter>", "EFGHIJKLMNOP"},
        KeysCase{"starts_on_the_first_position", "abc", 12, "Z<Enter>", "Zbc"},
        KeysCase{"end_on_empty_field_stays_on_first", "", 5, "<End>Z<Enter>", "Z"},
        KeysCase{"end_goes_after_the_last_character", "abc", 5, "<End>Z<Enter>", "abcZ"},
        KeysCase{"end_on_full_field_goes_to_the_last_position", "abcde", 5, "<End>Z<Enter>", "abcdZ"},
        KeysCase{"home", "abc", 5, "<End><Home>Z<Enter>", "Zbc"},
        KeysCase{"left_stops_at_the_first_position", "abc", 5, "<Left><Left>Z<Enter>", "Zbc"},
        KeysCase{"right_stops_after_the_text", "ab", 5, "<Right><Right><Right><Right>Z<Enter>", "abZ"},
        KeysCase{"right_stops_at_the_last_position", "abcde", 5, "<Right><Right><Right><Right><Right><Right>Z<Enter>",
                 "abcdZ"},
        KeysCase{"overwrite_at_the_last_position_stays_there", "abcde", 5, "<End>XYZ<Enter>", "abcdZ"},
        KeysCase{"overwrite_appends_after_the_text", "ab", 5, "<End>XYZW<Enter>", "abXYW"},
        KeysCase{"backspace_after_the_last_character", "abc", 5, "<End><BS><Enter>", "ab"},
        KeysCase{"backspace_on_the_first_position_does_nothing", "abc", 5, "<BS><Enter>", "abc"},
        KeysCase{"backspace_in_the_middle", "abcd", 5, "<Right><Right><BS>Z<Enter>", "aZd"},
        KeysCase{"backspace_on_full_field_last_position", "abcde", 5, "<End><BS><Enter>", "abce"},
        KeysCase{"backspace_on_empty_field", "", 5, "<BS><BS><Enter>", ""},
        KeysCase{"delete_at_the_cursor", "abc", 5, "<Del><Enter>", "bc"},
        KeysCase{"delete_the_last_character_moves_onto_the_new_last", "abc", 5, "<Right><Right><Del>Z<Enter>", "aZ"},
        KeysCase{"delete_after_the_text_does_nothing", "abc", 5, "<End><Del><Enter>", "abc"},
        KeysCase{"delete_everything", "abc", 5, "<Del><Del><Del><Del>Z<Enter>", "Z"},
        KeysCase{"insert_moves_the_rest_right", "abc", 5, "<Ins><Right>XY<Enter>", "aXYbc"},
        KeysCase{"insert_on_full_field_changes_nothing", "abcde", 5, "<Ins>XY<Enter>", "abcde"},
        KeysCase{"insert_fills_then_refuses", "abc", 5, "<Ins>XYZ<Enter>", "XYabc"},
        KeysCase{"insert_at_the_last_position_stays", "abcd", 5, "<Ins><End>X<Ins>Z<Enter>", "abcdZ"},
        KeysCase{"insert_toggled_back_off_overwrites", "abc", 5, "<Ins><Ins>X<Enter>", "Xbc"},
        KeysCase{"control_characters_are_text", "", 5, "<Esc><Tab><Enter>", "\x1b\t"},
        KeysCase{"two_character_count_field", "5", 2, "-3<Enter>", "-3"}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

// The editing tells whether a key typed, replaced or removed a character: Enter alone, the
// cursor keys and the keys that could do nothing leave the field unedited.
struct EditedCase {
    const char* name;
    const char* initial;
    int maxLength;
    const char* keys;
    bool edited;
};

// The flag cannot be worked out by comparing texts. Typing "a" over "a" gives back the same text
// yet counts as edited, while a long text cut to the field's width comes back different yet counts
// as unedited.
class FieldEditedTest : public testing::TestWithParam<EditedCase> {};

TEST_P(FieldEditedTest, ToldOnlyWhenACharacterChanged) {
    const auto& c = GetParam();
    const Edit e = edit(c.initial, c.maxLength, c.keys);
    ASSERT_TRUE(e.returned);
    EXPECT_EQ(e.edited, c.edited);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FieldEditedTest,
    testing::Values(EditedCase{"enter_at_once", "abc", 12, "<Enter>", false},
                    EditedCase{"long_text_comes_back_cut", "ABCDEFGHIJKLMNOP", 12, "<Enter>", false},
                    EditedCase{"cursor_keys", "abc", 5, "<End><Left><Home><Right><Ins><Ins><Enter>", false},
                    EditedCase{"backspace_on_the_first_position", "abc", 5, "<BS><Enter>", false},
                    EditedCase{"delete_after_the_text", "abc", 5, "<End><Del><Enter>", false},
                    EditedCase{"insert_on_full_field", "abcde", 5, "<Ins>X<Enter>", false},
                    EditedCase{"the_same_character_typed_over", "abc", 5, "a<Enter>", true},
                    EditedCase{"typed_then_removed", "abc", 5, "<End>Z<BS><Enter>", true},
                    EditedCase{"delete", "abc", 5, "<Del><Enter>", true},
                    EditedCase{"backspace", "abc", 5, "<End><BS><Enter>", true},
                    EditedCase{"control_character", "", 5, "<Esc><Enter>", true}),
    [](const testing::TestParamInfo<EditedCase>& info) { return std::string(info.param.name); });

// The colours of the pixels of one text cell.
std::set<int> cellColours(const Page& page, int row, int column) {
    std::set<int> colours;
    // A cell is 8 pixels wide and 14 high; row 5, column 11 covers y 56 to 69 and x 80 to 87.
    for (int y = 14 * (row - 1); y < 14 * row; ++y)
        for (int x = 8 * (column - 1); x < 8 * column; ++x)
            colours.insert(page[static_cast<size_t>(y * kScreenWidth + x)]);
    return colours;
}

// Captures the field twice within one edit, before and after the Insert key. The colour sets are
// compared whole, so a pixel left in the other cursor colour or in white would fail the check.
TEST(FieldEditor, CursorShowsTheInsertToggle) {
    std::vector<ScriptStep> extra = parseScript(
        "shot overwrite\nkey Insert\nwait 0.01\nshot insert\nkey Enter\nwait 0.1");
    const Edit e = edit("ab", 4, "<Right>", extra);
    ASSERT_TRUE(e.returned);
    ASSERT_EQ(e.device->shots.size(), 2u);
    const Page& overwrite = e.device->shots[0].page;
    const Page& insert = e.device->shots[1].page;
    // The cursor stands on "b" (column 11): light magenta while Insert is off, light cyan on.
    EXPECT_EQ(cellColours(overwrite, kRow, kColumn + 1), (std::set<int>{0, 13}));
    EXPECT_EQ(cellColours(insert, kRow, kColumn + 1), (std::set<int>{0, 11}));
    // The rest of the field in white; its blanks are black.
    EXPECT_EQ(cellColours(overwrite, kRow, kColumn), (std::set<int>{0, 15}));
    EXPECT_EQ(cellColours(insert, kRow, kColumn), (std::set<int>{0, 15}));
    // Column 12 lies after the text and away from the cursor, so it has to be entirely black.
    EXPECT_EQ(cellColours(insert, kRow, kColumn + 2), (std::set<int>{0}));
    EXPECT_EQ(cells(insert, kRow, kColumn, 4), "ab  ");
}

// Runs the editor without edit(), since the old text must be on the page before editing starts.
// Eight X's lie under a field of six cells: after <Del> the field holds "bc" and four blanks, and
// the last two X's must survive.
TEST(FieldEditor, FieldIsPrintedPaddedOverWhatWasThere) {
    std::vector<ScriptStep> extra = parseScript("shot field\nkey Enter\nwait 0.1");
    Edit e;
    auto steps = keySequence("<Del>");
    steps.insert(steps.end(), extra.begin(), extra.end());
    e.device = std::make_unique<HeadlessDevice>(steps);
    e.ctx = std::make_unique<Context>(*e.device);
    printAt(*e.ctx, kRow, kColumn, "XXXXXXXX");
    const std::string result = editField(*e.ctx, "abc", 6, kColumn, kRow);
    EXPECT_EQ(result, "bc");
    EXPECT_EQ(cells(e.device->shots[0].page, kRow, kColumn, 8), "bc    XX");
}

}  // namespace
