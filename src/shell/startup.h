#pragma once
// Start-up, the title screen and the main dispatch.

#include <string>
#include <string_view>

#include "platform/context.h"

// The test file's name from the command-line tail: "" when the tail is empty or blank, or
// when its name cuts to nothing (".hid", "/etc"), so that the program starts at the menu.
std::string testFileNameFrom(std::string_view commandTail);
// A name padded to the 17 characters of the menu: a blank, the name, blanks.
std::string paddedExerciseName(std::string_view name);
// The language the program speaks: the one asked for (--lang), else that of "config.KVX" (its
// first line "fr", "en" or "de"; anything else, an empty file included, stands for English),
// else French when there is no such file.
Language configuredLanguage(const Context& ctx);

// Steps 1 to 9 of start-up: language, presence flags, test-file name, screen, seed, title; and
// the speaker's voice.
// seed_or_nan: the random seed, or NaN to seed from the clock.
void startUp(Context& ctx, std::string_view commandTail, double seed_or_nan);
void showTitleScreen(Context& ctx);
// Waits for a click on the title screen (the left button alone, or Enter), then for its release.
void waitForTitleClick(Context& ctx);
void mainDispatch(Context& ctx);

// The whole program, as its context's options say: start-up, title, dispatch, end. Returns the
// exit status.
int runProgram(Context& ctx);
// The program once startUp is done: title, dispatch, end. Returns the exit status.
int runStartedProgram(Context& ctx);
