/*
 * Turns the arguments into a CommandLine and lets the desktop or headless run decide the exit
 * status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/desktop_main.h"
#include "app/headless_main.h"

int main(int argc, char** argv) {
    CommandLine cl;
    try {
        cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const CommandLineError& e) {
        std::cerr << "korvex: " << e.message << "\n(korvex --help lists the options)\n";
        return 2;
    }
    // Help is tested before version, so with both set only the usage is printed.
    if (cl.help) {
        std::cout << kUsage;
        return 0;
    }
    if (cl.version) {
        std::cout << kVersion;
        return 0;
    }
    return cl.headless ? runHeadlessCommand(cl) : runDesktopCommand(cl);
}
