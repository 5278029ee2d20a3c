#pragma once
#include "platform/context.h"

// The teacher's test editor: reads the plan of testFileName, edits, saves and runs it.
void testEditor(Context& ctx);
