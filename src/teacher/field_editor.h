#pragma once
// Typing a short one-line text in place on the graphics screen, by the keyboard alone.

#include <string>
#include <string_view>

#include "platform/context.h"

// Edits the code-page-437 text in the field of maxLength cells from (row, column) until
// Enter and returns it (0..maxLength characters, without the blanks that fill the field).
// A longer initial text is cut to its last maxLength characters. The cursor's character
// shows in light cyan while the keyboard's Insert toggle is on (typing inserts), in light
// magenta while it is off (typing replaces). The caller hides the pointer; the text colour
// is 15 before and after. A close request that the screen defers ends the editing at once,
// so that the screen can ask its question; ctx.platform.closePending then tells that the text
// returned is half-typed, and the caller keeps the field's old value.
std::string editField(Context& ctx, std::string_view initial, int maxLength, int column, int row);

// What an editing ended with: the text, and whether any key typed, replaced or removed a
// character (Enter alone, or only the cursor keys, leave the field unedited, though a
// longer initial text comes back cut).
struct FieldEdit {
    std::string text;
    bool edited = false;
};

// editField, telling whether the field was edited.
FieldEdit editFieldTracked(Context& ctx, std::string_view initial, int maxLength, int column, int row);
