/*
 * Takes the program from its command line to its exit status. runProgram runs startUp, waits for a
 * click on the title and then enters mainDispatch, with ctx.state carrying the results from one
 * step to the next. startUp settles the language first, because the image files, the title lines
 * and the exercise names depend on it. A test-file name leads to a single run of the test editor;
 * without one, the menu alternates with exercises and helps until QUIT. A ProgramEnd thrown during
 * these steps cuts them short and supplies the status.
 */
#include "shell/startup.h"

#include <cctype>
#include <cmath>

#include "exercises/exercise_frame.h"
#include "exercises/exercises.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "platform/input.h"
#include "shell/help.h"
#include "shell/main_menu.h"
#include "teacher/plan_editor.h"
#include "teacher/plan_file.h"

namespace {

constexpr const char* kConfigFile = "config.KVX";

struct TitleImage {
    int slot, x, y;
    PutMode mode;
};
// Drawn in this order: Xor combines an image with the pixels already on the screen, so moving an
// entry can change the picture.
constexpr TitleImage kTitleImages[] = {
    {1, 10, 10, PutMode::Copy},
    {2, 5, 290, PutMode::Xor},
    {3, 100, 100, PutMode::Xor},
    {4, 0, 150, PutMode::Copy},
};

// The publisher's three lines of the title screen, French and English.
constexpr const char* kPublisherLines[2][3] = {
    {"Korvex, logiciel libre", "d'éducation musicale", "pour élèves et professeurs"},
    {"Korvex, free software", "for music education", "for pupils and teachers"},
};

constexpr std::array<int16_t, 10> kNoteFrequencies = {262, 294, 330, 349, 392, 440, 494, 523, 587, 659};

constexpr const char* kExerciseNamesFrench[] = {"RYTHME", "HAUTEUR", "MESURES", "FAUSSE MELODIE",
                                                "ECOUTE", "TONALITES", "INTERVALLES"};
constexpr const char* kExerciseNamesEnglish[] = {"RYTHM", "PITCH", "MEASURES", "WRONG MELODY",
                                                 "EARING", "TONALITIES", "INTERVALS"};

std::string keepBefore(std::string text, char separator) {
    const auto at = text.find(separator);
    return at == std::string::npos ? text : text.substr(0, at);
}

}  // namespace

// Skips leading blanks, raises a..z to capitals and cuts at the next blank before masFileName sees
// the name: "  plan x" becomes "PLAN". Other bytes, accented letters included, stay as they are.
std::string testFileNameFrom(std::string_view commandTail) {
    size_t first = 0;
    while (first < commandTail.size() && commandTail[first] == ' ') ++first;
    std::string name(commandTail.substr(first));
    if (name.empty()) return "";
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return masFileName(keepBefore(name, ' '));
}

// The name needs at least 5 characters to reach the full width: "PITCH" plus 11 blanks is 16, and
// the leading blank makes 17. Longer names are cut to 16 first.
std::string paddedExerciseName(std::string_view name) {
    return " " + (std::string(name) + std::string(11, ' ')).substr(0, 16);
}

void showTitleScreen(Context& ctx) {
    for (const auto& image : kTitleImages) putImageIfPresent(ctx, image.slot, image.x, image.y, image.mode);
    setTextColour(ctx, 12);
    for (int i = 0; i < 3; ++i) {
        printAt(ctx, 2 + i, 50, toCp437(kPublisherLines[ctx.state.englishMode ? 1 : 0][i]));
        printLineEnd(ctx);
    }
    setTextColour(ctx, kStandingTextColour);
    printAt(ctx, 24, 67, "V 1.02-1991/94");
}

void startUp(Context& ctx, std::string_view commandTail, double seed_or_nan) {
    ProgramState& s = ctx.state;
    s.englishMode = fileExists(ctx, kConfigFile);
    s.presentFlags[27] = s.englishMode ? 1 : 0;
    for (int i = 1; i <= 25; ++i) {
        int n = i;
        // In English, entries 2 and 3 take files 27 and 26, but the load start and the flag still
        // go by i, so later code uses the same slots in both languages.
        if (s.englishMode && i == 2) n = 27;
        if (s.englishMode && i == 3) n = 26;
        s.presentFlags[i] = imageFileUsable(ctx.platform, imageFileName(n), imageLoadStart(i)) ? 1 : 0;
    }
    s.testFileName = testFileNameFrom(commandTail);
    // Without a test-file name, flag 26 keeps the value it had. The loop above stops at 25 and
    // leaves it alone.
    if (!s.testFileName.empty()) s.presentFlags[26] = fileExists(ctx, s.testFileName) ? 1 : 0;
    setTextColour(ctx, kStandingTextColour);
    initScreen(ctx);
    seedRandom(ctx, std::isnan(seed_or_nan) ? readClock(ctx) : seed_or_nan);
    showTitleScreen(ctx);
    s.noteFrequencies = kNoteFrequencies;
    for (int r = 1; r <= 7; ++r)
        s.exerciseNames[r] = paddedExerciseName(s.englishMode ? kExerciseNamesEnglish[r - 1] : kExerciseNamesFrench[r - 1]);
}

void waitForTitleClick(Context& ctx) {
    do pollInput(ctx);
    while (!leftButtonAlone(ctx));
    // The click that leaves the title is over before the next screen reads the buttons, so
    // it never acts on what that screen shows under it.
    waitForRelease(ctx);
}

void mainDispatch(Context& ctx) {
    ProgramState& s = ctx.state;
    if (!s.testFileName.empty()) {
        testEditor(ctx);
        return;
    }
    for (;;) {
        runMainMenu(ctx);
        // Cleared after each menu choice, so an exercise starts its count of correct answers from
        // zero.
        s.correctCount = 0;
        const int choice = s.menuChoice;
        if (choice == kMenuQuit) return;
        // Choice 34 is row 3, level 5, and calls kExercises[3](ctx, 5); choice 130 opens the help
        // of row 3.
        if (isMenuHelpChoice(choice)) showHelp(ctx);
        else if (isMenuLevelChoice(choice)) kExercises[menuChoiceRow(choice)](ctx, menuChoiceLevel(choice));
    }
}

int runProgram(Context& ctx, std::string_view commandTail, double seed_or_nan) {
    try {
        startUp(ctx, commandTail, seed_or_nan);
        waitForTitleClick(ctx);
        mainDispatch(ctx);
        clearScreen(ctx);
        // No input poll follows that would show the page, so the cleared screen is shown here.
        ctx.device.showPage(ctx.platform.pages[0], ctx.platform.pageGeneration);
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
    return 0;
}
