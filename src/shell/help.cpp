#include "shell/help.h"

// Not built yet: returns at once.
void showHelp(Context&) {}
