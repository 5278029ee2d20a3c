#include "shell/help.h"

#include <array>
#include <string>

#include "platform/glyphs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "shell/main_menu.h"

namespace {

// ---- Where the legends' texts stand -------------------------------------------------------

// The text rows of a legend's note values, and the columns of their names and beats.
struct LegendPlace {
    int row, nameColumn, beatsColumn;
};

constexpr LegendPlace kRhythmOwnPlaces[] = {{21, 3, 28}, {23, 3, 28}};
constexpr LegendPlace kBarLinesOwnPlaces[] = {{13, 37, 62}, {15, 37, 62}, {17, 37, 62}, {19, 37, 62}};
// The rhythm legend that the rhythm and bar-lines helps share.
constexpr LegendPlace kCommonRhythmPlaces[] = {{13, 3, 28}, {15, 3, 28}, {17, 3, 28}, {19, 3, 28}};
constexpr int kListeningLabelRow = 21, kListeningLabelColumn = 3;

// ---- The legends ---------------------------------------------------------------------------

void drawRhythmOwnGlyphs(Context& ctx) {
    drawHalfRest(ctx, 170, 315, 5);
}

void drawBarLinesOwnGlyphs(Context& ctx) {
    drawDottedHalfNote(ctx, 450, 190);
    drawQuarterRest(ctx, 450, 215, 5);
    drawHalfRest(ctx, 450, 240, 5);
    drawWholeNote(ctx, 450, 265);
}

// A rising scale C4..E5 under five staff lines drawn over the notes.
void drawListeningOwnGlyphs(Context& ctx) {
    for (int j = 0; j < 10; ++j) drawQuarterNote(ctx, 32 * j + 24, 270 - 5 * j, 5);
    for (int yy = 215; yy <= 255; yy += 10) drawLine(ctx, 20, yy, 338, yy, 0);
}

void drawCommonRhythmGlyphs(Context& ctx) {
    drawEighthTriplet(ctx, 170, 190, 5);
    drawEighthPair(ctx, 170, 215, 5);
    drawQuarterNote(ctx, 170, 240, 5);
    drawHalfNote(ctx, 170, 265, 5);
}

enum class LegendKind { Rhythm, BarLines, Listening };

struct Legend {
    int choice;
    int x1, y1, x2, y2;  // the white area, saved before and put back after
    LegendKind kind;
};

constexpr Legend kLegends[] = {
    {menuHelpChoice(1), 10, 160, 280, 330, LegendKind::Rhythm},
    {menuHelpChoice(3), 10, 160, 570, 280, LegendKind::BarLines},
    {menuHelpChoice(5), 10, 170, 348, 320, LegendKind::Listening},
};

constexpr int kLegendSaveStart = 1;

const Legend* legendFor(int choice) {
    for (const auto& l : kLegends)
        if (l.choice == choice) return &l;
    return nullptr;
}

// ---- The screen ----------------------------------------------------------------------------

template <size_t N>
void printLegendTexts(Context& ctx, const LegendPlace (&places)[N], const std::array<LegendText, N>& labels) {
    for (size_t i = 0; i < N; ++i) {
        printAt(ctx, places[i].row, places[i].nameColumn, labels[i].name.text);
        printAt(ctx, places[i].row, places[i].beatsColumn, labels[i].beats.text);
    }
}

// The legend's own glyphs, before the help's lines.
void drawOwnGlyphs(Context& ctx, LegendKind kind) {
    switch (kind) {
        case LegendKind::Rhythm: drawRhythmOwnGlyphs(ctx); break;
        case LegendKind::BarLines: drawBarLinesOwnGlyphs(ctx); break;
        case LegendKind::Listening: drawListeningOwnGlyphs(ctx); break;
    }
}

// The legend's texts after the help's lines, and the common rhythm legend of two helps.
void drawLegendTexts(Context& ctx, LegendKind kind) {
    const Texts& t = texts(ctx);
    switch (kind) {
        case LegendKind::Rhythm: printLegendTexts(ctx, kRhythmOwnPlaces, t.rhythmLegend); break;
        case LegendKind::BarLines: printLegendTexts(ctx, kBarLinesOwnPlaces, t.barLinesLegend); break;
        case LegendKind::Listening:
            printAt(ctx, kListeningLabelRow, kListeningLabelColumn, t.listeningLegend.text);
            return;
    }
    drawCommonRhythmGlyphs(ctx);
    printLegendTexts(ctx, kCommonRhythmPlaces, t.commonRhythmLegend);
}

void drawGreyUpperArea(Context& ctx) {
    drawLine(ctx, 0, 151, 639, 151, 7);
    floodFill(ctx, 0, 0, 7, 7);
}

// Drawn only: any left click closes the help, on the box or elsewhere.
void drawOkBox(Context& ctx) {
    drawOutlinedBox(ctx, 595, 120, 40, 24);
    printAt(ctx, 10, 77, "OK");
}

// A fresh left click or Enter: a button still held is released first, and only the left
// button alone closes.
void waitForClosingClick(Context& ctx) {
    showPointer(ctx);
    do pollInput(ctx);
    while (ctx.state.pointer.buttons != 0);
    do pollInput(ctx);
    while (!leftButtonAlone(ctx));
    do pollInput(ctx);
    while (ctx.state.pointer.buttons != 0);
    hidePointer(ctx);
}

}  // namespace

void printHelpLine(Context& ctx, int& helpLineRow, std::string_view text) {
    printAt(ctx, helpLineRow, 2, std::string(78, ' '));
    printAt(ctx, helpLineRow, 3, text);
    ++helpLineRow;
}

void showHelp(Context& ctx) {
    const int choice = ctx.state.menuChoice;
    if (!isMenuHelpChoice(choice)) return;
    const Legend* legend = legendFor(choice);
    const int k = menuChoiceRow(choice);

    setPointerPosition(ctx, 593, 100);
    setTextColour(ctx, kStandingTextColour);
    drawGreyUpperArea(ctx);
    drawOkBox(ctx);
    int helpLineRow = 2;
    printHelpLine(ctx, helpLineRow, ctx.state.exerciseNames[k]);
    if (legend) {
        saveBlock(ctx, legend->x1, legend->y1, legend->x2, legend->y2, kLegendSaveStart);
        fillBox(ctx, legend->x1, legend->y1, legend->x2, legend->y2, 15);
        drawOwnGlyphs(ctx, legend->kind);
    }
    for (const auto& line : texts(ctx).helpLines[static_cast<size_t>(k - 1)])
        if (!line.text.empty()) printHelpLine(ctx, helpLineRow, line.text);
    if (legend) drawLegendTexts(ctx, legend->kind);
    waitForClosingClick(ctx);
    if (legend) putImage(ctx, legend->x1, legend->y1, kLegendSaveStart, PutMode::Copy);
}
