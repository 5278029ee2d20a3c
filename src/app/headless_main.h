#pragma once
#include "app/command_line.h"

// The headless run of the command line; returns the exit status.
int runHeadlessCommand(const CommandLine& cl);
