/*
 * Turns the argument list into a CommandLine and then into the ProgramOptions that the program
 * runs with. parseCommandLine sorts options from plain words and passes the values that need
 * checking through small helpers, which throw CommandLineError on bad text. Choices that were not
 * given stay empty, so that later stages can tell them from given ones and apply their own
 * defaults.
 */
#include "app/command_line.h"

#include <cmath>

#include "app/data_directories.h"
#include "platform/account.h"

// This text is separate from the parser's chain of comparisons, so a new option has to be added in
// both places.
const char* const kUsage =
    "usage: korvex [options] [test-file name]\n"
    "\n"
    "Music ear-training and music-reading drills. With a test-file name, the teacher's\n"
    "test editor opens on NAME.MAS in the current directory.\n"
    "\n"
    "options:\n"
    "  --headless      no window and no sound; program time is virtual\n"
    "  --script FILE   headless: the script of pointer, key and screenshot steps\n"
    "  --shots DIR     headless: where shot and text write (default: current directory)\n"
    "  --tones FILE    headless: write the tones that sounded as CSV start,frequency,length\n"
    "  --wav FILE      headless: write the tones as a 16-bit mono 48 kHz WAV file\n"
    "  --seed N        seed the random generator with N instead of the clock\n"
    "  --pupil NAME    the pupil whom a teacher's test records in its results file\n"
    "                  (default: the login name of the account)\n"
    "  --lang fr|en|de|es|it|nl\n"
    "                  the language of the program: French, English, German, Spanish,\n"
    "                  Italian or Dutch (default: config.KVX's, else French)\n"
    "  --voice square|soft\n"
    "                  the speaker's voice: the square wave, or a softer triangle\n"
    "                  (default: config.KVX's second line 'voice soft', else square)\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n";

const char* const kVersion = "korvex 1.02\n";

namespace {

// stod stops at the first character it can't use, so the used count exposes trailing text: "12x"
// gives 2 of 3. Empty text matches the count 0 that the catch leaves, and only the NAN start value
// gets it refused. The finite test also turns away "inf" and "nan", which stod accepts.
double seedValue(const std::string& text) {
    size_t used = 0;
    double value = NAN;
    try {
        value = std::stod(text, &used);
    } catch (...) {
        used = 0;
    }
    if (used != text.size() || !std::isfinite(value))
        throw CommandLineError{"--seed needs a number, not '" + text + "'"};
    return value;
}

// An empty name must not get through, because pupilName reads "" as not given. Blanks around a
// real name are kept.
std::string pupilValue(const std::string& text) {
    if (text.find_first_not_of(' ') == std::string::npos) throw CommandLineError{"--pupil needs a name"};
    return text;
}

Language languageValue(const std::string& text) {
    const std::optional<Language> language = languageFromCode(text);
    if (!language) throw CommandLineError{"--lang needs fr, en, de, es, it or nl, not '" + text + "'"};
    return *language;
}

Voice voiceValue(const std::string& text) {
    const std::optional<Voice> voice = voiceFromName(text);
    if (!voice) throw CommandLineError{"--voice needs square or soft, not '" + text + "'"};
    return *voice;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    std::vector<std::string> tail;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Matches "--" at position 0 only. A word with a single dash, such as "-x", therefore
        // joins the tail, and tail words may stand between options.
        if (a.rfind("--", 0) != 0) {
            tail.push_back(a);
            continue;
        }
        // Steps i onto the value so that the loop does not read it again as an argument. The next
        // argument is taken whatever it looks like: "--script --help" names a script file
        // "--help".
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw CommandLineError{"option " + a + " needs a value"};
            return args[++i];
        };
        // Parsing goes on after --help and --version, so a faulty option behind them still throws.
        // When an option is repeated, the last value wins.
        if (a == "--headless") cl.headless = true;
        else if (a == "--help") cl.help = true;
        else if (a == "--version") cl.version = true;
        else if (a == "--script") cl.scriptFile = value();
        else if (a == "--shots") cl.shotsDirectory = value();
        else if (a == "--tones") cl.tonesFile = value();
        else if (a == "--wav") cl.wavFile = value();
        else if (a == "--seed") cl.seed = seedValue(value());
        else if (a == "--pupil") cl.pupil = pupilValue(value());
        else if (a == "--lang") cl.language = languageValue(value());
        else if (a == "--voice") cl.voice = voiceValue(value());
        else throw CommandLineError{"unknown option " + a};
    }
    // The blank goes before each word except the first: "MY" and "TEST" give "MY TEST", and no
    // words give "".
    for (size_t i = 0; i < tail.size(); ++i) cl.tail += (i ? " " : "") + tail[i];
    return cl;
}

std::string pupilName(const CommandLine& cl) {
    return cl.pupil.empty() ? loginName() : cl.pupil;
}

// The headless switch and the script, shots, tones and WAV settings are not passed on here;
// whoever runs the program reads them from cl. An empty seed, language or voice is handed on still
// empty.
ProgramOptions programOptions(const CommandLine& cl) {
    ProgramOptions options;
    options.commandTail = cl.tail;
    options.seed = cl.seed;
    options.dataDirectories = programDataDirectories();
    options.pupilName = pupilName(cl);
    options.languageAsked = cl.language;
    options.voiceAsked = cl.voice;
    return options;
}
