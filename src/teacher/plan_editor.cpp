#include "teacher/plan_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "exercises/exercise_frame.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/rounding.h"
#include "teacher/field_editor.h"

namespace {

constexpr int kNameLength = 12;
constexpr int kNameRow = 2, kNameColumn = 65;
constexpr int kCountLength = 2, kCountColumn = 76;
constexpr int kQuestionBlock = 1;  // imageBuffer element of the block under the quit question
constexpr int kSelectedColour = ega::kRed, kUnselectedColour = ega::kBlack;
constexpr int kButtonColour = ega::kLightGreen;  // the buttons and the name field
constexpr int kLegendColour = ega::kLightMagenta;
constexpr int kSaveFailedColour = ega::kLightRed;
constexpr int kQuestionColour = ega::kYellow;  // the quit question's box
constexpr int kGridColour = ega::kWhite;       // the grid's ground, the boxes' outlines

struct Rect {
    int left, right, top, bottom;
};
constexpr Rect kStartButton{8, 112, 318, 338};
constexpr Rect kSaveButton{272, 376, 318, 338};
constexpr Rect kQuitButton{520, 624, 318, 338};
constexpr Rect kNameField{500, 620, 10, 30};
constexpr Rect kExerciseBoxes{3, 228, 66, 310};
constexpr Rect kLevelBoxes{235, 473, 66, 310};
constexpr Rect kCoefficientBoxes{489, 582, 66, 310};
constexpr Rect kCountFields{598, 639, 66, 310};
constexpr Rect kYesBox{250, 318, 220, 240};
constexpr Rect kNoBox{378, 446, 220, 240};
// Where a failed SAVE says so: text row 24 between the SAVE and QUIT buttons.
constexpr int kSaveMessageRow = 24, kSaveMessageColumn = 49;
constexpr int kSaveMessageLength = static_cast<int>(decltype(Texts::saveFailed)::width);

bool in(const Context& ctx, const Rect& r) {
    return pointInRect(ctx, r.left, r.right, r.top, r.bottom);
}

// The button or field drawn over the pixels it answers on.
void fillRect(Context& ctx, const Rect& r, int colour) {
    fillShape(ctx, r.left, r.top, colour, rectanglePath(r.right - r.left, r.bottom - r.top));
}

enum class Group { Exercise, Level, Coefficient };

struct BoxGeometry {
    int left, width;
    int labelColumn;
    std::string label;
};

BoxGeometry boxGeometry(Group group, int b) {
    switch (group) {
        case Group::Exercise: return {32 * b - 29, 30, 4 * b - 1, std::string(1, static_cast<char>(64 + b))};
        case Group::Level: return {24 * b + 210, 21, 3 * b + 28, std::string(1, static_cast<char>('0' + b - 1))};
        case Group::Coefficient: return {32 * b + 457, 30, 4 * b + 59, std::string(" ") + static_cast<char>('0' + b)};
    }
    return {};
}

constexpr int kBoxHeight = 20;  // pixels below a box's top row to its bottom row

// Where a click in a row of boxes counts: box 1 at first_x, the next ones every pitch.
struct ClickRow {
    double first_x, pitch;
};
constexpr ClickRow kExerciseRow{19, 32}, kLevelRow{246, 24}, kCoefficientRow{503.5, 32};

// The box a click at x is nearest to (beyond the row's ends as well: the caller clamps).
int boxNearest(int x, const ClickRow& boxes) {
    return nearest((x - boxes.first_x) / boxes.pitch + 1);
}

int boxTop(int row) {
    return 28 * row + 38;
}

int textRowOf(int row) {
    return 2 * row + 4;
}

void drawBox(Context& ctx, Group group, int row, int b, bool selected) {
    const BoxGeometry g = boxGeometry(group, b);
    const int top = boxTop(row);
    fillBox(ctx, g.left, top, g.left + g.width - 1, top + kBoxHeight, selected ? kSelectedColour : kUnselectedColour);
    // The white outline one pixel inside the box, one short of its right edge.
    drawRectangle(ctx, g.left + 1, top + 1, g.width - 3, kBoxHeight - 2, kGridColour);
    printAt(ctx, textRowOf(row), g.labelColumn, g.label);
}

void showCount(Context& ctx, int row, int16_t count) {
    const std::string digits = signedDecimal(count);
    // Appended: GCC 12 takes "literal" + std::string for an overlapping copy (-Wrestrict).
    printAt(ctx, textRowOf(row), kCountColumn, std::string(" ").append(digits.substr(digits.size() - 2)).append(" "));
}

void drawRow(Context& ctx, int row, const TestRow& r) {
    for (int b = 1; b <= 7; ++b) drawBox(ctx, Group::Exercise, row, b, r.exercise == b);
    for (int b = 1; b <= 10; ++b) drawBox(ctx, Group::Level, row, b, r.level == b);
    for (int b = 1; b <= 3; ++b) drawBox(ctx, Group::Coefficient, row, b, r.coefficient == b);
    showCount(ctx, row, r.questionCount);
}

std::string nameFieldText(const Context& ctx) {
    return fittedToCells(ctx.state.testFileName, kNameLength);
}

struct Editor {
    TestPlan plan;
    bool planChanged = false;
    const ExerciseTable* exercises = nullptr;
    std::set<std::string> backedUp;  // files whose old bytes this session kept as their .BAK
};

void drawLegend(Context& ctx) {
    const auto& names = ctx.state.exerciseNames;
    const Texts& t = texts(ctx);
    setTextColour(ctx, kLegendColour);
    printAt(ctx, 2, 1, "A=" + names[1]);
    printAt(ctx, 2, 16, "B=" + names[2]);
    printAt(ctx, 2, 31, "C=" + names[3]);
    printAt(ctx, 3, 1, "D=" + std::string(t.planLegendWrongNote.text));
    printAt(ctx, 3, 16, "E=" + names[5]);
    printAt(ctx, 3, 31, "F=" + names[6]);
    printAt(ctx, 3, 46, "G=" + std::string(t.planLegendIntervals.text));
    setTextColour(ctx, kStandingTextColour);
}

void drawHeadings(Context& ctx) {
    const Texts& t = texts(ctx);
    printAt(ctx, 4, 8, t.headingExercise.text);
    printAt(ctx, 4, 35, t.headingLevel.text);
    printAt(ctx, 4, 59, t.headingCoefficient.text);
    printAt(ctx, 4, 72, t.headingCount.text);
}

void drawGrid(Context& ctx) {
    drawLine(ctx, 0, 56, 639, 56, kGridColour);
    floodFill(ctx, 0, 57, kGridColour, kGridColour);
    for (int x : {229, 479, 592}) drawLine(ctx, x, 56, x, 314, ega::kBlack);
    drawLine(ctx, 0, 314, 639, 314, ega::kBlack);
}

void drawButtons(Context& ctx) {
    fillRect(ctx, kStartButton, kButtonColour);
    printAt(ctx, 24, 4, texts(ctx).planStart.text);
    fillRect(ctx, kSaveButton, kButtonColour);
    printAt(ctx, 24, 37, texts(ctx).planSave.text);
    fillRect(ctx, kQuitButton, kButtonColour);
    printAt(ctx, 24, 68, texts(ctx).planQuit.text);
}

void openEditor(Context& ctx, Editor& ed) {
    clearScreen(ctx);
    ctx.state.testMode = 1;
    fillRect(ctx, kNameField, kButtonColour);
    printAt(ctx, 2, 54, texts(ctx).fileLabel.text);
    ed.plan = TestPlan{};
    const bool given = !ctx.platform.givenPlan.empty();
    if (given) {
        // A plan handed over (a link) is taken once, in place of the file, and is not saved yet.
        ed.plan = parseTestFile(ctx.platform.givenPlan);
        ctx.platform.givenPlan.clear();
    } else if (ctx.state.presentFlags[26]) {
        ed.plan = readTestFile(ctx, ctx.state.testFileName);
    }
    printAt(ctx, kNameRow, kNameColumn, nameFieldText(ctx));
    drawLegend(ctx);
    drawHeadings(ctx);
    drawGrid(ctx);
    for (int row = 1; row <= kTestRows; ++row) drawRow(ctx, row, ed.plan.rows[row - 1]);
    drawButtons(ctx);
    ed.planChanged = given;
}

// The quit question; true when the teacher answers YES (the screen is then cleared).
bool quitQuestion(Context& ctx, const Editor& ed) {
    saveBlock(ctx, 200, 150, 500, 250, kQuestionBlock);
    fillShape(ctx, 200, 150, kQuestionColour, "R300D100L300U100");
    const Texts& t = texts(ctx);
    printAt(ctx, 12, 40, t.quitQuestion.text);
    if (ed.planChanged) printAt(ctx, 14, 28, t.unsavedChanges.text);
    fillRect(ctx, kYesBox, ega::kRed);
    fillRect(ctx, kNoBox, ega::kRed);
    printAt(ctx, 17, 34, t.yes.text);
    printAt(ctx, 17, 50, t.no.text);
    for (;;) {
        showPointer(ctx);
        do pollInput(ctx);
        while (!leftButtonAlone(ctx));
        ctx.platform.closePending = false;  // the question is already asked
        hidePointer(ctx);
        if (in(ctx, kYesBox)) {
            clearScreen(ctx);
            return true;
        }
        if (in(ctx, kNoBox)) break;
    }
    putImage(ctx, 200, 150, kQuestionBlock, PutMode::Copy);
    // The click on NO must not go on to the level box under it.
    waitForRelease(ctx);
    ctx.platform.closePending = false;
    return false;
}

void showSaveMessage(Context& ctx, bool failed) {
    const int left = kCellWidth * (kSaveMessageColumn - 1), top = kCellHeight * (kSaveMessageRow - 1);
    fillBox(ctx, left, top, left + kCellWidth * kSaveMessageLength - 1, top + kCellHeight - 1, ega::kWhite);
    if (!failed) return;
    setTextColour(ctx, kSaveFailedColour);
    printAt(ctx, kSaveMessageRow, kSaveMessageColumn, texts(ctx).saveFailed.text);
    setTextColour(ctx, kStandingTextColour);
}

// A file that does not read whole (written by hand, or by something else) is kept as its
// .BAK before this session first replaces it.
void save(Context& ctx, Editor& ed) {
    const std::string& name = ctx.state.testFileName;
    const TestFileSave result = saveTestFile(ctx, name, ed.plan, !ed.backedUp.contains(name));
    if (result.backupKept) ed.backedUp.insert(name);
    // A plan that is not in its file counts as changed, so that QUIT still warns.
    ed.planChanged = !result.written;
    showSaveMessage(ctx, !result.written);
}

// One press saves once: the button is let go before the next click is read.
void waitForSaveRelease(Context& ctx) {
    showPointer(ctx);
    waitForRelease(ctx);
    hidePointer(ctx);
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The old name stays when the field is left unedited, when the window is closed meanwhile,
// and when what was typed gives no name (".hid", "/etc"); a blank field opens again.
void editName(Context& ctx) {
    for (;;) {
        const FieldEdit typed = editFieldTracked(ctx, toCp437(ctx.state.testFileName), kNameLength, kNameColumn,
                                                 kNameRow);
        if (ctx.platform.closePending || !typed.edited) break;
        if (isBlank(typed.text)) continue;
        const std::string name = testFileNameFromField(typed.text);
        if (!name.empty()) ctx.state.testFileName = name;
        break;
    }
    printAt(ctx, kNameRow, kNameColumn, nameFieldText(ctx));
}

void clickExercise(Context& ctx, Editor& ed, int row, int x) {
    TestRow& r = ed.plan.rows[row - 1];
    const int n = x < 223 ? std::clamp(boxNearest(x, kExerciseRow), 0, kLastExercise) : 0;
    if (n == r.exercise) return;
    ed.planChanged = true;
    if (r.exercise >= 1 && r.exercise <= kLastExercise) drawBox(ctx, Group::Exercise, row, r.exercise, false);
    r.exercise = static_cast<int16_t>(n);
    if (n != 0) drawBox(ctx, Group::Exercise, row, n, true);
}

// Level and coefficient: the old box is redrawn unselected and the new one selected, even
// when they are the same.
void clickChoice(Context& ctx, Editor& ed, Group group, int row, int16_t& value, int n) {
    if (n != value) ed.planChanged = true;
    drawBox(ctx, group, row, value, false);
    value = static_cast<int16_t>(n);
    drawBox(ctx, group, row, n, true);
}

// The count stays as it was when the field is left unedited (a -3 is offered as "3") or the
// window is closed meanwhile.
void editCount(Context& ctx, Editor& ed, int row) {
    TestRow& r = ed.plan.rows[row - 1];
    const FieldEdit typed = editFieldTracked(ctx, signedDecimal(r.questionCount).substr(1), kCountLength,
                                             kCountColumn + 1, textRowOf(row));
    if (typed.edited && !ctx.platform.closePending) {
        const int16_t n = countFromText(typed.text);
        if (n != r.questionCount) ed.planChanged = true;
        r.questionCount = n;
    }
    showCount(ctx, row, r.questionCount);
}

bool hasExercise(const TestPlan& plan) {
    return std::any_of(plan.rows.begin(), plan.rows.end(), [](const TestRow& r) { return r.exercise != 0; });
}

enum class Outcome { GoOn, Quit, Started };

Outcome handleClick(Context& ctx, Editor& ed) {
    if (in(ctx, kQuitButton)) return quitQuestion(ctx, ed) ? Outcome::Quit : Outcome::GoOn;
    if (in(ctx, kSaveButton)) {
        save(ctx, ed);
        waitForSaveRelease(ctx);
    }
    if (in(ctx, kStartButton) && hasExercise(ed.plan)) {
        ctx.platform.deferClose = false;  // the editor is not shown again
        runTest(ctx, ed.plan, *ed.exercises);
        return Outcome::Started;
    }
    if (in(ctx, kNameField)) editName(ctx);
    const int x = ctx.state.pointer.x, y = ctx.state.pointer.y;
    const int row = editorRowAt(y);
    TestRow& r = ed.plan.rows[row - 1];
    if (in(ctx, kExerciseBoxes)) clickExercise(ctx, ed, row, x);
    if (in(ctx, kLevelBoxes))
        clickChoice(ctx, ed, Group::Level, row, r.level, std::clamp(boxNearest(x, kLevelRow), kMinLevel, kMaxLevel));
    if (in(ctx, kCoefficientBoxes))
        clickChoice(ctx, ed, Group::Coefficient, row, r.coefficient,
                    std::clamp(boxNearest(x, kCoefficientRow), kMinCoefficient, kMaxCoefficient));
    if (in(ctx, kCountFields)) editCount(ctx, ed, row);
    return Outcome::GoOn;
}

// Waits for a click, or for a close of the window that the editor asked to handle itself.
void waitForEditorClick(Context& ctx) {
    showPointer(ctx);
    do pollInput(ctx);
    while (!leftButtonAlone(ctx) && !ctx.platform.closePending);
    hidePointer(ctx);
}

void editingLoop(Context& ctx, Editor& ed) {
    for (;;) {
        // Closing the window with unsaved changes asks the quit question; without, it ends.
        ctx.platform.deferClose = ed.planChanged;
        waitForEditorClick(ctx);
        Outcome outcome;
        if (ctx.platform.closePending) {
            ctx.platform.closePending = false;
            outcome = quitQuestion(ctx, ed) ? Outcome::Quit : Outcome::GoOn;
        } else {
            outcome = handleClick(ctx, ed);
        }
        if (outcome != Outcome::GoOn) return;
    }
}

// Told to end at once with changes not saved: the plan is kept beside its file, in
// <NAME>.MAS.save, and one line on stderr says where.
void keepUnsavedPlan(const Context& ctx, const TestPlan& plan) {
    const std::string name = ctx.state.testFileName + ".save";
    const bool kept = writeTestFile(ctx, name, plan);
    const std::string path = findFile(ctx.options, name).value_or(name);
    if (kept) std::fprintf(stderr, "korvex: the unsaved plan is kept in %s\n", path.c_str());
    else std::fprintf(stderr, "korvex: the unsaved plan could not be kept in %s\n", path.c_str());
}

}  // namespace

int editorRowAt(int y) {
    return std::clamp(nearest((y - 52) / 28.0), 1, kTestRows);
}

int16_t countFromText(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    double value = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) value = std::min(value * 10 + (t[i] - '0'), 1e6);
    if (i < t.size() && t[i] == '.') {
        double scale = 0.1;
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10) value += (t[i] - '0') * scale;
    }
    const double n = std::floor(negative ? -value : value);
    return static_cast<int16_t>(std::clamp(n, double{kMinQuestionCount}, double{kMaxQuestionCount}));
}

std::string testFileNameFromField(std::string_view typed) {
    std::string field = (std::string(typed) + std::string(kNameLength, ' ')).substr(0, kNameLength);
    field.erase(std::remove(field.begin(), field.end(), ' '), field.end());
    if (field.empty()) return "";
    return cp437ToUtf8(masFileName(field));
}

void testEditor(Context& ctx) {
    testEditor(ctx, kExercises);
}

void testEditor(Context& ctx, const ExerciseTable& exercises) {
    Editor ed;
    ed.exercises = &exercises;
    openEditor(ctx, ed);
    waitForRelease(ctx);  // the click that left the title screen is no click on the grid
    try {
        editingLoop(ctx, ed);
    } catch (const ProgramEnd& end) {
        if (end.terminated && ed.planChanged) keepUnsavedPlan(ctx, ed.plan);
        throw;
    }
    ctx.platform.deferClose = false;
    ctx.platform.closePending = false;
}
