#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "headless/runner.h"
#include "headless/watchdog.h"
#include "platform/account.h"
#include "platform/files.h"
#include "teacher/results_file.h"
#include "test_support.h"

namespace {

struct Outcome {
    int status;
    std::string output;  // stdout and stderr
};

Outcome run(const std::string& arguments, const std::string& directory) {
    const std::string command = "cd '" + directory + "' && '" KORVEX_BINARY "' " + arguments + " 2>&1";
    Outcome o{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return o;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) o.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

struct CliCase {
    std::string arguments;
    std::string script;
    int status;
    std::string says;  // a part of the output
};

class CommandLineTest : public testing::TestWithParam<CliCase> {};

TEST_P(CommandLineTest, ExitStatusAndMessage) {
    TempDir dir;
    dir.write("s.txt", GetParam().script);
    const Outcome o = run(GetParam().arguments, dir.path());
    EXPECT_EQ(o.status, GetParam().status) << o.output;
    EXPECT_NE(o.output.find(GetParam().says), std::string::npos) << o.output;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(CliCase{"--help", "", 0, "--headless"}, CliCase{"--version", "", 0, "korvex"},
                    CliCase{"--headless --frobnicate", "", 2, "--frobnicate"},
                    CliCase{"--headless --seed", "", 2, "--seed"},
                    CliCase{"--headless --seed abc", "", 2, "abc"},
                    CliCase{"--headless --script s.txt", "wait 1\nclick 10 10\njump 3\n", 2, "line 3"},
                    CliCase{"--headless --script s.txt", "wait -1\n", 2, "line 1"},
                    CliCase{"--headless --script s.txt", "key NoSuchKey\n", 2, "NoSuchKey"},
                    CliCase{"--headless --script missing.txt", "", 2, "missing.txt"},
                    CliCase{"--headless --script s.txt", "wait 0.5\n# a comment\n\nend\nbogus line is never read\n", 2,
                            "line 5"},
                    CliCase{"--headless --script s.txt --seed 4", "wait 0.5\nkey Enter\nwait 0.5\n", 0, ""},
                    CliCase{"--help", "", 0, "--pupil NAME"}, CliCase{"--headless --pupil", "", 2, "option --pupil needs a value"},
                    CliCase{"--headless --pupil ' ' test1", "", 2, "--pupil needs a name"}));

TEST(Headless, WritesShotsTextsAndTones) {
    TempDir dir;
    dir.write("s.txt", "wait 0.5\nshot title.png\ntext title.txt\nkey Enter\nwait 0.5\n");
    const Outcome o = run("--headless --script s.txt --shots . --tones t.csv --wav t.wav --seed 1", dir.path());
    ASSERT_EQ(o.status, 0) << o.output;
    const auto png = readWholeFile(dir.file("title.png"));
    ASSERT_TRUE(png.has_value());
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
    options.commandTail = "test1";
    options.script = "wait 0.2\nkey Enter\nwait 0.2\n";
    EXPECT_EQ(runHeadless(options).finalState.testFileName, "TEST1.MAS");
}

// A pupil takes a one-question test: the record names the --pupil, else the account's login name.
TEST(Headless, TheResultsNameThePupil) {
    TempDir dir;
    std::string plan = "KVX\r\n 7             1             1             1 \r\n";
    for (int row = 2; row <= 9; ++row) plan += " 0             1             1             3 \r\n";
    dir.write("ONE.MAS", plan);
    dir.write("s.txt", "wait 0.3\nclick 320 200\nwait 0.3\nclick 60 328\nwait 0.3\nclick 300 200\nwait 0.5\n"
                       "click 600 200\nwait 6\nclick 50 330\n");
    Outcome o = run("--headless --script s.txt --pupil 'Zoé \"Zed\", Martin' one", dir.path());
    ASSERT_EQ(o.status, 0) << o.output;
    o = run("--headless --script s.txt one", dir.path());
    ASSERT_EQ(o.status, 0) << o.output;
    const auto bytes = readWholeFile(dir.file("ONE.CSV"));
    ASSERT_TRUE(bytes.has_value());
    const std::string text(bytes->begin(), bytes->end());
    const size_t first = text.find("\r\n") + 2, second = text.find("\r\n", first) + 2;
    // after the date and time (25 characters)
    const auto pupilField = [&](size_t line, const std::string& field) { return text.substr(line + 25, field.size()) == field; };
    EXPECT_TRUE(pupilField(first, ",\"Zoé \"\"Zed\"\", Martin\",ONE.MAS,")) << text;
    EXPECT_TRUE(pupilField(second, "," + csvText(loginName()) + ",ONE.MAS,")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST(PupilOption, NameOrLoginName) {
    EXPECT_EQ(pupilName(parseCommandLine({"--pupil", "Zoé \"Zed\", Martin", "test1"})), "Zoé \"Zed\", Martin");
    EXPECT_EQ(parseCommandLine({"--pupil", "Zoé", "test1"}).tail, "test1");
    EXPECT_EQ(pupilName(parseCommandLine({"test1"})), loginName());
    EXPECT_FALSE(loginName().empty());
    EXPECT_THROW(parseCommandLine({"--pupil"}), CommandLineError);
    EXPECT_THROW(parseCommandLine({"--pupil", "  "}), CommandLineError);
}

TEST(HeadlessDeathTest, LoopThatNeverPollsIsReportedAsHung) {
    EXPECT_EXIT(
        {
            HeadlessDevice device(parseScript("wait 1\n"));
            Watchdog watchdog(device, 0.3);
            volatile bool forever = true;
            while (forever) {
            }
        },
        testing::ExitedWithCode(3), "hung: program time stopped at 0.000 s");
}

}  // namespace
