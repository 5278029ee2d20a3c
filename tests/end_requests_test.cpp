// Ending the program: a close of the window and being told to end at once (a signal), in the
// polls and timed waits, in the test editor with unsaved changes, and in the headless runner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>

#include "platform/clock.h"
#include "platform/forwarding_device.h"
#include "platform/input.h"
#include "scene.h"
#include "screen_places.h"
#include "shell/startup.h"
#include "teacher/plan_editor.h"
#include "teacher_support.h"

extern char** environ;

namespace {

// Serves as "not in this case" without a flag: now < infinity holds at any program time, so no
// close is taken, and now >= infinity does not, so no end is requested.
constexpr double kNever = std::numeric_limits<double>::infinity();

// The headless device, with its window closed at one program time and told to end at another.
class EndingDevice : public ForwardingDevice {
public:
    EndingDevice(HeadlessDevice& inner, double closeAt_s, double terminateAt_s)
        : ForwardingDevice(inner), inner_(inner), closeAt_s_(closeAt_s), terminateAt_s_(terminateAt_s) {}
    // A close is an event and is taken once: the first call at or after closeAt_s_ returns true
    // and sets the time to infinity, so with a close at 0.5 s the calls after that one return
    // false again.
    bool takeCloseRequest() override {
        if (inner_.now_s() < closeAt_s_) return false;
        closeAt_s_ = kNever;
        return true;
    }
    // Unlike the close this is a state: once the time is reached each later call returns true as
    // well, so a caller cannot use it up by asking.
    bool terminateRequested() override { return inner_.now_s() >= terminateAt_s_; }

private:
    HeadlessDevice& inner_;
    double closeAt_s_, terminateAt_s_;
};

struct EndingScene : Scene {
    EndingScene(const std::string& script, const std::string& directory, double closeAt_s, double terminateAt_s)
        : Scene(script, directory, [=](HeadlessDevice& inner) {
              return std::make_unique<EndingDevice>(inner, closeAt_s, terminateAt_s);
          }) {}
};

// --- The rule, wherever the program waits -----------------------------------------------

enum class Ends { NotYet, Ended, Terminated };

struct RuleCase {
    const char* name;
    bool deferClose;  // a screen keeps closes for itself (unsaved work)
    double closeAt_s, terminateAt_s;
    Ends ends;
    bool closePending;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

// Waits from 0 to 1 s of program time, in a waiting loop's polls or in one timed wait.
Ends runWait(EndingScene& scene, bool timed) {
    Context& ctx = *scene.ctx;
    try {
        if (timed) waitSeconds(ctx, 0.0, 1.0);
        else
            while (readClock(ctx) < 1.0) pollInput(ctx);
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitStatus, 0);
        return end.terminated ? Ends::Terminated : Ends::Ended;
    }
    return Ends::NotYet;
}

class EndRule : public testing::TestWithParam<std::tuple<RuleCase, bool>> {};

TEST_P(EndRule, CloseAsksWhenDeferredTerminateNever) {
    const auto& [c, timed] = GetParam();
    // The script lasts 10 s and the wait 1 s, so a ProgramEnd seen here comes from a request and
    // not from the script running out.
    EndingScene scene("wait 10\n", ".", c.closeAt_s, c.terminateAt_s);
    scene.ctx->platform.deferClose = c.deferClose;
    EXPECT_EQ(runWait(scene, timed), c.ends);
    // In bothDeferred the close and the terminate fall due at the same 0.5 s; the terminate must
    // win, and the close must not be left pending.
    EXPECT_EQ(scene.ctx->platform.closePending, c.closePending);
    // The polls must stop within 2 ms of the request at 0.5 s. The timed wait is not held to this
    // bound, just to its outcome.
    if (!timed && c.ends != Ends::NotYet) {
        EXPECT_LT(scene.device.now_s(), 0.502) << "the polls went on";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EndRule,
    testing::Combine(testing::Values(RuleCase{"none", false, kNever, kNever, Ends::NotYet, false},
                                     RuleCase{"close", false, 0.5, kNever, Ends::Ended, false},
                                     RuleCase{"closeDeferred", true, 0.5, kNever, Ends::NotYet, true},
                                     RuleCase{"terminate", false, kNever, 0.5, Ends::Terminated, false},
                                     RuleCase{"terminateDeferred", true, kNever, 0.5, Ends::Terminated, false},
                                     RuleCase{"bothDeferred", true, 0.5, 0.5, Ends::Terminated, false}),
                     testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_timedWait" : "_poll");
    });

// --- The test editor's unsaved plan ---------------------------------------------------------

const std::string kPickD6 = "wait 0.1\n" + click(editorExerciseBox(4, 6));  // exercise D in row 6
// Exercises and rows count from 1 on the screen, while the plan's rows count from 0: a pick in row
// 6 is looked up below as rows[5].
const std::string kPickA1 = "wait 0.1\n" + click(editorExerciseBox(1, 1));  // exercise A in row 1
const std::string kSave = click(kEditorSaveButton) + "wait 0.1\n";
const std::string kQuit = click(kEditorQuitButton) + "wait 0.2\n";
const std::string kStart = click(kEditorStartButton) + "wait 0.2\n";
const std::string kCountRow1 = click(editorCountField(1)) + "wait 0.1\nkey 7\nwait 0.1\n";

struct EditorCase {
    const char* name;
    std::string script;  // what the teacher does before being told to end at 2.0 s
    double closeAt_s;
    bool saved;          // the script saves the plan into T1.MAS
    bool kept;           // a T1.MAS.save holds the plan
    TestRow row1, row6;  // the plan kept
};

void PrintTo(const EditorCase& c, std::ostream* os) {
    *os << c.name;
}

TestPlan planOf(const std::string& path) {
    const std::string text = readFileText(path);
    return parseTestFile(std::vector<uint8_t>(text.begin(), text.end()));
}

// Picking an exercise replaces the first number and leaves the rest: D in a default row turns {0,
// 1, 1, 3} into {4, 1, 1, 3}, and A in the old row 1 turns {5, 3, 2, 1} into {1, 3, 2, 1}.
const TestRow kOldRow1{5, 3, 2, 1}, kDefaultRow{0, 1, 1, 3}, kD6{4, 1, 1, 3};

class UnsavedPlan : public testing::TestWithParam<EditorCase> {};

TEST_P(UnsavedPlan, KeptBesideItsFileWhenToldToEnd) {
    const EditorCase& c = GetParam();
    TempDir dir;
    TestPlan plan;
    plan.rows[0] = kOldRow1;
    const std::vector<uint8_t> bytes = testFileBytes(plan);
    const std::string old(bytes.begin(), bytes.end());
    writeFileText(dir.file("T1.MAS"), old);
    // The added 10 s keep the script running past 2.0 s, so that the terminate, not the end of the
    // script, stops the editor.
    EndingScene scene(c.script + "wait 10\n", dir.path(), c.closeAt_s, 2.0);
    Context& ctx = *scene.ctx;
    startUp(ctx, "T1", 7.0);
    // Capturing starts after startUp, so that nothing printed while starting counts towards the
    // single line, or the silence, checked below.
    testing::internal::CaptureStderr();
    bool terminated = false;
    try {
        testEditor(ctx, kClickingExercises);
    } catch (const ProgramEnd& end) {
        terminated = end.terminated;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(terminated);
    EXPECT_LT(scene.device.now_s(), 2.1) << "the program went on after being told to end";
    if (c.saved) {
        EXPECT_EQ(planOf(dir.file("T1.MAS")).rows[5], kD6);
    } else {
        // Byte for byte the file written above: unsaved changes go into T1.MAS.save and must leave
        // the teacher's own file alone.
        EXPECT_EQ(readFileText(dir.file("T1.MAS")), old);
    }
    EXPECT_EQ(std::filesystem::exists(dir.file("T1.MAS.save")), c.kept);
    if (c.kept) {
        const TestPlan kept = planOf(dir.file("T1.MAS.save"));
        EXPECT_EQ(kept.rows[0], c.row1);
        EXPECT_EQ(kept.rows[5], c.row6);
        EXPECT_NE(said.find("T1.MAS.save"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    } else {
        EXPECT_EQ(said, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editing, UnsavedPlan,
    testing::Values(EditorCase{"unchanged", "", kNever, false, false, kOldRow1, kDefaultRow},
                    EditorCase{"changedAtTheGrid", kPickD6, kNever, false, true, kOldRow1, kD6},
                    EditorCase{"savedFirst", kPickD6 + kSave, kNever, true, false, kOldRow1, kD6},
                    EditorCase{"atTheQuitQuestion", kPickD6 + kQuit, kNever, false, true, kOldRow1, kD6},
                    EditorCase{"afterClosingTheWindow", kPickD6, 1.0, false, true, kOldRow1, kD6},
                    // The count typed but not yet entered is not part of the plan.
                    EditorCase{"whileACountIsTyped", kPickD6 + kCountRow1, kNever, false, true, kOldRow1, kD6},
                    EditorCase{"duringTheTest", kPickD6 + kPickA1 + kStart, kNever, false, true, {1, 3, 2, 1}, kD6}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The headless runner told to end by a signal ----------------------------------------------

struct SignalCase {
    const char* name;
    int signal;
    bool changed;                          // the teacher changed the plan before
    std::string after = "wait 1000000\n";  // the script once the editor is open
    int within_s = 10;                     // how long the runner may go on after the signal
};

// Thousands of shots without a wait between them, all due at the same time.
std::string shotsInARow(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "shot s" + std::to_string(i % 8) + ".png\n";
    return lines + "wait 1000000\n";
}

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class HeadlessSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(HeadlessSignal, EndsWithStatusZeroKeepingTheUnsavedPlan) {
    const SignalCase& c = GetParam();
    TempDir dir;
    // The script says when the editor is open (and changed), then waits for ever.
    writeFileText(dir.file("s.txt"), "wait 0.5\nclick 100 300\nwait 0.5\n" + (c.changed ? kPickD6 : std::string()) +
                                         "wait 0.2\ntext ready.txt\n" + c.after);
    const std::string binary = KORVEX_BINARY, script = dir.file("s.txt"), out = dir.file("out.txt");
    std::vector<std::string> args = {binary, "--headless", "--script", script, "--shots", dir.path(), "T1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&files, dir.path().c_str());  // where T1.MAS is looked for
    // The program is started as from a terminal: the signals have their default actions.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, binary.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    while (!std::filesystem::exists(dir.file("ready.txt")) && Clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, std::filesystem::exists(dir.file("ready.txt")) ? c.signal : SIGKILL);
    const auto signalled = Clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() - signalled > std::chrono::seconds(c.within_s)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the runner went on " << c.within_s << " s after the signal";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string said = readFileText(out);
    ASSERT_TRUE(std::filesystem::exists(dir.file("ready.txt"))) << "the runner never opened the editor: " << said;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_FALSE(std::filesystem::exists(dir.file("T1.MAS")));
    EXPECT_EQ(std::filesystem::exists(dir.file("T1.MAS.save")), c.changed) << said;
    if (c.changed) {
        EXPECT_EQ(planOf(dir.file("T1.MAS.save")).rows[5], kD6);
    }
    EXPECT_EQ(said.find("T1.MAS.save") != std::string::npos, c.changed) << said;
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessSignal,
                         testing::Values(SignalCase{"termChanged", SIGTERM, true},
                                         SignalCase{"intChanged", SIGINT, true},
                                         SignalCase{"hupUnchanged", SIGHUP, false},
                                         SignalCase{"termDuringShotsInARow", SIGTERM, true, shotsInARow(3000), 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
