#include "shell/main_menu.h"

#include <string>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace {

struct MenuTexts {
    const char* help;
    const char* quit;  // six characters, one a text row down the QUIT button
};
constexpr MenuTexts kFrench = {"Aide", "QUITTE"};
constexpr MenuTexts kEnglish = {"Help", " QUIT "};

constexpr int kRows = 7;
constexpr int kLevels = 10;
// The boxes, drawn and hit-tested from these numbers (pixels past the top left corner, edges
// included): a row's level boxes and its help box, and QUIT on the right.
constexpr int kBoxHeight = 20, kLevelBoxWidth = 20;
constexpr int kHelpBoxLeft = 450, kHelpBoxWidth = 95;
constexpr int kQuitLeft = 604, kQuitTop = 50, kQuitWidth = 30, kQuitHeight = 95;
// The band of the rows' boxes that answers the pointer.
constexpr int kBandLeft = 175, kBandRight = 540, kBandTop = 10, kBandBottom = 190;

int rowTop(int v) {
    return 28 * v + 10;
}

int rowTextRow(int v) {
    return 2 * v + 2;
}

int levelBoxLeft(int l) {
    return 24 * l + 178;
}

void drawMenuRow(Context& ctx, int v, const MenuTexts& texts) {
    const int top = rowTop(v), t = rowTextRow(v);
    fillShape(ctx, 25, top, 15, "R150D20L150U20");
    for (int l = 1; l <= kLevels; ++l) {
        drawOutlinedBox(ctx, levelBoxLeft(l), top, kLevelBoxWidth, kBoxHeight);
        printAt(ctx, t, 3 * l + 24, std::string(1, static_cast<char>('0' + l - 1)));
    }
    drawOutlinedBox(ctx, kHelpBoxLeft, top, kHelpBoxWidth, kBoxHeight);
    printAt(ctx, t, 5, ctx.state.exerciseNames[v + 1]);
    printAt(ctx, t, 61, toCp437(texts.help));
}

void drawMenuQuitButton(Context& ctx, const MenuTexts& texts) {
    drawOutlinedBox(ctx, kQuitLeft, kQuitTop, kQuitWidth, kQuitHeight);
    const std::string label = toCp437(texts.quit);
    for (size_t i = 0; i < label.size(); ++i) printAt(ctx, 5 + static_cast<int>(i), 78, label.substr(i, 1));
}

void drawMainMenu(Context& ctx) {
    const MenuTexts& texts = ctx.state.englishMode ? kEnglish : kFrench;
    setTextColour(ctx, kStandingTextColour);
    fillBox(ctx, 0, 0, 639, 205, 13);
    drawLine(ctx, 0, 206, 639, 206, 8);
    for (int v = 0; v < kRows; ++v) drawMenuRow(ctx, v, texts);
    drawMenuQuitButton(ctx, texts);
}

// The target under the pointer, kMenuNoChoice when there is none. A level box answers from
// its left edge to its right edge less one on all its rows, a help box from its left edge to
// the band's right end; the band of boxes ends at y 190, so the lowest row answers only on
// its top 13 pixel rows.
int choiceAtPointer(const Context& ctx) {
    if (pointInRect(ctx, kQuitLeft, kQuitLeft + kQuitWidth, kQuitTop, kQuitTop + kQuitHeight)) return kMenuQuit;
    if (!pointInRect(ctx, kBandLeft, kBandRight, kBandTop, kBandBottom)) return kMenuNoChoice;
    const int x = ctx.state.pointer.x, y = ctx.state.pointer.y;
    const int v = (y - 10) / 28;
    if (y > rowTop(v) + kBoxHeight) return kMenuNoChoice;  // the gap below a row's boxes
    if (x >= kHelpBoxLeft) return menuHelpChoice(v + 1);
    if (x < levelBoxLeft(1) || x > levelBoxLeft(kLevels) + kLevelBoxWidth) return kMenuNoChoice;
    const int l = (x - 178) / 24;
    return x <= levelBoxLeft(l) + kLevelBoxWidth - 1 ? menuLevelChoice(v + 1, l) : kMenuNoChoice;
}

}  // namespace

void runMainMenu(Context& ctx) {
    drawMainMenu(ctx);
    showPointer(ctx);
    ctx.state.menuChoice = kMenuNoChoice;
    while (ctx.state.menuChoice == kMenuNoChoice) {
        pollInput(ctx);
        if (ctx.state.pointer.buttons == 0) continue;  // any button, or Enter, counts
        ctx.state.menuChoice = static_cast<int16_t>(choiceAtPointer(ctx));
    }
    hidePointer(ctx);
}
