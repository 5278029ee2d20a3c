#include "desktop/desktop_main.h"

#include <iostream>

// The window front end is not built yet.
int runDesktopCommand(const CommandLine&) {
    std::cerr << "korvex: the desktop front end is not built yet; run with --headless\n";
    return 1;
}
