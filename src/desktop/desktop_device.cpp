#include "desktop/desktop_device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "platform/png.h"

namespace {

constexpr double kPumpInterval_s = 0.001;   // events are taken at most this often
constexpr double kPreciseSleep_s = 0.002;   // the end of a timed wait is slept precisely
constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

// The pointer: the classic arrow, white with a black border, its hot spot at the tip (0, 0).
constexpr int kArrowWidth = 12, kArrowHeight = 19;
constexpr std::array<const char*, kArrowHeight> kArrow = {
    "B...........",
    "BB..........",
    "BWB.........",
    "BWWB........",
    "BWWWB.......",
    "BWWWWB......",
    "BWWWWWB.....",
    "BWWWWWWB....",
    "BWWWWWWWB...",
    "BWWWWWWWWB..",
    "BWWWWWWWWWB.",
    "BWWWWWWBBBBB",
    "BWWWBWWB....",
    "BWWBBWWB....",
    "BWB..BWWB...",
    "BB...BWWB...",
    "B.....BWWB..",
    "......BWWB..",
    ".......BB...",
};

uint32_t argb(const Rgb& c) {
    return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

int buttonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        default: return 0;
    }
}

}  // namespace

DesktopDevice::DesktopDevice() : firstFrame_s_(std::numeric_limits<double>::quiet_NaN()) {
#ifdef __linux__
    // Timed waits end to the microsecond rather than the default 50.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
#endif
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SIGINT and SIGTERM are the program's own (they end it at once); SDL would make them a
    // close of the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw DesktopError(std::string("cannot open a window: ") + SDL_GetError());
    // Without a display SDL falls back on a driver that draws nowhere; a window nobody sees
    // would leave the program running unseen. Asked for by name, such a driver is used.
    const char* video = SDL_GetCurrentVideoDriver();
    const bool invisible = video && (std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0 ||
                                     std::strcmp(video, "evdev") == 0);
    if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_Quit();
        throw DesktopError(std::string("cannot open a window: no display to show it on (SDL found only its \"") +
                           video + "\" driver)");
    }

    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    int width = 960, height = 720;
    initialWindowSize(usable.w, usable.h, width, height);
    window_ = SDL_CreateWindow("korvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        const std::string why = SDL_GetError();
        SDL_Quit();
        throw DesktopError("cannot open a window: " + why);
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_ || !createTextures()) {
        const std::string why = SDL_GetError();
        releaseVideo();
        throw DesktopError("cannot draw in the window: " + why);
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    updateFrameInterval();

    audio_ = std::make_unique<AudioOutput>(clock_);
    if (!audio_->active()) std::fprintf(stderr, "korvex: %s; running without sound\n", audio_->silentReason().c_str());
}

DesktopDevice::~DesktopDevice() {
    audio_.reset();
    releaseVideo();
}

void DesktopDevice::releaseVideo() {
    for (SDL_Texture** t : {&picture_, &scaled_, &arrow_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
}

bool DesktopDevice::createTextures() {
    for (SDL_Texture** t : {&picture_, &scaled_, &arrow_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    scaledW_ = scaledH_ = 0;
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    arrow_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kArrowWidth,
                               kArrowHeight);
    if (!picture_ || !arrow_) return false;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(arrow_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(arrow_, SDL_BLENDMODE_BLEND);
    std::array<uint32_t, kArrowWidth * kArrowHeight> arrow{};
    for (int y = 0; y < kArrowHeight; ++y)
        for (int x = 0; x < kArrowWidth; ++x) {
            const char c = kArrow[y][x];
            arrow[y * kArrowWidth + x] = c == 'B' ? 0xFF000000u : c == 'W' ? 0xFFFFFFFFu : 0u;
        }
    SDL_UpdateTexture(arrow_, nullptr, arrow.data(), kArrowWidth * 4);
    pixels_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0xFF000000u);
    pictureDirty_ = havePicture_;
    scaledStale_ = true;
    windowDirty_ = true;
    return true;
}

void DesktopDevice::updateFrameInterval() {
    SDL_DisplayMode mode{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        frameInterval_s_ = 1.0 / mode.refresh_rate;
    else
        frameInterval_s_ = 1.0 / 60;
}

std::string DesktopDevice::rendererName() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "unknown";
}

// --- Events -------------------------------------------------------------------------------

void DesktopDevice::pumpEvents(double now) {
    SDL_PumpEvents();
    drainEvents();
    lastPump_s_ = now;
}

void DesktopDevice::drainEvents() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event);
}

void DesktopDevice::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: inputArrived_ = true; break;
        default: break;
    }
    switch (event.type) {
        case SDL_QUIT: closeRequest_ = true; break;  // the last window closed, or the session asks
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closeRequest_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    buttons_.releaseAll();
                    inputArrived_ = true;
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: updateFrameInterval(); break;
                default: windowDirty_ = true; break;
            }
            break;
        case SDL_KEYDOWN: handleKeyDown(event.key); break;
        case SDL_TEXTINPUT:
            for (const KeyPress& key : textKeys(event.text.text)) keys_.push(key);
            break;
        case SDL_MOUSEMOTION: pointerFromWindow(event.motion.x, event.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
            pointerFromWindow(event.button.x, event.button.y);
            buttons_.press(buttonBit(event.button.button));
            break;
        case SDL_MOUSEBUTTONUP:
            pointerFromWindow(event.button.x, event.button.y);
            buttons_.release(buttonBit(event.button.button));
            break;
        case SDL_RENDER_TARGETS_RESET:
            scaledStale_ = true;
            windowDirty_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET: createTextures(); break;
        default: break;
    }
}

void DesktopDevice::handleKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const uint16_t mod = key.keysym.mod;
    const bool alt = mod & KMOD_ALT, ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT;
    const bool numLock = mod & KMOD_NUM;
    // The window's own keys, which never reach the program.
    if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
        if (!key.repeat) toggleFullscreen();
        return;
    }
    // The keypad's navigation keys, while Num Lock is off (with it on they type digits).
    SDL_Keycode nav = sym;
    if (!numLock) {
        switch (sym) {
            case SDLK_KP_8: nav = SDLK_UP; break;
            case SDLK_KP_2: nav = SDLK_DOWN; break;
            case SDLK_KP_4: nav = SDLK_LEFT; break;
            case SDLK_KP_6: nav = SDLK_RIGHT; break;
            case SDLK_KP_7: nav = SDLK_HOME; break;
            case SDLK_KP_1: nav = SDLK_END; break;
            case SDLK_KP_9: nav = SDLK_PAGEUP; break;
            case SDLK_KP_3: nav = SDLK_PAGEDOWN; break;
            case SDLK_KP_0: nav = SDLK_INSERT; break;
            case SDLK_KP_PERIOD: nav = SDLK_DELETE; break;
            default: break;
        }
    }
    switch (nav) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: keys_.push(characterKey(13)); break;
        case SDLK_BACKSPACE: keys_.push(characterKey(8)); break;
        case SDLK_TAB: keys_.push(shift ? extendedKey(15) : characterKey(9)); break;
        case SDLK_ESCAPE: keys_.push(characterKey(27)); break;
        case SDLK_UP: keys_.push(extendedKey(72)); break;
        case SDLK_LEFT: keys_.push(extendedKey(75)); break;
        case SDLK_RIGHT: keys_.push(extendedKey(77)); break;
        case SDLK_DOWN: keys_.push(extendedKey(80)); break;
        case SDLK_HOME: keys_.push(extendedKey(71)); break;
        case SDLK_END: keys_.push(extendedKey(79)); break;
        case SDLK_PAGEUP: keys_.push(extendedKey(73)); break;
        case SDLK_PAGEDOWN: keys_.push(extendedKey(81)); break;
        case SDLK_DELETE: keys_.push(extendedKey(83)); break;
        case SDLK_INSERT:
            // A held Insert flips the toggle once, as the PC's keyboard handler does.
            if (key.repeat) break;
            insert_ = !insert_;
            keys_.push(extendedKey(82));
            break;
        default:
            if (sym >= SDLK_F1 && sym <= SDLK_F10) keys_.push(functionKey(sym - SDLK_F1 + 1, shift, ctrl, alt));
            break;  // printable keys arrive as text
    }
}

void DesktopDevice::pointerFromWindow(int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    int px = pointerX_, py = pointerY_;
    pagePointAt(fitPicture(w, h), x, y, px, py);
    if (px == pointerX_ && py == pointerY_) return;
    pointerX_ = px;
    pointerY_ = py;
    inputArrived_ = true;
    if (pointerVisible_) overlayDirty_ = true;
}

void DesktopDevice::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    windowDirty_ = true;
}

// --- Frames -------------------------------------------------------------------------------

void DesktopDevice::service(double now, double latestEnd) {
    if (now - lastPump_s_ >= kPumpInterval_s) pumpEvents(now);
    if (frameWanted() && now >= lastPresent_s_ + frameInterval_s_ && presentFits(now, latestEnd)) present(now);
}

bool DesktopDevice::presentFits(double now, double latestEnd) const {
    return now + presentCost_s_ * 1.5 + 0.0005 <= latestEnd;
}

void DesktopDevice::present(double now) {
    if (pictureDirty_) uploadPicture();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const FrameRect dest = fitPicture(outW, outH);
    const bool smooth = ensureScaledTexture(dest.w, dest.h);
    if (smooth && scaledStale_) {
        SDL_SetRenderTarget(renderer_, scaled_);
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        scaledStale_ = false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect d{dest.x, dest.y, dest.w, dest.h};
    SDL_RenderCopy(renderer_, smooth ? scaled_ : picture_, nullptr, &d);
    if (pointerVisible_) drawPointer(dest);
    SDL_RenderPresent(renderer_);

    const double done = clock_.now();
    presentCost_s_ = 0.8 * presentCost_s_ + 0.2 * (done - now);
    lastPresent_s_ = now;
    windowDirty_ = overlayDirty_ = false;
    ++frames_;
    if (havePicture_ && std::isnan(firstFrame_s_)) firstFrame_s_ = done;
}

void DesktopDevice::uploadPicture() {
    pictureDirty_ = false;
    if (!page_) return;
    std::array<uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) colours[i] = argb(kEgaPalette[i]);
    const Page& page = *page_;
    for (size_t i = 0; i < page.size(); ++i) pixels_[i] = colours[page[i] & 15];
    SDL_UpdateTexture(picture_, nullptr, pixels_.data(), kScreenWidth * 4);
    shownGeneration_ = pendingGeneration_;
    havePicture_ = true;
    scaledStale_ = true;
}

// The page is first enlarged by whole factors (each pixel an exact block, so rows stay even),
// then smoothed down to its place; false when that is not possible and the page is scaled at once.
bool DesktopDevice::ensureScaledTexture(int w, int h) {
    const int fx = std::clamp((w + kScreenWidth - 1) / kScreenWidth, 1, 8);
    const int fy = std::clamp((h + kScreenHeight - 1) / kScreenHeight, 1, 8);
    if (fx == 1 && fy == 1) return false;
    const int sw = kScreenWidth * fx, sh = kScreenHeight * fy;
    if (scaled_ && sw == scaledW_ && sh == scaledH_) return true;
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaledW_ = scaledH_ = 0;
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
    if (!scaled_) return false;
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scaledW_ = sw;
    scaledH_ = sh;
    scaledStale_ = true;
    return true;
}

void DesktopDevice::drawPointer(const FrameRect& dest) {
    const int scale = std::max(1, static_cast<int>(std::lround(dest.w / static_cast<double>(kScreenWidth))));
    const int x = dest.x + static_cast<int>(static_cast<int64_t>(pointerX_) * dest.w / kScreenWidth);
    const int y = dest.y + static_cast<int>(static_cast<int64_t>(pointerY_) * dest.h / kScreenHeight);
    const SDL_Rect clip{dest.x, dest.y, dest.w, dest.h};
    const SDL_Rect arrow{x, y, kArrowWidth * scale, kArrowHeight * scale};
    SDL_RenderSetClipRect(renderer_, &clip);
    SDL_RenderCopy(renderer_, arrow_, nullptr, &arrow);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// --- The device's services ------------------------------------------------------------------

PointerReading DesktopDevice::readPointer() {
    service(clock_.now(), kNoDeadline);
    return {pointerX_, pointerY_, buttons_.read()};
}

void DesktopDevice::movePointer(int x, int y) {
    // Events already waiting go first, so that an older mouse position does not undo this one.
    pumpEvents(clock_.now());
    pointerX_ = std::clamp(x, 0, kScreenWidth - 1);
    pointerY_ = std::clamp(y, 0, kScreenHeight - 1);
    if (pointerVisible_) overlayDirty_ = true;
    const uint32_t flags = SDL_GetWindowFlags(window_);
    if ((flags & SDL_WINDOW_INPUT_FOCUS) && SDL_GetMouseFocus() == window_) {
        int w = 0, h = 0, wx = 0, wy = 0;
        SDL_GetWindowSize(window_, &w, &h);
        areaPointOf(fitPicture(w, h), pointerX_, pointerY_, wx, wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }
}

void DesktopDevice::setPointerVisible(bool visible) {
    if (visible == pointerVisible_) return;
    pointerVisible_ = visible;
    overlayDirty_ = true;
}

KeyPress DesktopDevice::takeKey() {
    service(clock_.now(), kNoDeadline);
    return keys_.take();
}

int DesktopDevice::shiftFlags() {
    const SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_RSHIFT) ? kRightShiftFlag : 0) | ((mod & KMOD_LSHIFT) ? kLeftShiftFlag : 0);
}

bool DesktopDevice::insertToggle() {
    return insert_;
}

double DesktopDevice::clockSeconds() {
    return clock_.now();
}

void DesktopDevice::startTone(double start_s, double frequency_hz, double length_s) {
    audio_->startTone(start_s, frequency_hz, length_s);
}

void DesktopDevice::silenceTone(double at_s) {
    audio_->silence(at_s);
}

void DesktopDevice::showPage(const Page& page, uint64_t generation) {
    if (page_ != &page || !havePicture_ || generation != shownGeneration_) {
        page_ = &page;
        pendingGeneration_ = generation;
        pictureDirty_ = true;
    }
}

void DesktopDevice::idle(double deadline_s) {
    double now = clock_.now();
    if (deadline_s <= now) {
        service(now, kNoDeadline);
        return;
    }
    if (buttons_.polling()) {
        // A timed wait: the program reads no buttons until it polls again. What came before
        // it still came while the program polled.
        pumpEvents(now);
        buttons_.stopPolling();
    }
    for (;;) {
        service(now, deadline_s);
        if (closeRequest_ || terminate_) return;  // the program decides what comes of it
        now = clock_.now();
        if (deadline_s - now <= kPreciseSleep_s) break;
        double until = deadline_s - kPreciseSleep_s * 0.75;
        const double frameDue = std::max(now, lastPresent_s_ + frameInterval_s_);
        if (frameWanted() && presentFits(frameDue, deadline_s)) until = std::min(until, frameDue);
        waitForEvent(now, until);
        now = clock_.now();
    }
    clock_.sleepUntil(deadline_s);
}

void DesktopDevice::awaitInput(double deadline_s) {
    double now = clock_.now();
    service(now, kNoDeadline);
    while (!inputArrived_ && !closeRequest_ && !terminate_ && now < deadline_s) {
        double until = deadline_s;
        if (frameWanted()) until = std::min(until, std::max(now, lastPresent_s_ + frameInterval_s_));
        waitForEvent(now, until);
        now = clock_.now();
        service(now, kNoDeadline);
    }
    inputArrived_ = false;
}

// Sleeps until the time until (never wakes before it; infinity: until an event), or less
// when an event comes; handles what came.
void DesktopDevice::waitForEvent(double now, double until) {
    int ms = -1;
    if (std::isfinite(until)) {
        const double left_ms = std::ceil((until - now) * 1000.0);
        if (left_ms <= 0) return;
        ms = static_cast<int>(std::min(left_ms, 3.6e6));
    }
    ++wakeUps_;
    SDL_Event event;
    const bool got = SDL_WaitEventTimeout(&event, ms) == 1;
    lastPump_s_ = clock_.now();
    if (got) {
        handleEvent(event);
        drainEvents();
    }
}

bool DesktopDevice::terminateRequested() {
    return terminate_;
}

void DesktopDevice::requestTerminate() {
    terminate_ = true;
    // An event of no meaning wakes the program's thread from its wait for events.
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

bool DesktopDevice::takeCloseRequest() {
    const double now = clock_.now();
    if (now - lastPump_s_ >= kPumpInterval_s) pumpEvents(now);
    const bool request = closeRequest_;
    closeRequest_ = false;
    return request;
}
