#include "teacher/test_editor.h"

// Not built yet: returns at once.
void testEditor(Context&) {}
