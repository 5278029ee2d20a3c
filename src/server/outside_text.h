#pragma once
// Texts that come from outside (names, logins, ids): checked once where they come in.

#include <optional>
#include <string>
#include <string_view>

// The text when it is valid UTF-8 (shortest forms, no surrogates), holds no control character
// (C0, DEL, C1) and is minChars to maxChars characters long, blanks at either end dropped.
std::optional<std::string> checkedText(std::string_view text, size_t minChars, size_t maxChars);

// An id the server made (newId) or a page's pass id: 8 to 64 of A-Z a-z 0-9 "-" "_".
bool plainId(std::string_view id);
