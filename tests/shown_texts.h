#pragma once
// The walk over every text the program shows, for the tests that hold each to its place.

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/texts.h"

// Calls visit with every text the program shows on the screen, the cells of its place and
// what it is.
using ShownTextVisitor = std::function<void(std::string_view text, size_t cells, std::string_view what)>;
void forEachShownText(const Texts& texts, const ShownTextVisitor& visit);
