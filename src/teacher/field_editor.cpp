/*
 * Runs a one-line text field: it draws the text, polls the keyboard, applies each key to a Field
 * and draws again until Enter or a pending close. The text stays in code page 437, one byte a
 * cell, so that cursor and string positions match, and is converted to UTF-8 only for printing.
 * The key actions keep the text within maxLength and the cursor on a cell of the field, which the
 * drawing relies on when it indexes the cursor's character.
 */
#include "teacher/field_editor.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/scan_codes.h"

namespace {

constexpr int kInsertColour = 11, kOverwriteColour = 13, kTextColour = 15;

struct Field {
    std::string text;
    int maxLength = 0;
    int cursor = 1;  // 1..maxLength, never beyond the text's end + 1
    bool insertOn = false;
};

int length(const Field& f) {
    return static_cast<int>(f.text.size());
}

// One poll of the keyboard alone: the page is shown, a request to end handled, a key taken.
// (The pointer is not read while a field is edited.)
KeyPress pollKeyboard(Context& ctx, Field& field) {
    ctx.device.showPage(ctx.platform.pages[0], ctx.platform.pageGeneration);
    passEndRequests(ctx);
    const KeyPress key = ctx.device.takeKey();
    field.insertOn = ctx.device.insertToggle();
    // The pause is skipped when a key has come or a close is pending, so the caller deals with
    // either at once.
    if (!key.available && !ctx.platform.closePending) pauseForInput(ctx);
    return key;
}

// Each key action returns true when it typed, replaced or removed a character.
bool typeCharacter(Field& f, char c) {
    const int n = length(f);
    if (f.insertOn) {
        // Inserting never pushes characters out: a full field refuses the key.
        if (n >= f.maxLength) return false;
        f.text.insert(static_cast<size_t>(f.cursor - 1), 1, c);
        if (f.cursor < f.maxLength) ++f.cursor;
        return true;
    }
    if (f.cursor > n) f.text.push_back(c);  // cursor == n + 1 <= maxLength: room for one more
    else f.text[static_cast<size_t>(f.cursor - 1)] = c;
    // The cursor stops on the last cell. With maxLength 3, typing C after "AB" leaves it at 3, and
    // the next character replaces the C.
    f.cursor = std::min(f.cursor + 1, f.maxLength);
    return true;
}

bool extendedKey(Field& f, uint8_t scanCode) {
    const int n = length(f);
    switch (scanCode) {
        case scan::kHome: f.cursor = 1; break;
        case scan::kEnd: f.cursor = std::min(n + 1, f.maxLength); break;
        case scan::kLeft:
            if (f.cursor > 1) --f.cursor;
            break;
        case scan::kRight:
            // The cursor may go one past the last character, where typing appends, unless the
            // field is full.
            if (f.cursor < f.maxLength && f.cursor <= n) ++f.cursor;
            break;
        case scan::kDelete:
            if (n > 0 && f.cursor <= n) {
                f.text.erase(static_cast<size_t>(f.cursor - 1), 1);
                // Deleting the last character moves the cursor back onto the new last one: "AB"
                // with the cursor at 2 becomes "A" with it at 1. An emptied text leaves it at 1.
                if (f.cursor > length(f) && length(f) > 0) --f.cursor;
                return true;
            }
            break;
        default: break;
    }
    return false;
}

bool backspace(Field& f) {
    const int n = length(f);
    if (n == 0) return false;
    if (f.cursor > n) {
        f.text.pop_back();
        --f.cursor;
        return true;
    }
    if (f.cursor == 1) return false;
    // Removes the character before the cursor, which stays on the same letter: "ABC" with the
    // cursor at 2 becomes "BC" with it at 1.
    f.text.erase(static_cast<size_t>(f.cursor - 2), 1);
    --f.cursor;
    return true;
}

}  // namespace

std::string editField(Context& ctx, std::string_view initial, int maxLength, int column, int row) {
    return editFieldTracked(ctx, initial, maxLength, column, row).text;
}

FieldEdit editFieldTracked(Context& ctx, std::string_view initial, int maxLength, int column, int row) {
    Field f;
    bool edited = false;
    // At least one cell, since the cursor needs one to stand on.
    f.maxLength = std::max(maxLength, 1);
    f.text = std::string(
        initial.size() > static_cast<size_t>(f.maxLength) ? initial.substr(initial.size() - f.maxLength) : initial);
    for (;;) {
        // The blanks wipe what a shortened text leaves on the screen, and give the cursor a
        // character to show past the text's end.
        const std::string shown = f.text + std::string(static_cast<size_t>(f.maxLength - length(f)), ' ');
        printAt(ctx, row, column, cp437ToUtf8(shown));
        const std::string underCursor(1, shown[static_cast<size_t>(f.cursor - 1)]);
        KeyPress key;
        // Only the cursor's cell is redrawn on each poll, so its colour follows the Insert toggle
        // even when no key is typed.
        do {
            setTextColour(ctx, f.insertOn ? kInsertColour : kOverwriteColour);
            printAt(ctx, row, column + f.cursor - 1, cp437ToUtf8(underCursor));
            setTextColour(ctx, kTextColour);
            key = pollKeyboard(ctx, f);
            if (ctx.platform.closePending) return {f.text, edited};
        } while (!key.available);
        if (key.character == kEnterCharacter) return {f.text, edited};
        if (key.character == kBackspaceCharacter) edited |= backspace(f);
        else if (key.character == 0) edited |= extendedKey(f, key.scanCode);
        else edited |= typeCharacter(f, static_cast<char>(key.character));
    }
}
