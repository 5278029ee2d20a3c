#pragma once
// Runs the program on the headless device: from the command line, or in-process for tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/headless_device.h"
#include "headless/watchdog.h"
#include "platform/context.h"

struct HeadlessOptions {
    std::string script;             // the script's text
    std::string commandTail;        // the program's command-line tail
    std::optional<double> seed;     // else seeded from the clock (0 at the start)
    std::string directory = ".";    // the program's current directory
    std::vector<std::string> dataDirectories;
    std::string shotsDirectory;     // empty: shots and texts are kept in memory only, else written there at once
};

struct HeadlessResult {
    int exitStatus = 0;
    std::string error;  // why the run ended with status 1: a shot or text not written
    std::vector<ToneRecord> tones;
    std::vector<NamedPage> shots;  // without a shots directory
    std::vector<NamedText> texts;
    double endTime_s = 0;
    ProgramState finalState;
};

// Throws ScriptError for a bad script.
HeadlessResult runHeadless(const HeadlessOptions& options);

// A device and a context for driving one screen or service from a test.
struct Scene {
    explicit Scene(const std::string& script = "", const std::string& directory = ".");
    HeadlessDevice device;
    std::unique_ptr<Context> ctx;
    // Runs fn(*ctx) until it returns or the script ends; true when fn returned by itself.
    // A run whose program time stops moving ends the process with a message (status 3).
    template <class F>
    bool play(F&& fn) {
        Watchdog watchdog(device);
        try {
            fn(*ctx);
            return true;
        } catch (const ProgramEnd&) {
            return false;
        }
    }
};

std::string tonesCsv(const std::vector<ToneRecord>& tones);
// The tones rendered by the synthesiser: 16-bit mono WAV at 48 kHz.
std::vector<uint8_t> tonesWav(const std::vector<ToneRecord>& tones);
