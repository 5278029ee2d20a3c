/*
 * Gathers mouse and keyboard into one pointer state, so that arrow keys move the pointer and Enter
 * counts as a click. A waiting loop names its deadline through wakeBy and then calls pollInput,
 * which pauses after a quiet poll, passes on end requests and reads the device. The deadline, the
 * last reading and the pointer's show count live in ctx.platform and carry over from call to call.
 */
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/scan_codes.h"

namespace {

// The hidden screen's text, scrambled: character i (1..21) is byte i - kHiddenOffset + i.
constexpr int kHiddenOffset = 40;
constexpr std::array<uint8_t, 21> kHiddenMessage = {
    0x69, 0x98, 0x86, 0x9a, 0x92, 0x4e, 0x41, 0x94, 0x94, 0x3e, 0x7e,
    0x8f, 0x3b, 0x8e, 0x8b, 0x87, 0x8c, 0x8c, 0x97, 0x34, 0x34,
};

}  // namespace

void passEndRequests(Context& ctx) {
    if (ctx.device.terminateRequested()) throw ProgramEnd{0, true};
    if (!ctx.device.takeCloseRequest()) return;
    if (ctx.platform.deferClose) ctx.platform.closePending = true;
    else throw ProgramEnd{0};
}

std::string hiddenMessageText() {
    std::string text;
    for (int i = 1; i <= 21; ++i) text += static_cast<char>(kHiddenMessage[i - 1] - kHiddenOffset + i);
    return text;
}

void pollInput(Context& ctx) {
    PlatformState& pf = ctx.platform;
    // A poll after one that brought nothing new (and no timed wait between them) first waits
    // for input or the loop's deadline: the loop has seen all there is to see.
    ctx.device.showPage(pf.pages[0], pf.pageGeneration);
    if (pf.lastPollQuiet) pauseForInput(ctx);
    // Checked after the pause, so a request that ended the pause is acted on before more input is
    // read.
    passEndRequests(ctx);
    const PointerReading reading = ctx.device.readPointer();
    PointerState& p = ctx.state.pointer;
    p.x = static_cast<int16_t>(reading.x);
    p.y = static_cast<int16_t>(reading.y);
    p.buttons = static_cast<int16_t>(reading.buttons);
    const KeyPress key = ctx.device.takeKey();
    const PointerReading& last = pf.lastPollReading;
    // Must run before lastPollReading is overwritten, since last refers to it. A pending close
    // keeps the poll from counting as quiet, so the next one does not pause.
    pf.lastPollQuiet = !key.available && !pf.closePending && reading.x == last.x && reading.y == last.y &&
                       reading.buttons == last.buttons;
    pf.lastPollReading = reading;
    if (!key.available) return;
    const int shift = ctx.device.shiftFlags();
    // The right shift wins when both are held.
    const int keyStep = (shift & kRightShiftFlag) ? 16 : (shift & kLeftShiftFlag) ? 8 : 1;
    if (key.character == kEnterCharacter) {
        p.buttons = 1;
        return;
    }
    if (key.character != 0) return;
    switch (key.scanCode) {
        case scan::kRight: p.x = static_cast<int16_t>(p.x + keyStep); break;
        case scan::kLeft: p.x = static_cast<int16_t>(p.x - keyStep); break;
        case scan::kUp: p.y = static_cast<int16_t>(p.y - keyStep); break;
        case scan::kDown: p.y = static_cast<int16_t>(p.y + keyStep); break;
        case scan::kAltF10: showHiddenMessage(ctx); return;
        default: return;
    }
    // The next poll overwrites p with the device's reading, so the device has to be told of the
    // move.
    setPointerPosition(ctx, p.x, p.y);
}

void wakeBy(Context& ctx, double deadline_s) {
    ctx.platform.wakeDeadline_s = std::min(ctx.platform.wakeDeadline_s, deadline_s);
}

void pauseForInput(Context& ctx) {
    double& deadline = ctx.platform.wakeDeadline_s;
    if (std::isfinite(deadline) && ctx.device.clockSeconds() >= deadline) {
        deadline = std::numeric_limits<double>::infinity();
        return;
    }
    // The deadline stays set when input ends the wait early, so later pauses still end by it; only
    // a pause that finds it passed resets it to infinity.
    ctx.device.awaitInput(deadline);
}

// The count is 0 while the pointer shows and drops by one for each hide: after two hides it takes
// two shows to bring it back. A show at 0 leaves the count alone but still clears the buttons.
void showPointer(Context& ctx) {
    if (ctx.platform.pointerShowCount < 0 && ++ctx.platform.pointerShowCount == 0) ctx.device.setPointerVisible(true);
    ctx.state.pointer.buttons = 0;
}

void hidePointer(Context& ctx) {
    if (ctx.platform.pointerShowCount-- == 0) ctx.device.setPointerVisible(false);
}

void setPointerPosition(Context& ctx, int x, int y) {
    ctx.device.movePointer(x, y);
}

bool pointInRect(const Context& ctx, int x1, int x2, int y1, int y2) {
    const PointerState& p = ctx.state.pointer;
    return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2;
}

void showHiddenMessage(Context& ctx) {
    hidePointer(ctx);
    savePage(ctx);
    clearScreen(ctx);
    printAt(ctx, 12, 25, cp437ToUtf8(hiddenMessageText()));
    // Reads keys itself because pollInput would take the key without telling its caller.
    for (;;) {
        ctx.device.showPage(ctx.platform.pages[0], ctx.platform.pageGeneration);
        passEndRequests(ctx);
        if (ctx.device.takeKey().available) break;
        pauseForInput(ctx);
    }
    restorePage(ctx);
    showPointer(ctx);
}
