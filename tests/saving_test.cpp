// SAVE and the files around a plan: links, special files, permissions, a hand-written plan
// kept as its .BAK, leftovers of an interrupted save, signals during a save; and one press of
// SAVE saves once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "platform/files.h"
#include "scene.h"
#include "screen_places.h"
#include "shell/startup.h"
#include "teacher/plan_editor.h"
#include "teacher/plan_file.h"
#include "teacher_support.h"

namespace {

namespace fs = std::filesystem;

// The editor on T1.MAS: G in row 3, SAVE, level 5 in row 3, SAVE, QUIT.
const std::string kSaveTwice = "wait 0.1\nclick 210 132\n" + click(kEditorSaveButton) +
                               "wait 0.1\nshot first\n"
                               "click 340 132\n" +
                               click(kEditorSaveButton) + "wait 0.1\nshot second\n" + click(kEditorQuitButton) +
                               "wait 0.2\nshot quit\n";

// Read from the screen captures after the run, so it holds what the user sees and not what the
// save function returned.
struct EditorRun {
    std::string firstMessage, secondMessage;  // what SAVE said beside its button
    bool warnsAtQuit = false;
};

// Starts the program on T1 in the given directory, plays the script through the editor and reads
// the three captures. The script must take captures named first, second and quit, as kSaveTwice
// does.
EditorRun runEditor(const std::string& directory, const std::string& scriptText) {
    Scene scene(scriptText, directory);
    startUp(*scene.ctx, "T1", 7.0);
    alarm(20);  // a save that blocks fails this test instead of hanging the suite
    scene.play([](Context& ctx) { testEditor(ctx, kClickingExercises); });
    // Cancels the pending alarm, which would otherwise end a later test.
    alarm(0);
    EditorRun run;
    // 17 cells is exactly the length of the refusal "Fichier non écrit", so the comparison in the
    // test needs no trimming.
    run.firstMessage = cells(scene.shot("first"), 24, 49, 17);
    run.secondMessage = cells(scene.shot("second"), 24, 49, 17);
    // The warning fills these 33 cells only if the editor still counts its changes as unsaved.
    run.warnsAtQuit = cells(scene.shot("quit"), 14, 28, 33) == "Modifications non sauvegardées...";
    return run;
}

std::string text(const TestPlan& plan) {
    const auto bytes = testFileBytes(plan);
    return std::string(bytes.begin(), bytes.end());
}

// Reads the file back through the program's own parser, so the checks compare rows and do not
// depend on the spelling of the text.
TestPlan planIn(const std::string& path) {
    const std::string t = readFileText(path);
    return parseTestFile(std::vector<uint8_t>(t.begin(), t.end()));
}

// A plan with row 1 filled, as a file of the program's own.
TestPlan ownPlan() {
    TestPlan plan;
    plan.rows[0] = {1, 2, 3, 1};
    return plan;
}

// Sets the mode after writing: that makes it exact whatever the umask is, and lets a 0444 file
// receive its contents first.
void file(const std::string& path, std::string_view contents, mode_t mode = 0644) {
    writeFileText(path, contents);
    ::chmod(path.c_str(), mode);
}

// Permission bits only, without the file type. stat follows links, so a link reports its target's
// mode; a missing file gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t creationMode() {
    // The umask can be read only by setting it, so a value is put in and the old one restored at
    // once. With 022 the result is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// Compares the text stored in the link, not the file it leads to, so a link rewritten with another
// path to the same file would fail. The error code forms make a missing path false instead of
// throwing.
bool isLinkTo(const std::string& path, const std::string& to) {
    std::error_code ec;
    return fs::is_symlink(path, ec) && fs::read_symlink(path, ec) == to;
}

bool isFifo(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself without opening it; opening a FIFO could block.
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Names directly in the directory, hidden ones included, so a temporary file left there makes the
// set differ.
std::set<std::string> entries(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.insert(e.path().filename().string());
    return names;
}

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t pid = ::fork();
    // _exit leaves the child at once, without flushing buffers copied from the test or running its
    // exit handlers.
    if (pid == 0) ::_exit(0);
    // The wait is needed for more than order: until it is collected, an ended child still holds
    // its process id and would seem to exist.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// The fixed ending makes the name repeatable, so a check can build the same name again as the
// planting step did.
std::string leftoverName(std::string_view plan, pid_t pid) {
    return temporaryNamePrefix(plan, pid) + "Ab3dE9";
}

// What the two SAVEs of kSaveTwice make of row 3.
bool rowThreeSaved(const std::string& path) {
    // Level 5 is chosen between the two SAVEs, so this looks at what the second one wrote;
    // exercise 7 was chosen before the first.
    const TestRow r = planIn(path).rows[2];
    return r.exercise == 7 && r.level == 5;
}

const std::string kPartialPlan = "KVX\r\n7 3 10 2\r\n";  // stops in row 2

// One starting state of the directory and what must be true after two SAVEs. plant runs before the
// editor opens, check after it has closed.
struct FileCase {
    const char* name;
    std::function<void(const TempDir&)> plant;
    bool written;  // SAVE writes the plan (else it says "Fichier non écrit")
    std::function<void(const TempDir&)> check;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveFileTest : public testing::TestWithParam<FileCase> {};

// Plants the files, runs the editor, compares its messages with the expected outcome, then
// inspects the directory. Both SAVEs must end alike: a refused one must not succeed on the second
// try.
TEST_P(SaveFileTest, WritesOnlyThePlanItsOwnWay) {
    const FileCase& c = GetParam();
    TempDir dir;
    c.plant(dir);
    const EditorRun run = runEditor(dir.path(), kSaveTwice);
    const std::string refused = "Fichier non écrit";
    EXPECT_EQ(run.firstMessage == refused, !c.written) << run.firstMessage;
    EXPECT_EQ(run.secondMessage == refused, !c.written) << run.secondMessage;
    // A refused SAVE must leave the changes marked unsaved, or QUIT would drop them without a
    // word.
    EXPECT_EQ(run.warnsAtQuit, !c.written);
    // Runs before the directory is walked. In the cases with a read-only folder it also gives back
    // the write permission, without which an ordinary user could not remove the files in it.
    c.check(dir);
    // No temporary file of this process stays behind, anywhere.
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 tests whether the name starts with the prefix. The prefix carries
        // this process's id, which the editor shares, so leftovers planted for other processes do
        // not match. The .BAK is looked for as well as the plan.
        for (const char* plan : {"T1.MAS", "T1.BAK"})
            EXPECT_NE(name.rfind(temporaryNamePrefix(plan, ::getpid()), 0), 0u) << name;
    }
}

// The function at the end gives each test its name from the case, so the names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveFileTest,
    testing::Values(
        FileCase{"new_plan", [](const TempDir&) {}, true,
                 [](const TempDir& d) {
                     EXPECT_TRUE(rowThreeSaved(d.file("T1.MAS")));
                     // A new plan gets the mode of any newly created file, not the tighter one
                     // usual for temporary files.
                     EXPECT_EQ(modeOf(d.file("T1.MAS")), creationMode());
                     // Nothing stood there before, so there is nothing to keep as T1.BAK.
                     EXPECT_EQ(entries(d.path()), std::set<std::string>{"T1.MAS"});
                 }},
        FileCase{"link_at_the_old_temporary_name",
                 [](const TempDir& d) {
                     // If SAVE opened T1.MAS.tmp for writing, it would follow the link and
                     // overwrite victim, a file that has nothing to do with the plan.
                     fs::create_directory(d.file("other"));
                     file(d.file("other/victim"), "not a plan");
                     fs::create_symlink(d.file("other/victim"), d.file("T1.MAS.tmp"));
                 },
                 true,
                 [](const TempDir& d) {
                     EXPECT_EQ(readFileText(d.file("other/victim")), "not a plan");
                     EXPECT_TRUE(isLinkTo(d.file("T1.MAS.tmp"), d.file("other/victim")));
                     EXPECT_TRUE(rowThreeSaved(d.file("T1.MAS")));
                 }},
        FileCase{"fifo_at_the_old_temporary_name",
                 [](const TempDir& d) { ::mkfifo(d.file("T1.MAS.tmp").c_str(), 0644); }, true,
                 [](const TempDir& d) {
                     // Opening this FIFO for writing would block for want of a reader, until the
                     // alarm in runEditor.
                     EXPECT_TRUE(isFifo(d.file("T1.MAS.tmp")));
                     EXPECT_TRUE(rowThreeSaved(d.file("T1.MAS")));
                 }},
        FileCase{"read_only_plan", [](const TempDir& d) { file(d.file("T1.MAS"), text(ownPlan()), 0444); }, false,
                 [](const TempDir& d) {
                     // Replacing a file by renaming needs write permission on the folder only, so
                     // the system would not refuse by itself here; the plan's own mode has to be
                     // respected.
                     EXPECT_EQ(readFileText(d.file("T1.MAS")), text(ownPlan()));
                     EXPECT_EQ(modeOf(d.file("T1.MAS")), 0444u);
                     EXPECT_EQ(entries(d.path()), std::set<std::string>{"T1.MAS"});
                 }},
        FileCase{"plan_0640_stays_0640", [](const TempDir& d) { file(d.file("T1.MAS"), text(ownPlan()), 0640); },
                 true,
                 [](const TempDir& d) {
                     EXPECT_TRUE(rowThreeSaved(d.file("T1.MAS")));
                     // 0640 differs from what a umask of 022 gives a new file, so it shows that
                     // the old plan's mode was carried over.
                     EXPECT_EQ(modeOf(d.file("T1.MAS")), 0640u);
                 }},
        FileCase{"plan_0664_stays_0664", [](const TempDir& d) { file(d.file("T1.MAS"), text(ownPlan()), 0664); },
                 true,
                 [](const TempDir& d) {
                     EXPECT_TRUE(rowThreeSaved(d.file("T1.MAS")));
                     // Row 1 came from the file and was not touched in the editor; it must survive
                     // the save.
                     EXPECT_EQ(planIn(d.file("T1.MAS")).rows[0], ownPlan().rows[0]);
                     // Under a umask of 022 no newly created file can get group write permission,
                     // so 0664 must be set explicitly after creation.
                     EXPECT_EQ(modeOf(d.file("T1.MAS")), 0664u);
                 }},
        FileCase{"symlinked_plan",
                 [](const TempDir& d) {
                     fs::create_directory(d.file("term1"));
                     file(d.file("term1/T1.MAS"), text(ownPlan()), 0640);
                     // The link is relative, so it has to be read from the folder that contains
                     // it.
                     fs::create_symlink("term1/T1.MAS", d.file("T1.MAS"));
                 },
                 true,
                 [](const TempDir& d) {
                     // A rename onto the link's own name would put a plain file in its place and
                     // leave the real plan in term1 unchanged.
                     EXPECT_TRUE(isLinkTo(d.file("T1.MAS"), "term1/T1.MAS"));
                     EXPECT_TRUE(rowThreeSaved(d.file("term1/T1.MAS")));
                     EXPECT_EQ(planIn(d.file("term1/T1.MAS")).rows[0], ownPlan().rows[0]);
                     EXPECT_EQ(modeOf(d.file("term1/T1.MAS")), 0640u);
                     // No .BAK and no temporary file beside the target; the next line checks the
                     // same beside the link.
                     EXPECT_EQ(entries(d.file("term1")), std::set<std::string>{"T1.MAS"});
                     EXPECT_EQ(entries(d.path()), (std::set<std::string>{"T1.MAS", "term1"}));
                 }},
        FileCase{"chain_of_relative_links",
                 [](const TempDir& d) {
                     fs::create_directory(d.file("a"));
                     fs::create_directory(d.file("b"));
                     file(d.file("b/T1.MAS"), text(ownPlan()));
                     // T1.MAS leads to a/L, and from there to ../b/T1.MAS, which counts from
                     // folder a and so means b/T1.MAS. Read from the top folder, the same text
                     // would point outside the test directory.
                     fs::create_symlink("../b/T1.MAS", d.file("a/L"));
                     fs::create_symlink("a/L", d.file("T1.MAS"));
                 },
                 true,
                 [](const TempDir& d) {
                     EXPECT_TRUE(isLinkTo(d.file("T1.MAS"), "a/L"));
                     EXPECT_TRUE(isLinkTo(d.file("a/L"), "../b/T1.MAS"));
                     EXPECT_TRUE(rowThreeSaved(d.file("b/T1.MAS")));
                 }},
        FileCase{"link_to_a_read_only_plan",
                 [](const TempDir& d) {
                     fs::create_directory(d.file("term1"));
                     // The mode that counts is the target's: the link stands in a writable folder,
                     // yet SAVE must refuse.
                     file(d.file("term1/T1.MAS"), text(ownPlan()), 0444);
                     fs::create_symlink("term1/T1.MAS", d.file("T1.MAS"));
                 },
                 false,
                 [](const TempDir& d) {
                     EXPECT_EQ(readFileText(d.file("term1/T1.MAS")), text(ownPlan()));
                     EXPECT_TRUE(isLinkTo(d.file("T1.MAS"), "term1/T1.MAS"));
                 }},
        FileCase{"dangling_link",
                 [](const TempDir& d) {
                     // The folder term2 exists but the plan in it does not, so writing would be
                     // possible. SAVE still refuses and does not create the target.
                     fs::create_directory(d.file("term2"));
                     fs::create_symlink("term2/T1.MAS", d.file("T1.MAS"));
                 },
                 false,
                 [](const TempDir& d) {
                     EXPECT_TRUE(entries(d.file("term2")).empty());
                     EXPECT_TRUE(isLinkTo(d.file("T1.MAS"), "term2/T1.MAS"));
                 }},
        FileCase{"looping_link", [](const TempDir& d) { fs::create_symlink("T1.MAS", d.file("T1.MAS")); }, false,
                 [](const TempDir& d) { EXPECT_TRUE(isLinkTo(d.file("T1.MAS"), "T1.MAS")); }},
        FileCase{"fifo_plan", [](const TempDir& d) { ::mkfifo(d.file("T1.MAS").c_str(), 0644); }, false,
                 [](const TempDir& d) {
                     // The name must still be a FIFO: a rename would have replaced it with a plain
                     // plan.
                     EXPECT_TRUE(isFifo(d.file("T1.MAS")));
                     EXPECT_EQ(entries(d.path()), std::set<std::string>{"T1.MAS"});
                 }},
        FileCase{"link_to_a_device", [](const TempDir& d) { fs::create_symlink("/dev/null", d.file("T1.MAS")); },
                 false, [](const TempDir& d) { EXPECT_TRUE(isLinkTo(d.file("T1.MAS"), "/dev/null")); }},
        FileCase{"directory_plan", [](const TempDir& d) { fs::create_directory(d.file("T1.MAS")); }, false,
                 [](const TempDir& d) { EXPECT_TRUE(fs::is_directory(d.file("T1.MAS"))); }},
        // A plan that does not read whole is kept as T1.BAK before SAVE first replaces it.
        FileCase{"partial_plan_kept_as_bak", [](const TempDir& d) { file(d.file("T1.MAS"), kPartialPlan, 0640); },
                 true,
                 [](const TempDir& d) {
                     // Still the original text after two SAVEs. The first one leaves a whole plan
                     // behind, so the second must not make a backup, which would replace the
                     // teacher's text with the program's own.
                     EXPECT_EQ(readFileText(d.file("T1.BAK")), kPartialPlan);
                     EXPECT_EQ(modeOf(d.file("T1.BAK")), 0640u);
                     // The row that could be read before the text broke off is carried into the
                     // new plan.
                     EXPECT_EQ(planIn(d.file("T1.MAS")).rows[0], (TestRow{7, 3, 10, 2}));
                     EXPECT_TRUE(rowThreeSaved(d.file("T1.MAS")));
                 }},
        FileCase{"other_header_kept_as_bak",
                 [](const TempDir& d) { file(d.file("T1.MAS"), "Plan de M. Martin\r\n1 2 3 1\r\n"); }, true,
                 [](const TempDir& d) {
                     // The first line is not the KVX header that the other plans here carry, so
                     // the text is kept byte for byte, header included.
                     EXPECT_EQ(readFileText(d.file("T1.BAK")), "Plan de M. Martin\r\n1 2 3 1\r\n");
                     EXPECT_TRUE(rowThreeSaved(d.file("T1.MAS")));
                 }},
        FileCase{
            "word_item_kept_as_bak",
            [](const TempDir& d) {
                std::string t = text(ownPlan());
                // The first match is the third item of row 1, "1 2 3 1", which becomes a word. If
                // the text held no such item, replace would throw and the case would fail visibly.
                t.replace(t.find(" 3 "), 3, " trois ");
                file(d.file("T1.MAS"), t);
            },
            true,
            [](const TempDir& d) { EXPECT_NE(readFileText(d.file("T1.BAK")).find("trois"), std::string::npos); }},
        FileCase{
            "more_after_the_plan_kept_as_bak",
            [](const TempDir& d) { file(d.file("T1.MAS"), text(ownPlan()) + "5 5 5 5\r\n"); }, true,
            [](const TempDir& d) { EXPECT_EQ(readFileText(d.file("T1.BAK")), text(ownPlan()) + "5 5 5 5\r\n"); }},
        FileCase{"whole_plan_no_bak", [](const TempDir& d) { file(d.file("T1.MAS"), text(ownPlan())); }, true,
                 [](const TempDir& d) {
                     // A plan that reads whole loses nothing when it is rewritten, so T1.MAS stays
                     // the only file.
                     EXPECT_EQ(entries(d.path()), std::set<std::string>{"T1.MAS"});
                     EXPECT_TRUE(rowThreeSaved(d.file("T1.MAS")));
                 }},
        // Read whole: a header with blanks and a tab after it, leading zeros, an empty item.
        FileCase{"hand_written_whole_plan_no_bak",
                 [](const TempDir& d) {
                     // Row 1 mixes leading zeros, commas, a plus sign and an empty item; it reads
                     // as 7, 3, 0, 2, the empty item counting as 0. Row 2 adds a negative number
                     // and reads as 2, 1, -5, 1.
                     std::string t = "KVX \t\r\n0007,0003,,+02\r\n0002 0001 -0005 01\r\n";
                     // Rows 3 to 9 complete the nine rows; with fewer the plan would count as
                     // partial and be backed up.
                     for (int row = 3; row <= 9; ++row) t += "0 1 1 3\r\n";
                     file(d.file("T1.MAS"), t);
                 },
                 true,
                 [](const TempDir& d) {
                     EXPECT_EQ(entries(d.path()), std::set<std::string>{"T1.MAS"});
                     // Rows 1 and 2 are compared after the saves, so the odd spellings must have
                     // been understood, not merely tolerated. Row 3 is the one the script edits.
                     EXPECT_EQ(planIn(d.file("T1.MAS")).rows[0], (TestRow{7, 3, 0, 2}));
                     EXPECT_EQ(planIn(d.file("T1.MAS")).rows[1], (TestRow{2, 1, -5, 1}));
                 }},
        FileCase{"old_bak_replaced",
                 [](const TempDir& d) {
                     file(d.file("T1.BAK"), "an older backup");
                     file(d.file("T1.MAS"), kPartialPlan);
                 },
                 true, [](const TempDir& d) { EXPECT_EQ(readFileText(d.file("T1.BAK")), kPartialPlan); }},
        FileCase{"read_only_bak",
                 [](const TempDir& d) {
                     // The backup cannot be replaced, so the plan must not be either: writing it
                     // would destroy the only copy of the text that did not read whole.
                     file(d.file("T1.BAK"), "an older backup", 0444);
                     file(d.file("T1.MAS"), kPartialPlan);
                 },
                 false,
                 [](const TempDir& d) {
                     EXPECT_EQ(readFileText(d.file("T1.BAK")), "an older backup");
                     EXPECT_EQ(readFileText(d.file("T1.MAS")), kPartialPlan);
                 }},
        FileCase{"read_only_partial_plan", [](const TempDir& d) { file(d.file("T1.MAS"), kPartialPlan, 0444); },
                 false,
                 [](const TempDir& d) {
                     EXPECT_EQ(readFileText(d.file("T1.MAS")), kPartialPlan);
                     // The refusal must come before the backup is made, or T1.BAK would appear
                     // beside an unchanged plan.
                     EXPECT_EQ(entries(d.path()), std::set<std::string>{"T1.MAS"});
                 }},
        FileCase{"symlinked_partial_plan",
                 [](const TempDir& d) {
                     fs::create_directory(d.file("term1"));
                     file(d.file("term1/T1.MAS"), kPartialPlan);
                     fs::create_symlink("term1/T1.MAS", d.file("T1.MAS"));
                 },
                 true,
                 [](const TempDir& d) {
                     // The backup stands beside the link, under the name the editor was given, and
                     // not in term1 where the plan itself is.
                     EXPECT_EQ(readFileText(d.file("T1.BAK")), kPartialPlan);
                     EXPECT_TRUE(isLinkTo(d.file("T1.MAS"), "term1/T1.MAS"));
                     EXPECT_TRUE(rowThreeSaved(d.file("term1/T1.MAS")));
                 }},
        // The plan's own folder takes no file: SAVE writes nothing, no .BAK either.
        FileCase{"partial_plan_through_a_link_into_a_read_only_folder",
                 [](const TempDir& d) {
                     fs::create_directory(d.file("term1"));
                     file(d.file("term1/T1.MAS"), kPartialPlan);
                     // The backup would go into the top folder, which is writable, while the
                     // plan's folder is not. SAVE must therefore find out that the plan can be
                     // written before it leaves a .BAK.
                     fs::create_symlink("term1/T1.MAS", d.file("T1.MAS"));
                     ::chmod(d.file("term1").c_str(), 0555);
                 },
                 false,
                 [](const TempDir& d) {
                     ::chmod(d.file("term1").c_str(), 0755);
                     EXPECT_EQ(readFileText(d.file("term1/T1.MAS")), kPartialPlan);
                     // No T1.BAK beside the link, although it could have been created there.
                     EXPECT_EQ(entries(d.path()), (std::set<std::string>{"T1.MAS", "term1"}));
                     EXPECT_EQ(entries(d.file("term1")), std::set<std::string>{"T1.MAS"});
                 }},
        FileCase{"plan_through_a_link_into_a_read_only_folder",
                 [](const TempDir& d) {
                     fs::create_directory(d.file("term1"));
                     file(d.file("term1/T1.MAS"), text(ownPlan()));
                     // The plan file itself is writable here; only its folder refuses the new file
                     // that a save needs.
                     fs::create_symlink("term1/T1.MAS", d.file("T1.MAS"));
                     ::chmod(d.file("term1").c_str(), 0555);
                 },
                 false,
                 [](const TempDir& d) {
                     ::chmod(d.file("term1").c_str(), 0755);
                     EXPECT_EQ(readFileText(d.file("term1/T1.MAS")), text(ownPlan()));
                     EXPECT_EQ(entries(d.file("term1")), std::set<std::string>{"T1.MAS"});
                 }},
        FileCase{"new_plan_in_a_read_only_folder", [](const TempDir& d) { ::chmod(d.path().c_str(), 0555); }, false,
                 [](const TempDir& d) {
                     ::chmod(d.path().c_str(), 0755);
                     EXPECT_TRUE(entries(d.path()).empty());
                 }},
        // Leftovers of a save that was killed: only this plan's, of this host, of an ended
        // process, plain files of this user, are removed.
        FileCase{"leftover_of_an_ended_save_removed",
                 [](const TempDir& d) {
                     // Half-written text under the name of a process that has ended: no save can
                     // still be using it.
                     file(d.file(leftoverName("T1.MAS", endedProcess())), "half a pl");
                     file(d.file("T1.MAS"), text(ownPlan()));
                 },
                 true, [](const TempDir& d) { EXPECT_EQ(entries(d.path()), std::set<std::string>{"T1.MAS"}); }},
        FileCase{
            "leftover_of_a_running_save_kept",
            [](const TempDir& d) { file(d.file(leftoverName("T1.MAS", ::getppid())), "x"); }, true,
            [](const TempDir& d) {
                // The parent process outlives the test, so a file under its id could belong to a
                // save in progress and must stay.
                EXPECT_EQ(entries(d.path()), (std::set<std::string>{"T1.MAS", leftoverName("T1.MAS", ::getppid())}));
            }},
        FileCase{"leftover_of_another_plan_kept",
                 [](const TempDir& d) { file(d.file(leftoverName("T2.MAS", endedProcess())), "x"); }, true,
                 [](const TempDir& d) { EXPECT_EQ(entries(d.path()).size(), 2u); }},
        FileCase{"leftover_of_another_host_kept",
                 [](const TempDir& d) {
                     // The process id has ended on this host, but that says nothing about a
                     // process with the same number on another one sharing the folder.
                     file(d.file(".T1.MAS.another-host." + std::to_string(endedProcess()) + ".Ab3dE9"), "x");
                 },
                 true, [](const TempDir& d) { EXPECT_EQ(entries(d.path()).size(), 2u); }},
        FileCase{"leftover_name_on_a_link_kept",
                 [](const TempDir& d) {
                     file(d.file("victim"), "not a plan");
                     // The name matches a leftover in every part, but it is a link and not a plain
                     // file.
                     fs::create_symlink("victim", d.file(leftoverName("T1.MAS", endedProcess())));
                 },
                 true,
                 [](const TempDir& d) {
                     // The plan, the victim and the link: neither end of the link may be removed.
                     EXPECT_EQ(entries(d.path()).size(), 3u);
                     EXPECT_EQ(readFileText(d.file("victim")), "not a plan");
                 }},
        FileCase{"leftover_name_on_a_directory_kept",
                 [](const TempDir& d) { fs::create_directory(d.file(leftoverName("T1.MAS", endedProcess()))); }, true,
                 [](const TempDir& d) { EXPECT_EQ(entries(d.path()).size(), 2u); }},
        FileCase{"leftover_of_another_user_kept",
                 [](const TempDir& d) {
                     const std::string name = d.file(leftoverName("T1.MAS", endedProcess()));
                     file(name, "x");
                     // Only root can hand the file to another user id. For other users it stays
                     // their own, and the check then returns without comparing.
                     if (::geteuid() == 0 && ::chown(name.c_str(), 4321, 4321) != 0) ADD_FAILURE() << "chown";
                 },
                 true,
                 [](const TempDir& d) {
                     if (::geteuid() != 0) return;  // only root can give a file away
                     EXPECT_EQ(entries(d.path()).size(), 2u);
                 }}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Counts the files that SAVE writes: at each poll, a file of the plan's name with an inode
// not seen before is one write (each is held open, so its inode cannot come back).
class WriteCountingDevice : public HeadlessDevice {
public:
    // The path is the plan's final name, so a temporary file counts only once it has been moved
    // there.
    WriteCountingDevice(std::vector<ScriptStep> steps, std::string path)
        : HeadlessDevice(std::move(steps)), path_(std::move(path)) {}
    ~WriteCountingDevice() override {
        for (int fd : open_) ::close(fd);
    }
    // The editor polls the pointer while it runs, which makes this a regular place to look without
    // changing what the editor sees.
    PointerReading readPointer() override {
        look();
        return HeadlessDevice::readPointer();
    }
    int writes() {
        // One more look, for a save that came after the last poll.
        look();
        return static_cast<int>(inodes_.size());
    }

private:
    // Opens first and asks for the inode through the descriptor, so the number belongs to the file
    // held even if the name is replaced in between. The count depends on each save putting a new
    // file under the name.
    void look() {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // Before the first save there is no file, and nothing to count.
        if (fd < 0) return;
        // A new inode keeps its descriptor open; one already known is closed again, so the device
        // holds one descriptor for each write and not one for each poll.
        if (::fstat(fd, &st) == 0 && inodes_.insert(st.st_ino).second) open_.push_back(fd);
        else ::close(fd);
    }
    std::string path_;
    std::set<ino_t> inodes_;
    // One descriptor for each entry of inodes_, released in the destructor.
    std::vector<int> open_;
};

struct PressCase {
    const char* name;
    // Starts with the change in row 3 already made, so there is something to save.
    std::string script;  // after the editor has opened
    int writes;
};

class SavePressTest : public testing::TestWithParam<PressCase> {};

TEST_P(SavePressTest, OnePressSavesOnce) {
    TempDir dir;
    WriteCountingDevice device(parseScript("wait 0.1\nclick 210 132\n" + GetParam().script + "wait 0.2\n"),
                               dir.file("T1.MAS"));
    Context ctx(device);
    ctx.options.directory = dir.path();
    startUp(ctx, "T1", 7.0);
    // These scripts never press QUIT, so a run may end through the ProgramEnd exception; it is
    // caught because the counts are checked afterwards.
    try {
        testEditor(ctx, kClickingExercises);
    } catch (const ProgramEnd&) {}
    EXPECT_EQ(device.writes(), GetParam().writes);
    // The one write must also hold the change made before the press.
    EXPECT_EQ(planIn(dir.file("T1.MAS")).rows[2].exercise, 7);
}

// The 3 s press would give many writes if a held button repeated. The second click of
// held_then_clicked must write although nothing changed in between, so a release makes the button
// ready again.
INSTANTIATE_TEST_SUITE_P(
    Presses, SavePressTest,
    testing::Values(PressCase{"click", click(kEditorSaveButton), 1},
                    PressCase{"held_3_s", moveTo(kEditorSaveButton) + "down\nwait 3\nup\n", 1},
                    PressCase{"held_then_clicked",
                              moveTo(kEditorSaveButton) + "down\nwait 0.5\nup\nwait 0.1\n" + click(kEditorSaveButton),
                              2},
                    PressCase{"enter", moveTo(kEditorSaveButton) + "wait 0.1\nkey Enter\n", 1},
                    PressCase{"two_clicks", click(kEditorSaveButton) + "wait 0.1\nclick 330 330\n", 2}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// Saves without end in a child process, killed by each signal at many points of its saves:
// never a temporary file left, never a damaged plan.
TEST(Saving, ASignalDuringSaveLeavesNoTemporaryFile) {
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    alarm(60);
    for (int round = 0; round < 60; ++round) {
        const int sig = signals[round % 3];
        TempDir dir;
        // Lets the child report that its first save is done.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child stays in this block until it is killed or exits by _exit, so it never goes on
        // to run the rest of the test suite.
        if (child == 0) {
            ::close(ready[0]);
            HeadlessDevice device;
            Context ctx(device);
            ctx.options.directory = dir.path();
            TestPlan plan = ownPlan();
            for (int n = 0;; ++n) {
                // The content changes from save to save while the number stays between 0 and 98;
                // row 1 stays fixed for the check at the end.
                plan.rows[1].questionCount = static_cast<int16_t>(n % 99);
                // A failed save ends the child with a code of its own, which the parent then sees
                // as an exit and not as a death by the signal.
                if (!writeTestFile(ctx, "T1.MAS", plan)) ::_exit(2);
                // Reported once, after the first save, so that a whole plan exists before the
                // signal can come.
                if (n == 0 && ::write(ready[1], "x", 1) != 1) ::_exit(3);
            }
        }
        ::close(ready[1]);
        char c = 0;
        // Blocks until the report arrives. The parent has closed its own writing end, so if the
        // child dies early the read returns 0 instead of waiting on.
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(137 * round % 3000));
        ::kill(child, sig);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The signal itself must appear as the cause of death: a child that tidied up and then
        // exited normally would hide it from its parent.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "round " << round << " status " << status;
        EXPECT_EQ(entries(dir.path()), std::set<std::string>{"T1.MAS"}) << "round " << round;
        // Row 1 is the same in each of the child's saves, so it must read back whichever one was
        // the last to finish.
        EXPECT_EQ(planIn(dir.file("T1.MAS")).rows[0], ownPlan().rows[0]);
    }
    alarm(0);
}

// The same through the program itself, whose headless runner has a watchdog thread: a
// signal meant for the program must not end it through that thread in the middle of a save.
TEST(Saving, ASignalDuringSaveInTheProgramLeavesNoTemporaryFile) {
    std::string script = "wait 0.2\nclick 210 132\n";
    // SavePressTest shows that a second click writes again without a change, so these 3000 clicks
    // keep the program saving until the signal arrives.
    for (int i = 0; i < 3000; ++i) script += click(kEditorSaveButton);
    // This also limits the loop that waits for T1.MAS to appear, which has no limit of its own.
    alarm(120);
    for (int round = 0; round < 12; ++round) {
        const int sig = round % 2 ? SIGTERM : SIGHUP;
        TempDir dir;
        // The script lies in the same directory as the plan, which is why s.txt is among the
        // expected names below.
        writeFileText(dir.file("s.txt"), script);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The program is given plain names, s.txt and T1, so it must start in the test
            // directory. The codes 120 and 121 tell a failed chdir from a failed start of the
            // program.
            if (::chdir(dir.path().c_str()) != 0) ::_exit(120);
            // Sends both output streams of the program to /dev/null, so its messages do not mix
            // with the test report.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(KORVEX_BINARY, KORVEX_BINARY, "--headless", "--script", "s.txt", "T1",
                    static_cast<char*>(nullptr));
            ::_exit(121);
        }
        while (!fs::exists(dir.file("T1.MAS"))) ::usleep(1000);
        ::usleep(static_cast<useconds_t>(1000 + 731 * round % 20000));
        ::kill(child, sig);
        // By now the first save was seen to be complete and a delay of 1000 microseconds plus 731
        // for each round had passed, up to 9041 in round 11.
        int status = 0;
        ::waitpid(child, &status, 0);
        // Ended by the signal, or by the program's own answer to it.
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == sig) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "round " << round << " status " << status;
        std::set<std::string> left = entries(dir.path());
        // erase does nothing when the name is absent, so the check holds whether or not such a
        // copy was written.
        left.erase("T1.MAS.save");  // an emergency copy of unsaved changes is no leftover
        EXPECT_EQ(left, (std::set<std::string>{"T1.MAS", "s.txt"})) << "round " << round;
    }
    alarm(0);
}

}  // namespace
