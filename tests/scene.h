#pragma once
// The tests' runs of the program on the headless device: the whole program in-process, and
// scenes that drive one screen or service from a script.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/headless_device.h"
#include "headless/watchdog.h"
#include "platform/context.h"
#include "screen_places.h"

struct HeadlessOptions {
    std::string script;           // the script's text
    std::string commandTail;      // the program's command-line tail
    std::optional<double> seed;   // else seeded from the clock (0 at the start)
    std::string directory = ".";  // the program's current directory
    std::vector<std::string> dataDirectories;
    std::string shotsDirectory;  // empty: shots and texts are kept in memory only, else written there at once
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

// A device and a context for driving one screen or service from a test, in a directory; front,
// when given, makes a device that stands between the program and the script's (one that asks
// for closes at set times).
struct Scene {
    using FrontMaker = std::function<std::unique_ptr<Device>(HeadlessDevice&)>;
    explicit Scene(const std::string& script = "", const std::string& directory = ".", const FrontMaker& front = {});
    Scene(std::vector<ScriptStep> steps, const std::string& directory, const FrontMaker& front = {});
    HeadlessDevice device;
    std::unique_ptr<Device> front;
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
    // The page the shot of that name captured (throws when there is none), the i-th shot's.
    const Page& shot(const std::string& name) const;
    const Page& shot(size_t i) const { return device.shots.at(i).page; }
    bool hasShot(const std::string& name) const;

private:
    void enter(const std::string& directory, const FrontMaker& front);
};

// The script line that clicks the place (pressed 0.1 s, then released 0.1 s).
inline std::string click(int x, int y) {
    return click(ScreenPlace{x, y});
}

std::string tonesCsv(const std::vector<ToneRecord>& tones);
// The tones rendered by the synthesiser: 16-bit mono WAV at 48 kHz.
std::vector<uint8_t> tonesWav(const std::vector<ToneRecord>& tones);
