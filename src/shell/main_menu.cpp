#include "shell/main_menu.h"

#include <string>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace {

constexpr int kRows = 7;
constexpr int kLevels = 10;
constexpr int kNoChoice = 0;
constexpr int kQuitChoice = 100;

int rowTop(int v) {
    return 28 * v + 10;
}

int rowTextRow(int v) {
    return 2 * v + 2;
}

int levelBoxLeft(int l) {
    return 24 * l + 178;
}

// A black box with a white outline one pixel inside it.
void drawOutlinedBox(Context& ctx, int left, int top, const char* outer, const char* inner) {
    fillShape(ctx, left, top, 0, outer);
    setPixel(ctx, left + 1, top + 1, 15);
    drawPath(ctx, inner);
}

void drawMenuRow(Context& ctx, int v) {
    const int top = rowTop(v), t = rowTextRow(v);
    fillShape(ctx, 25, top, 15, "R150D20L150U20");
    for (int l = 1; l <= kLevels; ++l) {
        drawOutlinedBox(ctx, levelBoxLeft(l), top, "R20D20L20U20", "R18D18L18U18");
        printAt(ctx, t, 3 * l + 24, std::string(1, static_cast<char>('0' + l - 1)));
    }
    drawOutlinedBox(ctx, 450, top, "R95D20L95U20", "R93D18L93U18");
    printAt(ctx, t, 5, ctx.state.exerciseNames[v + 1]);
    printAt(ctx, t, 61, texts(ctx).menuHelp.text);
}

// The label one character a text row down the button.
void drawMenuQuitButton(Context& ctx) {
    drawOutlinedBox(ctx, 604, 50, "R30D95l30u95", "R28D93l28u93");
    const std::string_view label = texts(ctx).menuQuit.text;
    int row = 5;
    for (size_t at = 0; at < label.size(); ++row) {
        const size_t first = at;
        nextCodePoint(label, at);
        printAt(ctx, row, 78, label.substr(first, at - first));
    }
}

void drawMainMenu(Context& ctx) {
    setTextColour(ctx, 15);
    fillBox(ctx, 0, 0, 639, 205, 13);
    drawLine(ctx, 0, 206, 639, 206, 8);
    for (int v = 0; v < kRows; ++v) drawMenuRow(ctx, v);
    drawMenuQuitButton(ctx);
}

// The target under the pointer, kNoChoice when there is none. A level box answers from its
// left edge to its left edge + 19 on all its rows, a help box on x 450..540; the band of
// boxes ends at y 190, so the lowest row answers only on its top 13 pixel rows.
int choiceAtPointer(const Context& ctx) {
    if (pointInRect(ctx, 604, 634, 50, 145)) return kQuitChoice;
    if (!pointInRect(ctx, 175, 540, 10, 190)) return kNoChoice;
    const int x = ctx.state.pointer.x, y = ctx.state.pointer.y;
    const int v = (y - 10) / 28;
    if (y > rowTop(v) + 20) return kNoChoice;  // the gap below a row's boxes
    if (x >= 450) return 10 * v + 110;
    if (x < levelBoxLeft(1) || x > levelBoxLeft(kLevels) + 20) return kNoChoice;
    const int l = (x - 178) / 24;
    return x <= levelBoxLeft(l) + 19 ? 10 * v + 9 + l : kNoChoice;
}

}  // namespace

void runMainMenu(Context& ctx) {
    drawMainMenu(ctx);
    showPointer(ctx);
    ctx.state.menuChoice = kNoChoice;
    while (ctx.state.menuChoice == kNoChoice) {
        pollInput(ctx);
        if (ctx.state.pointer.buttons == 0) continue;  // any button, or Enter, counts
        ctx.state.menuChoice = static_cast<int16_t>(choiceAtPointer(ctx));
    }
    hidePointer(ctx);
}
