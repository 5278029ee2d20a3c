#include "shell/help.h"

#include <array>
#include <span>
#include <string>

#include "platform/font.h"
#include "platform/glyphs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "shell/main_menu.h"

namespace {

// ---- The texts, French and English side by side -------------------------------------------

struct HelpLines {
    int choice;
    std::array<const char*, 4> french;  // unused lines are null
    std::array<const char*, 4> english;
};

constexpr HelpLines kHelpLines[] = {
    {110,
     {"Reconnaître les rythmes entendus, puis cliquer sur la case correspondante.",
      "Un rythme peut être rejoué par clic sur 'bis'."},
     {"After recognizing the earing rythm, click on the right box.",
      "A rythm can be replay with the box 'bis'."}},
    {120,
     {"Reconnaître le 'mouvement' des hauteurs de sons entendus, parmi les",
      "différents schémas proposés. Cliquer sur la case correspondante",
      "pour donner la solution."},
     {"Recognize the 'move'of earing pitchs.",
      "Click on the true box to give the solution."}},
    {130,
     {"Compléter la partition par les barres de mesure, sans en omettre."},
     {"This option presents exercices with growing difficulties. Complete",
      "the integral score with bar lines."}},
    {140,
     {"Trouver, dans la mélodie célèbre entendue, la note fausse. Pour",
      "indiquer la bonne réponse, cliquer lorsque la note en question est",
      "encadrée. Pour les niveaux 0 à 3, la note fausse est affichée sur",
      "la partition. Pour les autres niveaux, la véritable note est inscrite."},
     {"Find the wrong note in the melody and click on it to give your answer",
      "(when it's in a box). In levels 0 to 3, the wrong note is direct wrong",
      "on the score. For other levels the true note is written."}},
    {150,
     {"Reconnaître les notes entendues, puis cliquer sur les notes correspondantes.",
      "Suivant le niveau de difficulté, seules les notes vertes sont jouées."},
     {"Recognize the hearing notes, and click on them in order.",
      "Depending on levels, only green notes are played."}},
    {160,
     {"Séléctionner dans la liste la tonalité correspondant à l'armure.",
      "Dans certains exercices, indiquer à la fois la tonalité majeure et",
      "mineure. (Attention: ne cliquer pour valider, que lorsque toutes les",
      "réponses sont données)"},
     {"Select in the list the tonality corresponding to the score.",
      "In some exercices, indicate both MAJOR and MINOR.",
      "(Clic only to validate after the both selections)"}},
    {170,
     {"Sélectionner dans la liste l'intervalle correspondant à la",
      "partition (cette liste est restreinte selon les niveaux)"},
     {"Select the interval corresponding to the score."}},
};

// A legend label at a fixed cell; the trailing blanks widen the black band behind it.
struct LegendLabel {
    int row, column;
    const char* french;
    const char* english;
};

constexpr LegendLabel kRhythmOwnLabels[] = {
    {21, 3, "soupir       ", "quarter-note rest"},
    {21, 28, "1 temps", "1 tempo"},
    {23, 3, "demi-pause   ", "half note rest   "},
    {23, 28, "2 temps", "2 tempo"},
};

constexpr LegendLabel kBarLinesOwnLabels[] = {
    {13, 37, "blanche pointée", "dotted half-note "},
    {13, 62, "3 temps", "3 tempo"},
    {15, 37, "soupir         ", "quarter-note rest"},
    {15, 62, "1 temps", "1 tempo"},
    {17, 37, "demi-pause     ", "half-note rest   "},
    {17, 62, "2 temps", "2 tempo"},
    {19, 37, "ronde          ", "whole note       "},
    {19, 62, "4 temps", "4 tempo"},
};

constexpr LegendLabel kListeningOwnLabels[] = {
    {21, 3, " DO  RE  MI  FA  SOL LA  SI  DO  RE  MI ", " C   D   E   F   G   A   B   C   D   E  "},
};

// The rhythm legend that the rhythm and bar-lines helps share.
constexpr LegendLabel kCommonRhythmLabels[] = {
    {13, 3, "triolet      ", "triplet          "},
    {13, 28, "1 temps", "1 tempo"},
    {15, 3, "double croche", "double eighthnote"},
    {15, 28, "1 temps", "1 tempo"},
    {17, 3, "noire        ", "quarter note     "},
    {17, 28, "1 temps", "1 tempo"},
    {19, 3, "blanche      ", "half note        "},
    {19, 28, "2 temps", "2 tempo"},
};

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

struct Legend {
    int choice;
    int x1, y1, x2, y2;  // the white area, saved before and put back after
    void (*drawOwnGlyphs)(Context&);
    std::span<const LegendLabel> ownLabels;
    bool commonRhythm;
};

const Legend kLegends[] = {
    {110, 10, 160, 280, 330, drawRhythmOwnGlyphs, kRhythmOwnLabels, true},
    {130, 10, 160, 570, 280, drawBarLinesOwnGlyphs, kBarLinesOwnLabels, true},
    {150, 10, 170, 348, 320, drawListeningOwnGlyphs, kListeningOwnLabels, false},
};

constexpr int kLegendSaveStart = 1;

const HelpLines* helpLinesFor(int choice) {
    for (const auto& h : kHelpLines)
        if (h.choice == choice) return &h;
    return nullptr;
}

const Legend* legendFor(int choice) {
    for (const auto& l : kLegends)
        if (l.choice == choice) return &l;
    return nullptr;
}

// ---- The screen ----------------------------------------------------------------------------

void printLabels(Context& ctx, std::span<const LegendLabel> labels) {
    for (const auto& label : labels)
        printAt(ctx, label.row, label.column, toCp437(ctx.state.englishMode ? label.english : label.french));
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
    const HelpLines* lines = helpLinesFor(choice);
    if (!lines) return;  // not a help code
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
        legend->drawOwnGlyphs(ctx);
    }
    for (const char* line : ctx.state.englishMode ? lines->english : lines->french)
        if (line) printHelpLine(ctx, helpLineRow, toCp437(line));
    if (legend) {
        printLabels(ctx, legend->ownLabels);
        if (legend->commonRhythm) {
            drawCommonRhythmGlyphs(ctx);
            printLabels(ctx, kCommonRhythmLabels);
        }
    }
    waitForClosingClick(ctx);
    if (legend) putImage(ctx, legend->x1, legend->y1, kLegendSaveStart, PutMode::Copy);
}
