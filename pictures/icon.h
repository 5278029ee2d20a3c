#pragma once
// The program's icon: Korvi on a round light cyan ground, for square pixels.

#include <vector>

// size x size colour indices 0..15, row after row; -1 where the icon is transparent.
std::vector<int> drawIcon(int size);
