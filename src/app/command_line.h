#pragma once
// The program's command line: options begin with "--"; the other arguments, joined by single
// blanks, are the command-line tail (the teacher's test-file name).

#include <optional>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/texts.h"
#include "platform/voice.h"

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string scriptFile;
    std::string shotsDirectory = ".";
    std::string tonesFile;
    std::string wavFile;
    std::optional<double> seed;
    std::string pupil;                 // --pupil: who takes a teacher's test; "" when not given
    std::optional<Language> language;  // --lang: none when not given (config.KVX decides)
    std::optional<Voice> voice;        // --voice: likewise
    std::string tail;
};

struct CommandLineError {
    std::string message;
};

// Throws CommandLineError naming the option at fault.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The pupil whose results a teacher's test records: the --pupil name, else the login name of
// the account that runs the program.
std::string pupilName(const CommandLine& cl);

// The options of the program the command line runs (the data directories beside the
// executable).
ProgramOptions programOptions(const CommandLine& cl);

extern const char* const kUsage;
extern const char* const kVersion;
