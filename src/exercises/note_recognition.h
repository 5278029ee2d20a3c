#pragma once
// Note recognition by ear: the notes a level plays and the questions it asks.

#include <string>

#include "platform/context.h"

// The notes of a level as digits (0 = C4 .. 9 = E5) in the order they join the levels: the
// first level + 1 digits of "3547081629", all ten from level 9 on. Levels are held to 1..10.
std::string playableNotes(int level);

// 2 notes at level 1, 3 at level 2, 6 at level 10, else 4.
int notesPerQuestion(int level);

// One question: notesPerQuestion(level) digits, each drawn on its own from the playable notes.
std::string noteQuestion(Context& ctx, int level);
