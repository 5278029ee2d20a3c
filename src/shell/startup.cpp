/*
 * Takes the program from launch to exit status: set-up, title screen, then either the test editor
 * or the menu loop. startUp fills the shared ctx.state with the language mode, presence flags,
 * test-file name and exercise names, and the later steps read them from there. runProgram calls
 * startUp and hands over to runStartedProgram, which waits for the title click, runs mainDispatch
 * and clears the screen. A ProgramEnd that reaches either of these two functions is turned into
 * the exit status.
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
#include "shell/voice_choice.h"
#include "teacher/plan_editor.h"
#include "teacher/plan_file.h"

namespace {

constexpr const char* kConfigFile = "config.KVX";

struct TitleImage {
    int slot, x, y;
    PutMode mode;
};
// Drawn in this order. A Copy entry replaces what lies under it and a Xor entry combines with it,
// so reordering images that overlap changes the picture.
constexpr TitleImage kTitleImages[] = {
    {1, 10, 10, PutMode::Copy},
    {2, 5, 290, PutMode::Xor},
    {3, 100, 100, PutMode::Xor},
    {4, 0, 150, PutMode::Copy},
};

constexpr std::array<int16_t, 10> kNoteFrequencies = {262, 294, 330, 349, 392, 440, 494, 523, 587, 659};

std::string keepBefore(std::string text, char separator) {
    const auto at = text.find(separator);
    return at == std::string::npos ? text : text.substr(0, at);
}

}  // namespace

// The first word alone counts, and just a to z are capitalised, other bytes passing unchanged: "
// demo x" hands "DEMO" to masFileName.
std::string testFileNameFrom(std::string_view commandTail) {
    size_t first = 0;
    while (first < commandTail.size() && commandTail[first] == ' ') ++first;
    std::string name(commandTail.substr(first));
    if (name.empty()) return "";
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return masFileName(keepBefore(name, ' '));
}

std::string paddedExerciseName(std::string_view name) {
    // Appended: GCC 12 takes "literal" + std::string for an overlapping copy (-Wrestrict).
    std::string padded = " ";
    return padded.append(fittedToCells(name, decltype(Texts::exerciseNames)::value_type::width));
}

Language configuredLanguage(const Context& ctx) {
    if (ctx.options.languageAsked) return *ctx.options.languageAsked;
    const auto path = findFile(ctx.options, kConfigFile);
    if (!path) return Language::French;
    const auto bytes = readWholeFile(*path);
    // A file that is found but cannot be read gives English, whereas a missing one gives French.
    if (!bytes) return Language::English;
    const std::string text(bytes->begin(), bytes->end());
    std::string_view line(text);
    line = line.substr(0, line.find_first_of("\r\n"));
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return Language::English;
    // Cuts the blanks at both ends: for "  fr " first is 2 and the last letter is at 3, so 3 + 1 -
    // 2 = 2 characters are kept.
    line = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
    return languageFromCode(line).value_or(Language::English);
}

void showTitleScreen(Context& ctx) {
    for (const auto& image : kTitleImages) putImageIfPresent(ctx, image.slot, image.x, image.y, image.mode);
    setTextColour(ctx, 12);
    for (int i = 0; i < 3; ++i) {
        printAt(ctx, 2 + i, 50, texts(ctx).publisherLines[static_cast<size_t>(i)].text);
        printLineEnd(ctx);
    }
    setTextColour(ctx, kStandingTextColour);
    printAt(ctx, 24, 67, "V 1.02-1991/94");
}

// The language is settled first because the image file numbers checked below depend on it. In
// presentFlags, 1 to 25 are the images, 26 the test file and 27 the configuration file; 26 is
// written only when a test file was named.
void startUp(Context& ctx, std::string_view commandTail, double seed_or_nan) {
    ProgramState& s = ctx.state;
    const Language language = configuredLanguage(ctx);
    s.englishMode = language == Language::English;
    ctx.language = language;
    s.presentFlags[27] = fileExists(ctx, kConfigFile) ? 1 : 0;
    ctx.device.chooseVoice(configuredVoice(ctx));
    for (int i = 1; i <= 25; ++i) {
        const std::string file = imageFileName(imageFileNumber(language, i));
        s.presentFlags[i] = imageFileUsable(ctx.options, file, imageLoadStart(i)) ? 1 : 0;
    }
    s.testFileName = testFileNameFrom(commandTail);
    if (!s.testFileName.empty()) s.presentFlags[26] = fileExists(ctx, s.testFileName) ? 1 : 0;
    setTextColour(ctx, kStandingTextColour);
    initScreen(ctx);
    seedRandom(ctx, std::isnan(seed_or_nan) ? readClock(ctx) : seed_or_nan);
    showTitleScreen(ctx);
    s.noteFrequencies = kNoteFrequencies;
    // The names in the state count from 1, as the menu's rows do, while the text table counts from
    // 0.
    for (int r = 1; r <= 7; ++r)
        s.exerciseNames[r] = paddedExerciseName(texts(ctx).exerciseNames[static_cast<size_t>(r - 1)].text);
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
    // With a test file named, the editor takes the place of the menu, and the dispatch ends when
    // it returns.
    if (!s.testFileName.empty()) {
        testEditor(ctx);
        return;
    }
    for (;;) {
        runMainMenu(ctx);
        s.correctCount = 0;
        const int choice = s.menuChoice;
        if (choice == kMenuQuit) return;
        // Choice 34 runs kExercises[3] at level 5 (34 / 10 and 34 % 10 + 1), and 130 opens the
        // help of row 3. After either, the loop draws the menu again.
        if (isMenuHelpChoice(choice)) showHelp(ctx);
        else if (isMenuLevelChoice(choice)) kExercises[menuChoiceRow(choice)](ctx, menuChoiceLevel(choice));
    }
}

int runProgram(Context& ctx) {
    try {
        startUp(ctx, ctx.options.commandTail, ctx.options.seed ? *ctx.options.seed : NAN);
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
    return runStartedProgram(ctx);
}

int runStartedProgram(Context& ctx) {
    try {
        waitForTitleClick(ctx);
        mainDispatch(ctx);
        // Reached only when the dispatch returns normally; a ProgramEnd skips this last clearing.
        clearScreen(ctx);
        ctx.device.showPage(ctx.platform.pages[0], ctx.platform.pageGeneration);
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
    return 0;
}
