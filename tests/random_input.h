#pragma once
// A long run of clicks, moves, waits and keys anywhere on (and just off) the screen, the same
// for the same seed: the input a careless pupil could give.

#include <cstdint>
#include <string>

inline std::string randomInputScript(uint32_t seed, int steps) {
    std::string script;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    const char* keys[] = {"Enter", "Left", "Right", "Up", "Down", "Escape", "a"};
    for (int k = 0; k < steps; ++k) {
        switch (next(6)) {
            case 0: script += "key " + std::string(keys[next(7)]) + "\n"; break;
            case 1:
                script += "move " + std::to_string(next(700) - 30) + " " + std::to_string(next(400) - 25) + "\n";
                break;
            case 2: script += "wait " + std::to_string(next(30) / 10.0) + "\n"; break;
            default: script += "click " + std::to_string(next(640)) + " " + std::to_string(next(350)) + "\n"; break;
        }
    }
    return script;
}
