// Key signatures: a signature is drawn on a small staff and the pupil names its major key,
// its minor key or both by pointing at them in the lists, then clicks anywhere to validate.

#include "exercises/key_signatures.h"

#include <algorithm>
#include <string_view>

#include "exercises/exercise_frame.h"
#include "exercises/exercises.h"
#include "platform/chance.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "platform/input.h"

namespace {

// Staff positions of the signs, in the order they are written.
constexpr std::string_view kSharpOrder = "6374152";
constexpr std::string_view kFlatOrder = "4736251";

constexpr int kHighlightColour = 10;
constexpr int kSignColour = 4;
constexpr double kCorrectionSpan_s = 2.0;

// Signature area and its staff.
constexpr int kStaffLeft = 470, kStaffRight = 630;
constexpr int kSignStep = 22;

std::string keyName(Language language, int key, bool minor) {
    if (key < 1 || key > kKeyCount) return "";
    const Texts& t = textsOf(language);
    return std::string((minor ? t.minorKeys : t.majorKeys)[static_cast<size_t>(key - 1)].text);
}

// The cells of a name in a list, up to the table's rule.
constexpr size_t kNameCells = 8;

// One list of the table: its keys by row, the names it shows, and what the pupil has done in it.
struct KeyColumn {
    bool inUse = false;
    std::array<int16_t, 16> rows{};                // row 0: the row of the right key in this question
    std::array<std::string, kKeyCount + 1> names;  // by key
    int listColumn = 10;                           // text column of " name " in the list; the name alone one further
    int cellFirst = 10;   // the pointing area: 0-based cell columns cellFirst .. cellFirst + kNameCells - 1
    int highlighted = 0;  // the row shown in green, 0 for none
    int pointed = 0;      // the row the pupil chose in this question, 0 for none
};

const std::string& rowName(const KeyColumn& column, int row) {
    return column.names[static_cast<size_t>(column.rows[static_cast<size_t>(row)])];
}

void printListName(Context& ctx, const KeyColumn& column, int row, int colour) {
    setTextColour(ctx, colour);
    printAt(ctx, row + 5, column.listColumn + 1, rowName(column, row));
    setTextColour(ctx, kStandingTextColour);
}

// Moves the green highlight of the column to the row.
void highlightRow(Context& ctx, KeyColumn& column, int row) {
    if (column.highlighted != 0 && column.highlighted != row)
        printListName(ctx, column, column.highlighted, kStandingTextColour);
    printListName(ctx, column, row, kHighlightColour);
    column.highlighted = row;
}

// Prints the column's list in the standing colour (which removes the last highlight) and
// notes where the question's key stands.
void printList(Context& ctx, KeyColumn& column, int count, int questionKey) {
    for (int i = 1; i <= count; ++i) {
        const int key = column.rows[static_cast<size_t>(i)];
        if (key == 0) continue;
        const std::string& name = column.names[static_cast<size_t>(key)];
        // The blank after the name only where it stops before the rule.
        printAt(ctx, i + 5, column.listColumn, " " + name + (cellCount(name) < kNameCells ? " " : ""));
        if (column.names[static_cast<size_t>(key)] == column.names[static_cast<size_t>(questionKey)])
            column.rows[0] = static_cast<int16_t>(i);
    }
}

// The pointer over a row of the column chooses it.
void pointInColumn(Context& ctx, KeyColumn& column, int cellColumn, int cellRow, int count) {
    if (!column.inUse) return;
    if (cellColumn < column.cellFirst || cellColumn >= column.cellFirst + static_cast<int>(kNameCells)) return;
    if (cellRow < 5 || cellRow >= count + 5) return;
    const int row = cellRow - 4;
    column.pointed = row;
    if (column.highlighted == row) return;  // already shown so
    hidePointer(ctx);
    highlightRow(ctx, column, row);
    showPointer(ctx);
}

void drawEntryScreen(Context& ctx) {
    clearScreen(ctx);
    floodFill(ctx, 0, 0, 15, 15);
    putImageIfPresent(ctx, 23, 419, 123);
    putImageIfPresent(ctx, 24, 405, 0);
}

// QUIT at the lower left, the score beside it.
constexpr ExerciseLayout kLayout{
    .top = 318, .quitLeft = 8, .quitLabelRow = 24, .quitLabelColumn = 5, .scoreRow = 24, .scoreColumn = 40};

void drawTable(Context& ctx, const ExerciseLayout& layout) {
    drawQuitButton(ctx, layout.quitLeft, layout.top, layout.quitLabelRow, layout.quitLabelColumn);
    fillShape(ctx, 64, 24, 13, "R80D42L80U42");
    printAt(ctx, 4, 10, texts(ctx).majorHeading.text);
    fillShape(ctx, 144, 24, 13, "R80D42L80U42");
    printAt(ctx, 4, 20, texts(ctx).minorHeading.text);
    for (int x : {64, 144, 224}) drawLine(ctx, x, 24, x, 290, 0);
    drawLine(ctx, 64, 290, 224, 290, 0);
}

// Until the left button (or Enter): the rows under the pointer are chosen and highlighted.
void chooseRows(Context& ctx, KeyColumn& major, KeyColumn& minor, int count) {
    do {
        pollInput(ctx);
        const int16_t kept = ctx.state.pointer.buttons;
        const int cellColumn = ctx.state.pointer.x / kCellWidth;
        const int cellRow = ctx.state.pointer.y / kCellHeight;
        pointInColumn(ctx, major, cellColumn, cellRow, count);
        pointInColumn(ctx, minor, cellColumn, cellRow, count);
        ctx.state.pointer.buttons = kept;
    } while (!leftButtonAlone(ctx));
}

bool columnWrong(const KeyColumn& column) {
    return column.inUse && column.pointed != column.rows[0];
}

void showCorrection(Context& ctx, KeyColumn& column) {
    if (!column.inUse) return;
    column.pointed = column.rows[0];
    highlightRow(ctx, column, column.rows[0]);
}

}  // namespace

KeyLevel keyLevel(int level) {
    level = std::clamp(level, 1, 10);
    KeyLevel k;
    k.major = level == 1 || level == 2 || level == 5 || level >= 7;
    k.minor = level == 3 || level == 4 || level == 6 || level >= 7;
    k.count = (level <= 4 || level == 7 || level == 8) ? 8 : 15;
    k.firstKey = (level == 2 || level == 4 || level == 8) ? 9 : 1;
    return k;
}

KeyLists shuffleKeyLists(Context& ctx, const KeyLevel& level) {
    KeyLists lists;
    const int n = std::clamp(level.count, 1, 15);
    auto place = [&](std::array<int16_t, 16>& column, int key) {
        int row = 0;
        do row = randomBelow(ctx, n) + 1;
        while (column[static_cast<size_t>(row)] != 0);
        column[static_cast<size_t>(row)] = static_cast<int16_t>(key);
    };
    for (int key = level.firstKey; key < level.firstKey + n; ++key) {
        if (level.major) place(lists.major, key);
        if (level.minor) place(lists.minor, key);
    }
    return lists;
}

std::string majorKeyName(Language language, int key) {
    return keyName(language, key, false);
}

std::string minorKeyName(Language language, int key) {
    return keyName(language, key, true);
}

std::string keySignatureDigits(int key) {
    if (key >= 2 && key <= 8) return std::string(kSharpOrder.substr(0, static_cast<size_t>(key - 1)));
    if (key >= 9 && key <= 15) return std::string(kFlatOrder.substr(0, static_cast<size_t>(key - 8)));
    return "";
}

bool keyHasSharps(int key) {
    return key >= 2 && key <= 8;
}

void drawKeySharp(Context& ctx, int x, int y) {
    fillShape(ctx, x + 4, y - 33, kSignColour, "R2D38L2U38");
    fillShape(ctx, x + 18, y - 36, kSignColour, "R2D38L2U38");
    for (int row = y - 5; row <= y - 3; ++row) drawLine(ctx, x, row, x + 24, row - 5, kSignColour);
    for (int row = y - 25; row <= y - 23; ++row) drawLine(ctx, x, row, x + 24, row - 5, kSignColour);
}

void drawKeyFlat(Context& ctx, int x, int y) {
    fillShape(ctx, x, y - 24, kSignColour, "R2D38L2U38");
    drawEllipse(ctx, x + 2, y, 18, kSignColour, 4.712, 0.0, 0.8);
    drawEllipse(ctx, x + 11, y, 9, kSignColour, 0.0, 3.141, 0.7);
}

void drawKeySignature(Context& ctx, int key) {
    for (int y = 0; y <= 112; ++y) drawLine(ctx, kStaffLeft, y, kStaffRight, y, 15);
    for (int y = 30; y <= 110; y += 20) drawLine(ctx, kStaffLeft, y, kStaffRight, y, 9);
    int x = kStaffLeft;
    for (char digit : keySignatureDigits(key)) {
        const int d = digit - '0';
        if (keyHasSharps(key)) drawKeySharp(ctx, x, 108 - 10 * d);
        else drawKeyFlat(ctx, x, 107 - 10 * d);
        x += kSignStep;
    }
}

void keySignatureExercise(Context& ctx, int level) {
    const KeyLevel params = keyLevel(level);
    const Language language = currentLanguage(ctx);
    drawEntryScreen(ctx);

    KeyColumn major, minor;
    major.inUse = params.major;
    minor.inUse = params.minor;
    minor.listColumn = 20;
    minor.cellFirst = 20;
    for (int key = 1; key <= kKeyCount; ++key) {
        major.names[static_cast<size_t>(key)] = majorKeyName(language, key);
        minor.names[static_cast<size_t>(key)] = minorKeyName(language, key);
    }
    const KeyLists lists = shuffleKeyLists(ctx, params);
    major.rows = lists.major;
    minor.rows = lists.minor;
    ExerciseRun run;
    run.layout = kLayout;
    drawTable(ctx, run.layout);

    for (;;) {
        const int key = params.firstKey + randomBelow(ctx, params.count);
        for (KeyColumn* column : {&major, &minor}) {
            column->highlighted = 0;
            column->pointed = 0;
            printList(ctx, *column, params.count, key);
        }
        drawKeySignature(ctx, key);

        showPointer(ctx);
        waitForRelease(ctx);
        chooseRows(ctx, major, minor, params.count);
        hidePointer(ctx);
        if (inQuitButton(ctx, run.layout)) return;

        const bool right = !columnWrong(major) && !columnWrong(minor);
        judgeAnswer(ctx, right);
        if (!right) {
            showCorrection(ctx, major);
            showCorrection(ctx, minor);
            showPointer(ctx);
            holdForSpanOrNewClick(ctx, kCorrectionSpan_s);
            hidePointer(ctx);
        }
        countQuestion(ctx, run);
        if (testModeStop(ctx, run)) return;
    }
}
