#pragma once
// Indexed-colour PNG files of a page: palette entries 0..15 are the 16 colours in index order,
// so each pixel's palette index is its colour.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/page.h"

std::vector<uint8_t> encodeIndexedPng(const uint8_t* pixels, int width, int height);
