#include "shell/main_menu.h"

// The menu is not built yet: it answers QUIT, so the program ends after the title screen.
void runMainMenu(Context& ctx) {
    ctx.state.menuChoice = 100;
}
