#pragma once
// The one program-wide record that every screen reads and writes.

#include <array>
#include <cstdint>
#include <string>

struct PointerState {
    int16_t x = 0;        // 0..639 after a poll (an arrow key may leave it outside until the next poll)
    int16_t y = 0;        // 0..349
    int16_t buttons = 0;  // 1 left, 2 right, 4 middle, summed; Enter gives 1 for one poll
};

constexpr int kImageBufferWords = 20001;  // elements 0..20000

struct ProgramState {
    PointerState pointer;
    int16_t menuChoice = 0;
    bool englishMode = false;
    std::array<int16_t, 28> presentFlags{};     // entries 1..27 are used
    std::array<int16_t, 10> noteFrequencies{};  // Hz, notes C4..E5
    std::array<std::string, 8> exerciseNames;   // entries 1..7, 17 characters each
    std::string testFileName;
    std::array<uint16_t, kImageBufferWords> imageBuffer{};
    int16_t testMode = 0;
    int16_t testQuestionCount = 0;
    int16_t correctCount = 0;
};
