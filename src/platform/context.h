#pragma once
// The context every operation of the program takes: the program's own record, the state of
// the screen, input, sound and chance services, and the device they run on. Two contexts
// are two independent programs.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/page.h"
#include "platform/page_colours.h"
#include "platform/program_state.h"
#include "platform/texts.h"
#include "platform/voice.h"
#include "platform/wall_clock.h"

struct RandomState {
    uint64_t s[4] = {1, 2, 3, 4};
};

// One row of a finished pass of a teacher's test, in the plan's row order: the points won and
// the points the row could give (0 of 0 for a row that did not run).
struct PassRowScore {
    int points = 0;
    int possible = 0;
};

// A pass of a teacher's test as its final screen shows it, for a front end that sends it on.
struct FinishedPass {
    std::string finishedAt;          // ISO 8601 with the UTC offset, as the results file has it
    std::vector<PassRowScore> rows;  // one for each row of the plan
};

// What a front end did with a finished pass handed to it: nothing (it sends no passes on: the
// results file alone records them), sent or kept it to send later, or could do neither.
enum class PassHandOver { NotTaken, Kept, Lost };

// How a program is to run, as its front end was told (the command line, the page's address)
// and where it keeps its files: set before it starts, read as it runs.
struct ProgramOptions {
    std::string commandTail;                   // the teacher's test-file name, as the command line's tail
    std::optional<double> seed;                // the random seed; none: seeded from the clock
    std::string directory = ".";               // the current directory of this program
    std::vector<std::string> dataDirectories;  // where the program's own pictures are found too
    std::string pupilName;                     // who takes a teacher's test, UTF-8, for its results
    // The language asked for on the command line (--lang) or by the page's address; none:
    // config.KVX decides.
    std::optional<Language> languageAsked;
    // The voice asked for on the command line (--voice) or by the page (its remembered
    // choice); none: config.KVX decides.
    std::optional<Voice> voiceAsked;
    // A plan handed to the program with the test's name (a link): the test editor starts on
    // these bytes, read as a test file, as a new plan not yet saved. Empty: none.
    std::vector<uint8_t> givenPlan;
    std::function<LocalTime()> localTime = systemLocalTime;  // the date and time that results carry
    // Called with the path of each file the program has just written whole or appended to (a
    // plan saved, a results record), so that a front end can keep it (the browser's storage).
    std::function<void(const std::string& path)> fileWritten;
    // Called with each finished pass of a teacher's test as its final screen appears; none or
    // NotTaken: the results file records the pass alone.
    std::function<PassHandOver(const FinishedPass&)> passFinished;
};

struct PlatformState {
    std::array<Page, 2> pages{};  // page 0 shown and drawn on, page 1 the spare copy
    uint64_t pageGeneration = 0;  // grows at every change of page 0
    int textColour = kStandingTextColour;
    int textRow = 1;     // where the next print continues, 1..25
    int textColumn = 1;  // 1..80
    int currentX = 0;    // the graphics cursor
    int currentY = 0;
    int drawColour = 15;
    int pointerShowCount = -1;  // the pointer is drawn only while this is 0
    RandomState random;
    double toneEnd_s = 0.0;  // program time at which the last started tone ends
    bool toneSounding = false;
    // When a waiting loop next has something to do (a blink, a timeout): its pauses between
    // polls end by then. Kept until it has passed; infinity: nothing timed, pauses end on input.
    double wakeDeadline_s = std::numeric_limits<double>::infinity();
    // The last poll of a waiting loop: whether it brought nothing new, and what it read.
    bool lastPollQuiet = false;
    PointerReading lastPollReading;
    bool deferClose = false;     // a screen handles close requests itself (unsaved work)
    bool closePending = false;   // a close request that such a screen has not handled yet
    int resultsNotRecorded = 0;  // the passes of a teacher's test whose record could not be written
    // The plan handed to the program (ProgramOptions::givenPlan) until the test editor takes it.
    std::vector<uint8_t> givenPlan;
};

// The one way a program's context is made: from the device it runs on and its options.
struct Context {
    explicit Context(Device& d, ProgramOptions o = {}) : options(std::move(o)), device(d) {
        platform.givenPlan = options.givenPlan;
    }
    ProgramOptions options;
    ProgramState state;
    // The language of the texts. Start-up sets it with state.englishMode (true for English
    // alone); a program whose englishMode is set speaks English whatever this says.
    Language language = Language::French;
    PlatformState platform;
    Device& device;
};

inline Language currentLanguage(const Context& ctx) {
    return ctx.state.englishMode ? Language::English : ctx.language;
}

// Every text of the program in its current language.
inline const Texts& texts(const Context& ctx) {
    return textsOf(currentLanguage(ctx));
}
