#pragma once
#include "app/command_line.h"

// The desktop run of the command line: a window and sound. Returns the exit status.
int runDesktopCommand(const CommandLine& cl);
