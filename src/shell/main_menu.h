#pragma once
#include "platform/context.h"

// The menu's choices (menuChoice): an exercise row's level box, QUIT and a row's help.
constexpr int kMenuNoChoice = 0;
constexpr int kMenuQuit = 100;
constexpr int kMenuFirstHelp = 110, kMenuLastHelp = 170;

// The choice of row 1..7's level box 1..10 (levels 0..9 as shown), and of its help.
constexpr int menuLevelChoice(int row, int box) {
    return 10 * row + box - 1;
}
constexpr int menuHelpChoice(int row) {
    return kMenuQuit + 10 * row;
}
constexpr bool isMenuHelpChoice(int choice) {
    return choice >= kMenuFirstHelp && choice <= kMenuLastHelp && choice % 10 == 0;
}
constexpr bool isMenuLevelChoice(int choice) {
    return choice >= menuLevelChoice(1, 1) && choice <= menuLevelChoice(7, 10);
}
// The row (1..7) of a level or help choice, and the level (1..10) of a level choice.
constexpr int menuChoiceRow(int choice) {
    return isMenuHelpChoice(choice) ? (choice - kMenuQuit) / 10 : choice / 10;
}
constexpr int menuChoiceLevel(int choice) {
    return choice % 10 + 1;
}

// Draws the menu over the top of the screen (y 0..206), waits for a click on one of its
// targets and sets menuChoice: 10 * row + level box - 1 (10..79), 100 for QUIT, 100 + 10 * row
// for a row's help (110..170). Returns with the pointer hidden and the menu still shown.
void runMainMenu(Context& ctx);
