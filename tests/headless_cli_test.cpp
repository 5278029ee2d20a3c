/*
 * Checks the headless mode from two sides: as a child process started through a shell, judged by
 * its exit status, its output and the files it leaves, and in-process through runHeadless, Scene
 * or HeadlessDevice, where results can be read directly. The child runs work inside a fresh
 * TempDir, so a script has to be written there before the run that names it. Tables of cases drive
 * the checks of options, script errors, output files and title keys. Two death tests cover the
 * watchdog, one where it must stay silent and one where it must end the process.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/command_line.h"
#include "headless/watchdog.h"
#include "platform/account.h"
#include "platform/files.h"
#include "scene.h"
#include "screen_places.h"
#include "teacher/field_editor.h"
#include "teacher/results_file.h"
#include "test_support.h"

namespace {

struct Outcome {
    // The exit code, or -1 when the pipe could not be opened or the shell did not exit normally.
    int status;
    std::string output;  // stdout and stderr
};

// Changes into the directory first, so relative names in the arguments and scripts resolve there;
// the binary's own path must therefore still hold after the cd. The arguments go to the shell
// unquoted, which lets a case pass several words or quote one itself, as in --pupil ' '. The
// directory sits in single quotes and so must not contain one.
Outcome run(const std::string& arguments, const std::string& directory) {
    const std::string command = "cd '" + directory + "' && '" KORVEX_BINARY "' " + arguments + " 2>&1";
    Outcome o{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return o;
    std::array<char, 4096> buffer;
    // Reads until end of file before pclose, so a long output cannot leave the child blocked on a
    // full pipe.
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) o.output.append(buffer.data(), n);
    // pclose gives a wait status, not the exit code: the code has to be taken out with
    // WEXITSTATUS, which only means something after a normal exit.
    const int raw = pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

struct CliCase {
    std::string arguments;
    // Written to s.txt for every case, even when the arguments do not name that file.
    std::string script;
    int status;
    // An empty string is found in any output, so such a case checks only the status.
    std::string says;      // a part of the output
    // Left empty, the check is skipped. Cases name the shot their script would take, which shows
    // that the run stopped before reaching it.
    std::string absent{};  // a file the run must not have written
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CliCase.
void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.arguments << " with script \"" << c.script << '"';
}

class CommandLineTest : public testing::TestWithParam<CliCase> {};

// The whole output is attached to each check, since a wrong status alone would not tell what the
// child complained about.
TEST_P(CommandLineTest, ExitStatusAndMessage) {
    TempDir dir;
    dir.write("s.txt", GetParam().script);
    const Outcome o = run(GetParam().arguments, dir.path());
    EXPECT_EQ(o.status, GetParam().status) << o.output;
    EXPECT_NE(o.output.find(GetParam().says), std::string::npos) << o.output;
    if (!GetParam().absent.empty()) {
        EXPECT_FALSE(std::filesystem::exists(dir.file(GetParam().absent))) << o.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        CliCase{"--help", "", 0, "--headless"}, CliCase{"--version", "", 0, "korvex"},
        CliCase{"--headless --frobnicate", "", 2, "--frobnicate"}, CliCase{"--headless --seed", "", 2, "--seed"},
        CliCase{"--headless --seed abc", "", 2, "abc"},
        CliCase{"--headless --script s.txt", "wait 1\nclick 10 10\njump 3\n", 2, "line 3"},
        CliCase{"--headless --script s.txt", "wait -1\n", 2, "line 1"},
        CliCase{"--headless --script s.txt", "key NoSuchKey\n", 2, "NoSuchKey"},
        CliCase{"--headless --script missing.txt", "", 2, "missing.txt"},
        CliCase{"--headless --script s.txt", "wait 0.5\n# a comment\n\nend\nbogus line is never read\n", 2, "line 5"},
        CliCase{"--headless --script s.txt --seed 4", "wait 0.5\nkey Enter\nwait 0.5\n", 0, ""},
        CliCase{"--headless --script s.txt", "\xEF\xBB\xBFwait 0.5\nshot a.png\n", 0, ""},
        CliCase{"--headless --script s.txt", "wait 0x10\n", 2, "0x10"},
        CliCase{"--headless --script s.txt", "click -100000 70000\nmove 2147483647 0\n", 0, ""},
        // Outputs that cannot be written end the run with status 1, naming the file.
        CliCase{"--headless --script s.txt --shots nodir", "wait 0.5\nshot a.png\nwait 0.5\n", 1, "nodir/a.png"},
        CliCase{"--headless --script s.txt", "wait 0.5\ntext nodir/a.txt\nshot b.png\n", 1, "nodir/a.txt", "b.png"},
        // --tones and --wav are looked at before the run starts.
        CliCase{"--headless --script s.txt --tones nodir/t.csv", "wait 0.5\nshot a.png\n", 1, "nodir/t.csv", "a.png"},
        CliCase{"--headless --script s.txt --wav nodir/t.wav", "wait 0.5\nshot a.png\n", 1, "nodir/t.wav", "a.png"},
        CliCase{"--headless --script s.txt --tones .", "wait 0.5\nshot a.png\n", 1, "cannot write .", "a.png"},
        CliCase{"--help", "", 0, "--pupil NAME"},
        CliCase{"--headless --pupil", "", 2, "option --pupil needs a value"},
        CliCase{"--headless --pupil ' ' test1", "", 2, "--pupil needs a name"},
        CliCase{"--help", "", 0, "--lang fr|en|de|es|it|nl"},
        CliCase{"--headless --lang xx", "", 2, "--lang needs fr, en, de, es, it or nl, not 'xx'"},
        CliCase{"--headless --lang", "", 2, "option --lang needs a value"},
        CliCase{"--headless --lang deutsch --script s.txt", "wait 0.5\nshot a.png\n", 2, "'deutsch'", "a.png"},
        CliCase{"--headless --lang DE --script s.txt", "wait 0.5\nshot a.png\n", 0, ""},
        CliCase{"--headless --lang es --script s.txt", "wait 0.5\nshot a.png\n", 0, ""},
        CliCase{"--headless --lang It --script s.txt", "wait 0.5\nshot a.png\n", 0, ""},
        CliCase{"--headless --lang NL --script s.txt", "wait 0.5\nshot a.png\n", 0, ""},
        CliCase{"--headless --lang nld --script s.txt", "wait 0.5\nshot a.png\n", 2, "'nld'", "a.png"}));

// Output files that exist already and are not plain writable files: each refused before the
// run with one line naming it, and left as it was.
struct OutputCase {
    const char* name;
    const char* option;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they need
    // comes through dir.
    void (*prepare)(const TempDir& dir);  // makes dir/out
    // The text expected directly after "out: " in the message.
    const char* says;
};

// Shows the case by its name; the other members are pointers, which would tell a reader nothing.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class HeadlessOutputFile : public testing::TestWithParam<OutputCase> {};

// Records the state of the prepared file, runs with it as the output of the given option, then
// compares. The script would take a shot and end normally, so a missing a.png means the refusal
// came before the script ran.
TEST_P(HeadlessOutputFile, RefusedBeforeTheRunAndLeftAlone) {
    const OutputCase& c = GetParam();
    TempDir dir;
    dir.write("s.txt", "wait 0.5\nshot a.png\nkey Enter\nwait 0.5\n");
    c.prepare(dir);
    // lstat looks at the entry itself. stat would follow the dangling link and fail before the run
    // had even started.
    struct stat before {};
    ASSERT_EQ(::lstat(dir.file("out").c_str(), &before), 0);
    const Outcome o = run(std::string("--headless --script s.txt ") + c.option + " out", dir.path());
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("out: " + std::string(c.says)), std::string::npos) << o.output;
    // One line feed in stdout and stderr together means exactly one line of message.
    EXPECT_EQ(std::count(o.output.begin(), o.output.end(), '\n'), 1) << o.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.png")));
    struct stat after {};
    ASSERT_EQ(::lstat(dir.file("out").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The same inode shows that the file was not replaced by a new one of the same name, which
    // mode and size alone could miss.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    // The two entries are s.txt and out; a leftover temporary file would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a file was left behind";
}

// Each case makes a different obstacle under the same name, out. The FIFO matters for more than
// its message: opening one for writing normally blocks until a reader appears, so it has to be
// recognised by its type first.
INSTANTIATE_TEST_SUITE_P(
    Files, HeadlessOutputFile,
    testing::Values(OutputCase{"ReadOnlyTones", "--tones",
                               [](const TempDir& d) {
                                   // The content is written before the permissions are taken away,
                                   // as the file could not normally be opened for writing
                                   // afterwards.
                                   d.write("out", "old\n");
                                   ::chmod(d.file("out").c_str(), 0444);
                               },
                               "the file is read-only"},
                    OutputCase{"FifoWav", "--wav", [](const TempDir& d) { ::mkfifo(d.file("out").c_str(), 0644); },
                               "not a regular file"},
                    OutputCase{"DanglingLinkTones", "--tones",
                               [](const TempDir& d) { (void)::symlink("nowhere/x.csv", d.file("out").c_str()); },
                               "a symbolic link to nothing"}));

// A replaced output keeps its permission bits; through a symbolic link the file it points to is
// written and the link stays.
TEST(Headless, ReplacedOutputKeepsItsModeAndItsLink) {
    TempDir dir;
    dir.write("s.txt", "wait 0.5\nkey Enter\nwait 0.5\n");
    dir.write("t.csv", "old\n");
    ::chmod(dir.file("t.csv").c_str(), 0640);
    dir.write("real.wav", "old\n");
    // The link is relative and resolves from its own directory, so it points to the real.wav next
    // to it.
    ASSERT_EQ(::symlink("real.wav", dir.file("t.wav").c_str()), 0);
    const Outcome o = run("--headless --script s.txt --tones t.csv --wav t.wav --seed 1", dir.path());
    ASSERT_EQ(o.status, 0) << o.output;
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("t.csv").c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries: 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(readWholeFile(dir.file("t.csv")), readWholeFile(dir.file("s.txt")));
    // is_symlink does not follow the link, so this fails if the output replaced the link with a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("t.wav")));
    const auto wav = readWholeFile(dir.file("real.wav"));
    ASSERT_TRUE(wav.has_value());
    // A WAV file opens with the four letters RIFF. The old content was four bytes long too, so
    // only the letters tell that new data came through the link.
    EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
    // The four entries are s.txt, t.csv, real.wav and the link t.wav.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4) << "a file was left behind";
}

TEST(Headless, WritesShotsTextsAndTones) {
    TempDir dir;
    // The shot and the text come before Enter, while the title screen is still showing.
    dir.write("s.txt", "wait 0.5\nshot title.png\ntext title.txt\nkey Enter\nwait 0.5\n");
    const Outcome o = run("--headless --script s.txt --shots . --tones t.csv --wav t.wav --seed 1", dir.path());
    ASSERT_EQ(o.status, 0) << o.output;
    const auto png = readWholeFile(dir.file("title.png"));
    ASSERT_TRUE(png.has_value());
    // The PNG signature starts with a byte that is not a letter; the name follows in bytes 1 to 3.
    EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
    std::ifstream text(dir.file("title.txt"));
    std::stringstream all;
    all << text.rdbuf();
    EXPECT_NE(all.str().find("V 1.02-1991/94"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.file("t.csv")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("t.wav")));
}

TEST(Headless, TestFileNameFromTheArgumentsThatAreNotOptions) {
    HeadlessOptions options;
    // Fills the options directly, without the command line parser. The name must come out in upper
    // case with its extension added: test1 becomes TEST1.MAS.
    options.commandTail = "test1";
    options.script = "wait 0.2\nkey Enter\nwait 0.2\n";
    EXPECT_EQ(runHeadless(options).finalState.testFileName, "TEST1.MAS");
}

// A character whose code-page-437 code is a control code gives no key: the note sign (13)
// must not act as Enter on the title screen.
struct TitleCase {
    // A complete script line, placed between two waits.
    const char* line;
    bool leavesTitle;
};

class HeadlessTitleKey : public testing::TestWithParam<TitleCase> {};

// Looks for RYTHME in the rows of the text taken after the key; finding it in any row counts as
// having reached the menu. No shots directory is set, so the text is kept in the result instead of
// going to a file.
TEST_P(HeadlessTitleKey, OnlyEnterLeavesTheTitle) {
    HeadlessOptions options;
    options.script = std::string("wait 0.5\n") + GetParam().line + "\nwait 0.5\ntext after\n";
    const HeadlessResult result = runHeadless(options);
    // Has to stop the test on failure, because texts[0] is read next.
    ASSERT_EQ(result.texts.size(), 1u);
    bool menu = false;
    for (const auto& row : result.texts[0].rows) menu = menu || row.find("RYTHME") != std::string::npos;
    EXPECT_EQ(menu, GetParam().leavesTitle) << GetParam().line;
}

// The last literal is split in two because a hex escape takes every hex digit that follows:
// joined, the b would become part of \xAA.
INSTANTIATE_TEST_SUITE_P(Keys, HeadlessTitleKey,
                         testing::Values(TitleCase{"key Enter", true}, TitleCase{"key \xE2\x99\xAA", false},
                                         TitleCase{"type \xE2\x99\xAA", false},
                                         TitleCase{"type a\xE2\x99\xAA\xE2\x99\xAA"
                                                   "b",
                                                   false}));

// Keys of key and type lines reach the program in the script's order (the field overwrites).
TEST(Headless, TypedKeysArriveInOrder) {
    // Typing ab and going left puts the cursor on the b; c then overwrites it and the blank and d
    // follow, which gives "ac d". Keys handled out of order would give another text.
    Scene scene("wait 0.01\ntype ab\nkey Left\ntype c d\nkey Enter\nwait 0.5\n");
    std::string typed;
    ASSERT_TRUE(scene.play([&](Context& ctx) { typed = editField(ctx, "", 12, 10, 5); }));
    EXPECT_EQ(typed, "ac d");
}

// A script with CR LF line ends: the carriage return is no part of a line, and a type line
// types exactly its text (its trailing blank too).
TEST(Headless, CrLfScriptTypesItsTextWithoutTheCarriageReturn) {
    // The first type line ends in a blank before its carriage return, so cutting all white space
    // at the end of a line would lose a character of the text and fail the test.
    Scene scene("wait 0.01\r\ntype ab c \r\nkey Enter\r\nwait 0.5\r\n");
    std::string typed;
    ASSERT_TRUE(scene.play([&](Context& ctx) { typed = editField(ctx, "", 12, 10, 5); }));
    EXPECT_EQ(typed, "ab c ");
}

// Shots and texts written to a directory are written at once and not kept for the whole run.
TEST(Headless, ShotsGoToTheirFilesOnly) {
    TempDir dir;
    HeadlessOptions options;
    // Setting the directory is what sends shots and texts to files; without it they are collected
    // in the result.
    options.shotsDirectory = dir.path();
    std::string script = "wait 0.5\n";
    for (int i = 0; i < 20; ++i)
        script += "shot s" + std::to_string(i) + ".png\ntext t" + std::to_string(i) + ".txt\n";
    options.script = script;
    const HeadlessResult result = runHeadless(options);
    EXPECT_EQ(result.exitStatus, 0) << result.error;
    EXPECT_TRUE(result.shots.empty());
    EXPECT_TRUE(result.texts.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("s19.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("t19.txt")));
}

// A script that keeps the runner busy writing shots, with no program time passing, is not hung.
TEST(HeadlessDeathTest, BusyWritingShotsIsNotHung) {
    TempDir dir;
    std::string script = "wait 0.1\n";
    // The names repeat after four, so 2000 shots are written but only four files remain.
    for (int i = 0; i < 2000; ++i) script += "shot s" + std::to_string(i % 4) + ".png\n";
    EXPECT_EXIT(
        {
            HeadlessDevice device(parseScript(script));
            device.shotsDirectory = dir.path();
            Watchdog watchdog(device, 0.5);
            try {
                // Each call asks for one second more of program time. The loop has no other way
                // out than ProgramEnd, thrown once the script is over; the exit with 0 is then
                // reached only if the watchdog did not end the process first.
                for (;;) device.idle(device.clockSeconds() + 1);
            } catch (const ProgramEnd&) {}
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A pupil takes a one-question test: the record names the --pupil, else the account's login name.
TEST(Headless, TheResultsNameThePupil) {
    // Plays the same one-question plan twice in one directory. Both runs add to ONE.CSV, so the
    // records can be compared in the order of the runs: the first with --pupil, the second
    // without.
    TempDir dir;
    std::string plan = "KVX\r\n 7             1             1             1 \r\n";
    for (int row = 2; row <= 9; ++row) plan += " 0             1             1             3 \r\n";
    dir.write("ONE.MAS", plan);
    dir.write("s.txt", "wait 0.3\n" + click(kTitleScreen) + "wait 0.3\n" + click(kEditorStartButton) +
                           "wait 0.3\nclick 300 200\nwait 0.5\n"
                           "click 600 200\nwait 6\n" +
                           click(kQuitButton));
    // The name holds a blank, double quotes, a comma and an accented letter, so it tests the
    // quoting in the results file. The single quotes around it are for the shell.
    Outcome o = run("--headless --script s.txt --pupil 'Zoé \"Zed\", Martin' one", dir.path());
    ASSERT_EQ(o.status, 0) << o.output;
    o = run("--headless --script s.txt one", dir.path());
    ASSERT_EQ(o.status, 0) << o.output;
    const auto bytes = readWholeFile(dir.file("ONE.CSV"));
    ASSERT_TRUE(bytes.has_value());
    const std::string text(bytes->begin(), bytes->end());
    // Skips the first line of the file, then finds the start of the first and the second record,
    // each just past a CR LF.
    const size_t first = text.find("\r\n") + 2, second = text.find("\r\n", first) + 2;
    // after the date and time (25 characters)
    const auto pupilField = [&](size_t line, const std::string& field) {
        // The commas at both ends of the expected field matter: they make sure that the whole
        // field matches, not just the start of a longer name.
        return text.substr(line + 25, field.size()) == field;
    };
    EXPECT_TRUE(pupilField(first, ",\"Zoé \"\"Zed\"\", Martin\",ONE.MAS,")) << text;
    // The login name goes through csvText as well, so the test also holds for an account whose
    // name needs quoting.
    EXPECT_TRUE(pupilField(second, "," + csvText(loginName()) + ",ONE.MAS,")) << text;
    // One line ahead of the records, then one record for each run.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// Covers the parser without a child process. The value of --pupil must not end up in the tail, and
// a name of blanks alone is refused like a missing one.
TEST(PupilOption, NameOrLoginName) {
    EXPECT_EQ(pupilName(parseCommandLine({"--pupil", "Zoé \"Zed\", Martin", "test1"})), "Zoé \"Zed\", Martin");
    EXPECT_EQ(parseCommandLine({"--pupil", "Zoé", "test1"}).tail, "test1");
    EXPECT_EQ(pupilName(parseCommandLine({"test1"})), loginName());
    EXPECT_FALSE(loginName().empty());
    EXPECT_THROW(parseCommandLine({"--pupil"}), CommandLineError);
    EXPECT_THROW(parseCommandLine({"--pupil", "  "}), CommandLineError);
}

// The loop never calls the device, so program time stays at 0.000 and the watchdog has to end the
// process with status 3 while the loop is still running. Reading a volatile keeps the compiler
// from assuming that the loop ends and removing it. The expected message is a pattern matched
// against stderr.
TEST(HeadlessDeathTest, LoopThatNeverPollsIsReportedAsHung) {
    EXPECT_EXIT(
        {
            HeadlessDevice device(parseScript("wait 1\n"));
            Watchdog watchdog(device, 0.3);
            volatile bool forever = true;
            while (forever) {}
        },
        testing::ExitedWithCode(3), "hung: program time stopped at 0.000 s");
}

}  // namespace

namespace {

// A second table for the same test; its prefix must differ from Arguments to keep the test names
// unique. SOFT in capitals is accepted, while triangle is refused before the shot is taken.
INSTANTIATE_TEST_SUITE_P(
    Voice, CommandLineTest,
    testing::Values(CliCase{"--help", "", 0, "--voice square|soft"},
                    CliCase{"--headless --voice loud", "", 2, "--voice needs square or soft, not 'loud'"},
                    CliCase{"--headless --voice", "", 2, "option --voice needs a value"},
                    CliCase{"--headless --voice triangle --script s.txt", "wait 0.5\nshot a.png\n", 2, "'triangle'",
                            "a.png"},
                    CliCase{"--headless --voice SOFT --script s.txt", "wait 0.5\nshot a.png\n", 0, ""}));

}  // namespace
