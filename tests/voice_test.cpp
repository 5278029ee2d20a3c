// The speaker's voice as the program chooses it: --voice, else config.KVX's second line, else
// the square; every front end is told it before the first tone, and --wav renders it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/files.h"
#include "scene.h"
#include "shell/startup.h"
#include "shell/voice_choice.h"
#include "test_support.h"

namespace {

// One row of the table: what config.KVX and the option say, and the voice that must come of it.
struct ConfigCase {
    const char* name;
    const char* config;  // config.KVX's bytes; nullptr: no such file
    // nullopt stands for no option given, which leaves the choice to the file.
    std::optional<Voice> asked;
    Voice voice;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConfigCase; a failing row then prints its name.
void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfiguredVoice : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfiguredVoice, TheOptionElseTheSecondLineElseTheSquare) {
    const ConfigCase& c = GetParam();
    TempDir dir;
    // An empty string still writes a file, of no bytes; only nullptr leaves the directory without
    // one, and std::string must not be built from it.
    if (c.config) dir.write("config.KVX", std::string(c.config));
    Scene scene("", dir.path());
    scene.ctx->options.voiceAsked = c.asked;
    EXPECT_EQ(configuredVoice(*scene.ctx), c.voice);
}

// Lines are counted even when empty: "\nvoice soft\n" has the voice on line two and gives Soft,
// "en\n\nvoice soft\n" has it on line three and gives Square. "\r\n" must count as one line end,
// or the DOS row's voice would fall on line three. The names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfiguredVoice,
    testing::Values(ConfigCase{"no_file", nullptr, std::nullopt, Voice::Square},
                    ConfigCase{"empty_file", "", std::nullopt, Voice::Square},
                    ConfigCase{"language_alone", "en\n", std::nullopt, Voice::Square},
                    ConfigCase{"soft", "en\nvoice soft\n", std::nullopt, Voice::Soft},
                    ConfigCase{"soft_without_a_line_end", "de\nvoice soft", std::nullopt, Voice::Soft},
                    ConfigCase{"soft_in_dos_lines", "fr\r\nvoice soft\r\n", std::nullopt, Voice::Soft},
                    ConfigCase{"soft_after_a_lone_carriage_return", "fr\rvoice soft\r", std::nullopt, Voice::Soft},
                    ConfigCase{"soft_in_capitals_among_blanks", "en\n \tVOICE   Soft \t\n", std::nullopt,
                               Voice::Soft},
                    ConfigCase{"soft_after_an_empty_first_line", "\nvoice soft\n", std::nullopt, Voice::Soft},
                    ConfigCase{"square", "en\nvoice square\n", std::nullopt, Voice::Square},
                    ConfigCase{"on_the_first_line", "voice soft\n", std::nullopt, Voice::Square},
                    ConfigCase{"on_the_third_line", "en\n\nvoice soft\n", std::nullopt, Voice::Square},
                    ConfigCase{"an_unknown_voice", "en\nvoice loud\n", std::nullopt, Voice::Square},
                    ConfigCase{"a_word_too_many", "en\nvoice soft please\n", std::nullopt, Voice::Square},
                    ConfigCase{"the_name_alone", "en\nsoft\n", std::nullopt, Voice::Square},
                    ConfigCase{"words_run_together", "en\nvoicesoft\n", std::nullopt, Voice::Square},
                    ConfigCase{"asked_over_the_file", "en\nvoice soft\n", Voice::Square, Voice::Square},
                    ConfigCase{"asked_without_a_file", nullptr, Voice::Soft, Voice::Soft}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfiguredVoice, TheSecondLineLeavesTheLanguageToTheFirst) {
    TempDir dir;
    dir.write("config.KVX", std::string("de\nvoice soft\n"));
    Scene scene("", dir.path());
    EXPECT_EQ(configuredLanguage(*scene.ctx), Language::German);
    EXPECT_EQ(configuredVoice(*scene.ctx), Voice::Soft);
}

// Start-up tells the device the voice: each tone of the run sounds in it.
TEST(ConfiguredVoice, EveryToneOfTheRunSoundsInIt) {
    for (const bool soft : {false, true}) {
        TempDir dir;
        // The square pass writes no file, so it checks the default as the run applies it.
        if (soft) dir.write("config.KVX", std::string("en\nvoice soft\n"));
        HeadlessOptions options;
        options.directory = dir.path();
        options.seed = 7;
        options.script = "wait 0.5\nkey Enter\nwait 0.5\nclick 207 15\nwait 0.5\nclick 150 314\nwait 2.5\n";
        const HeadlessResult result = runHeadless(options);
        // Without this, a run that sounded nothing would pass the loop below unchecked.
        ASSERT_GE(result.tones.size(), 3u);
        for (const ToneRecord& tone : result.tones)
            EXPECT_EQ(tone.voice, soft ? Voice::Soft : Voice::Square) << "tone at " << tone.start_s << " s";
    }
}

// The real program: the option wins over the file, and --wav renders the voice chosen while
// --tones logs the same tones in either.
std::string runKorvex(const TempDir& dir, const std::string& arguments, const std::string& name) {
    // The cd lets the script, config.KVX and both outputs go by bare names. Each run needs a name
    // of its own: a file left by an earlier run would otherwise be read as this one's.
    const std::string command = "cd '" + dir.path() + "' && '" KORVEX_BINARY "' --headless --script s.txt --seed 7 " +
                                arguments + " --tones " + name + ".csv --wav " + name + ".wav 2>&1";
    const int status = std::system(command.c_str());
    // WEXITSTATUS means something only after a normal exit, hence WIFEXITED first. ASSERT_TRUE
    // can't be used in a function that returns a value, so a failed run goes on to the reads.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const auto wav = readWholeFile(dir.file(name + ".wav"));
    const auto csv = readWholeFile(dir.file(name + ".csv"));
    EXPECT_TRUE(wav && csv) << name;
    // The CSV comes first so that the first '|' ends it, whatever bytes the WAV holds. An empty
    // result means a file was missing, as a good one has at least the bar.
    return wav && csv ? std::string(csv->begin(), csv->end()) + "|" + std::string(wav->begin(), wav->end()) : "";
}

TEST(VoiceOption, WinsOverTheFileAndTheWavRendersIt) {
    TempDir dir;
    dir.write("s.txt",
              std::string("wait 0.5\nkey Enter\nwait 0.5\nclick 207 15\nwait 0.5\nclick 150 314\nwait 2.5\n"));
    const std::string square = runKorvex(dir, "", "default");
    const std::string soft = runKorvex(dir, "--voice soft", "soft");
    // Written only now: the two runs above need a directory without config.KVX, the first to get
    // the default, the second to get its voice from the option alone.
    dir.write("config.KVX", std::string("fr\nvoice soft\n"));
    const std::string fromFile = runKorvex(dir, "", "file");
    const std::string overruled = runKorvex(dir, "--voice square", "overruled");
    // On an empty string find gives npos, and npos + 1 wraps to 0: the comparison of the tones
    // would then match two empty strings.
    ASSERT_FALSE(square.empty());
    const size_t csvEnd = square.find('|');
    // The bar is compared too, so a CSV that merely begins with the other's text still differs.
    EXPECT_EQ(soft.substr(0, csvEnd + 1), square.substr(0, csvEnd + 1)) << "the tones differ";
    EXPECT_EQ(soft.size(), square.size());
    // With the CSV parts equal, the difference can lie only in the WAV bytes.
    EXPECT_NE(soft, square);
    // This file also names another language, which must change neither the tones nor the sound.
    EXPECT_EQ(fromFile, soft);
    EXPECT_EQ(overruled, square);
}

}  // namespace
