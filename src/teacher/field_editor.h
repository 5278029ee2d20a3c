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
// is 15 before and after. A close request that the screen defers ends the editing as Enter
// does, so that the screen can ask its question at once.
std::string editField(Context& ctx, std::string_view initial, int maxLength, int column, int row);
