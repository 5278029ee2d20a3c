#pragma once
// The places the tests' scripts point at, named for what stands there, and the script lines
// that click them or move the pointer onto them.

#include <string>

struct ScreenPlace {
    int x = 0, y = 0;
};

inline std::string click(ScreenPlace p) {
    return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

inline std::string moveTo(ScreenPlace p) {
    return "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

// Anywhere on the title screen (a click there leaves it).
inline constexpr ScreenPlace kTitleScreen{320, 200};

// The middle of level box 1..10 (the menu shows 0..9) of exercise row 1..7 of the main menu.
inline constexpr ScreenPlace menuLevelBox(int row, int box) {
    return {212 + 24 * (box - 1), 20 + 28 * (row - 1)};
}

// QUIT and START of the exercises whose buttons stand from y 318 (QUIT from x 10, START from
// x 105), and the QUIT of the test's final screen, where the exercises' QUIT stands.
inline constexpr ScreenPlace kQuitButton{50, 330};
inline constexpr ScreenPlace kStartButton{150, 330};
// QUIT and START of the exercises whose buttons stand from y 303 (rhythm, note recognition).
inline constexpr ScreenPlace kHighQuitButton{50, 314};
inline constexpr ScreenPlace kHighStartButton{150, 314};
// The bar-lines exercise's QUIT, from x 442.
inline constexpr ScreenPlace kBarLinesQuitButton{480, 330};

// The test editor: its buttons along the bottom, the answers of its quit question, its name field.
inline constexpr ScreenPlace kEditorStartButton{60, 328};
inline constexpr ScreenPlace kEditorSaveButton{320, 328};
inline constexpr ScreenPlace kEditorQuitButton{570, 328};
inline constexpr ScreenPlace kEditorYesButton{280, 230};
inline constexpr ScreenPlace kEditorNoButton{410, 230};
inline constexpr ScreenPlace kEditorNameField{560, 20};

// The middle of a box of a plan row (1..9) of the test editor: exercise box 1..7 (A..G), level
// box 1..10, coefficient box 1..4 and the number of questions.
inline constexpr int editorRowY(int row) {
    return 28 * row + 48;
}
inline constexpr ScreenPlace editorExerciseBox(int box, int row) {
    return {32 * box - 14, editorRowY(row)};
}
inline constexpr ScreenPlace editorLevelBox(int box, int row) {
    return {24 * box + 220, editorRowY(row)};
}
inline constexpr ScreenPlace editorCoefficientBox(int box, int row) {
    return {32 * box + 472, editorRowY(row)};
}
inline constexpr ScreenPlace editorCountField(int row) {
    return {610, editorRowY(row)};
}
