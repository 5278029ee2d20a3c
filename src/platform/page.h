#pragma once
// One 640x350 screen page: a colour index 0..15 per pixel, row after row.

#include <array>
#include <cstdint>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;

using Page = std::array<uint8_t, kScreenWidth * kScreenHeight>;
