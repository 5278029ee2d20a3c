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

#include "desktop/compose_cache.h"
#include "desktop/page_faults.h"
#include "frontend/screen_frame.h"
#include "platform/page_colours.h"

namespace {

constexpr double kPumpInterval_s = 0.001;  // events are taken at most this often
constexpr double kPreciseSleep_s = 0.002;  // the end of a timed wait is slept precisely
constexpr double kNoDeadline = std::numeric_limits<double>::infinity();
constexpr uint32_t kBlack = 0xFF000000u;  // around the page's place

// The pointer: the front ends' arrow (0xAARRGGBB, transparent around it).
using frontend::kArrowHeight;
using frontend::kArrowWidth;
const std::array<uint32_t, kArrowWidth* kArrowHeight> kArrow = frontend::arrowPixels();

uint32_t argb(const PageColour& c) {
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

frontend::PcKey pcKeyOfSdlKey(int32_t sym) {
    using frontend::PcKey;
    switch (sym) {
        case SDLK_RETURN: return PcKey::Enter;
        case SDLK_KP_ENTER: return PcKey::KeypadEnter;
        case SDLK_BACKSPACE: return PcKey::Backspace;
        case SDLK_TAB: return PcKey::Tab;
        case SDLK_ESCAPE: return PcKey::Escape;
        case SDLK_UP: return PcKey::Up;
        case SDLK_DOWN: return PcKey::Down;
        case SDLK_LEFT: return PcKey::Left;
        case SDLK_RIGHT: return PcKey::Right;
        case SDLK_HOME: return PcKey::Home;
        case SDLK_END: return PcKey::End;
        case SDLK_PAGEUP: return PcKey::PageUp;
        case SDLK_PAGEDOWN: return PcKey::PageDown;
        case SDLK_INSERT: return PcKey::Insert;
        case SDLK_DELETE: return PcKey::Delete;
        case SDLK_KP_PERIOD: return PcKey::KeypadPeriod;
        case SDLK_KP_0: return PcKey::Keypad0;
        default: break;
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<PcKey>(static_cast<int>(PcKey::Keypad0) + 1 + (sym - SDLK_KP_1));
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (sym - SDLK_F1));
    return PcKey::Other;
}

DesktopDevice::DesktopDevice() : DesktopDevice(WindowLater{}) {
    openWindow();
}

DesktopDevice::DesktopDevice(WindowLater) : firstFrame_s_(std::numeric_limits<double>::quiet_NaN()) {
#ifdef __linux__
    // Timed waits end to the microsecond rather than the default 50.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
#endif
}

void DesktopDevice::connectDisplay() {
    if (connected_) return;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SIGINT and SIGTERM are the program's own (they end it at once); SDL would make them a
    // close of the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The page is drawn by the program itself into the window's own surface, which the window
    // system shows as it is (shared memory on X11): no renderer, no GPU stack, no driver threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The input method's compose table, read from a cache rather than parsed while the window opens.
    offerComposeCache();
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
    connected_ = true;
}

void DesktopDevice::openWindow() {
    connectDisplay();
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    int width = 960, height = 720;
    initialWindowSize(usable.w, usable.h, width, height);
    // Hidden until its first picture is ready: the window appears once, with the page in it.
    window_ = SDL_CreateWindow("korvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) {
        const std::string why = SDL_GetError();
        releaseVideo();
        throw DesktopError("cannot open a window: " + why);
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        const std::string why = SDL_GetError();
        releaseVideo();
        throw DesktopError("cannot draw in the window: " + why);
    }
    // Its pages made present at once: cheaper than a fault for each while the first frame is drawn.
    faultInPages(surface->pixels, static_cast<size_t>(surface->h) * surface->pitch);
    for (int i = 0; i < 16; ++i) colours_[static_cast<size_t>(i)] = argb(kPageColours[static_cast<size_t>(i)]);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    updateFrameInterval();

    // The sound device opens once the first picture is shown (or at the first tone before it).
}

DesktopDevice::~DesktopDevice() {
    audio_.reset();
    releaseVideo();
}

void DesktopDevice::releaseVideo() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    connected_ = false;
    SDL_Quit();
}

void DesktopDevice::updateFrameInterval() {
    SDL_DisplayMode mode{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        frameInterval_s_ = 1.0 / mode.refresh_rate;
    else frameInterval_s_ = 1.0 / 60;
}

std::string DesktopDevice::rendererName() const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return std::string("window surface, ") + (surface ? SDL_GetPixelFormatName(surface->format->format) : "none");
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
        case SDL_MOUSEBUTTONUP: inputCame(); break;
        default: break;
    }
    switch (event.type) {
        case SDL_QUIT: closeRequest_ = true; break;  // the last window closed, or the session asks
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closeRequest_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    buttons_.releaseAll();
                    inputCame();
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: updateFrameInterval(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: windowDirty_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: handleKeyDown(event.key); break;
        case SDL_TEXTINPUT: keyboard_.typed(event.text.text); break;
        case SDL_MOUSEMOTION: pointerFromWindow(event.motion.x, event.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
            pointerFromWindow(event.button.x, event.button.y);
            buttons_.press(buttonBit(event.button.button));
            break;
        case SDL_MOUSEBUTTONUP:
            pointerFromWindow(event.button.x, event.button.y);
            buttons_.release(buttonBit(event.button.button));
            break;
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
    frontend::KeyModifiers modifiers;
    modifiers.shift = shift;
    modifiers.ctrl = ctrl;
    modifiers.alt = alt;
    modifiers.numLock = numLock;
    keyboard_.keyDown(pcKeyOfSdlKey(sym), modifiers, key.repeat != 0);  // printable keys arrive as text
}

void DesktopDevice::pointerFromWindow(int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    int px = pointerX_, py = pointerY_;
    pagePointAt(fitPicture(w, h), x, y, px, py);
    if (px == pointerX_ && py == pointerY_) return;
    pointerX_ = px;
    pointerY_ = py;
    inputCame();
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
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a change of size
    if (!surface || !book_.page) {
        windowDirty_ = overlayDirty_ = false;
        frontend::pictureShown(book_);
        return;
    }
    std::vector<FrameRect> rects;
    const bool whole = windowDirty_ || !shown_ || surface->w != frameW_ || surface->h != frameH_;
    if (surface->w != frameW_ || surface->h != frameH_) layOutFrame(surface->w, surface->h);
    else if (frontend::pictureWanted(book_)) takeChangedPart(rects);
    frontend::pictureShown(book_);
    // The pointer's old place and its new one.
    const FrameRect arrow = pointerVisible_ ? arrowRect() : FrameRect{};
    if (whole) {
        rects.assign(1, FrameRect{0, 0, frameW_, frameH_});
    } else {
        if (arrowDrawn_.w > 0) rects.push_back(arrowDrawn_);
        if (arrow.w > 0) rects.push_back(arrow);
    }
    arrowDrawn_ = arrow;
    if (!rects.empty()) putRects(surface, rects);
    if (!shown_) {
        SDL_ShowWindow(window_);
        shown_ = true;
    }
    std::vector<SDL_Rect> update;
    for (const FrameRect& r : rects) update.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    if (!update.empty()) SDL_UpdateWindowSurfaceRects(window_, update.data(), static_cast<int>(update.size()));

    const double done = clock_.now();
    presentCost_s_ = 0.8 * presentCost_s_ + 0.2 * (done - now);
    lastPresent_s_ = now;
    windowDirty_ = overlayDirty_ = false;
    ++frames_;
    if (std::isnan(firstFrame_s_)) {
        firstFrame_s_ = done;
        audioOutput();
    }
}

// The frame laid out afresh for a new size of the window: the page's place in it, and the page
// it is to show.
void DesktopDevice::layOutFrame(int w, int h) {
    frameW_ = w;
    frameH_ = h;
    dest_ = fitPicture(w, h);
    int fx = 0, fy = 0;
    enlargement(dest_.w, dest_.h, fx, fy);
    tapsX_ = scaleTaps(kScreenWidth, dest_.w, fx);
    tapsY_ = scaleTaps(kScreenHeight, dest_.h, fy);
    drawnPage_ = *book_.page;
}

// Only the part of the window that shows page pixels that changed is drawn again.
void DesktopDevice::takeChangedPart(std::vector<FrameRect>& rects) {
    const Page& page = *book_.page;
    int x0 = kScreenWidth, x1 = -1, y0 = kScreenHeight, y1 = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
        const size_t row = static_cast<size_t>(y) * kScreenWidth;
        if (std::memcmp(page.data() + row, drawnPage_.data() + row, kScreenWidth) == 0) continue;
        y0 = std::min(y0, y);
        y1 = y;
        for (int x = 0; x < kScreenWidth; ++x)
            if (page[row + static_cast<size_t>(x)] != drawnPage_[row + static_cast<size_t>(x)]) {
                x0 = std::min(x0, x);
                break;
            }
        for (int x = kScreenWidth - 1; x >= 0; --x)
            if (page[row + static_cast<size_t>(x)] != drawnPage_[row + static_cast<size_t>(x)]) {
                x1 = std::max(x1, x);
                break;
            }
    }
    if (y1 < 0) return;
    drawnPage_ = page;
    int fromX = 0, toX = 0, fromY = 0, toY = 0;
    outputSpan(tapsX_, x0, x1, fromX, toX);
    outputSpan(tapsY_, y0, y1, fromY, toY);
    if (toX <= fromX || toY <= fromY) return;
    rects.push_back(FrameRect{dest_.x + fromX, dest_.y + fromY, toX - fromX, toY - fromY});
}

// The part r of the window's picture without the pointer, into `to` (pitch in pixels): the page
// scaled into its place, black around it.
void DesktopDevice::drawFrameRect(const FrameRect& r, uint32_t* to, int pitch) const {
    const int px0 = std::max(r.x, dest_.x), px1 = std::min(r.x + r.w, dest_.x + dest_.w);
    const int py0 = std::max(r.y, dest_.y), py1 = std::min(r.y + r.h, dest_.y + dest_.h);
    const bool pagePart = px0 < px1 && py0 < py1;
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint32_t* row = to + static_cast<ptrdiff_t>(y - r.y) * pitch;
        if (!pagePart || y < py0 || y >= py1) {
            std::fill(row, row + r.w, kBlack);
            continue;
        }
        std::fill(row, row + (px0 - r.x), kBlack);
        std::fill(row + (px1 - r.x), row + r.w, kBlack);
    }
    if (pagePart)
        scalePage(drawnPage_, colours_, tapsX_, tapsY_, px0 - dest_.x, px1 - dest_.x, py0 - dest_.y, py1 - dest_.y,
                  to + static_cast<ptrdiff_t>(py0 - r.y) * pitch + (px0 - r.x), pitch);
}

// Where the pointer's arrow stands in the window, cut to the page's place.
FrameRect DesktopDevice::arrowRect() const {
    if (dest_.w <= 0 || dest_.h <= 0) return {};
    const FrameRect at = frontend::arrowPlace(dest_, pointerX_, pointerY_);
    const SDL_Rect arrow{at.x, at.y, at.w, at.h};
    const SDL_Rect place{dest_.x, dest_.y, dest_.w, dest_.h};
    SDL_Rect cut{0, 0, 0, 0};
    if (!SDL_IntersectRect(&arrow, &place, &cut)) return {};
    return {cut.x, cut.y, cut.w, cut.h};
}

int DesktopDevice::arrowScale() const {
    return frontend::arrowScale(dest_);
}

// Draws the parts of the picture into the window's surface, the pointer over them. A surface of
// the frame's own layout (32-bit RGB, as X11 gives at depth 24) is drawn into directly; for
// another the part is drawn aside and converted.
void DesktopDevice::putRects(SDL_Surface* surface, const std::vector<FrameRect>& rects) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const uint32_t format = surface->format->format;
    const bool frameLayout = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    for (const FrameRect& fr : rects) {
        const SDL_Rect r{fr.x, fr.y, fr.w, fr.h};
        auto* corner = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(r.y) * surface->pitch +
                       r.x * surface->format->BytesPerPixel;
        uint32_t* to = nullptr;
        int pitch = 0;
        if (frameLayout) {
            to = reinterpret_cast<uint32_t*>(corner);
            pitch = surface->pitch / 4;
        } else {
            scratch_.resize(static_cast<size_t>(r.w) * r.h);
            to = scratch_.data();
            pitch = r.w;
        }
        drawFrameRect(fr, to, pitch);
        drawArrowOver(r, to, pitch);
        if (!frameLayout)
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, scratch_.data(), r.w * 4, format, corner,
                              surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// The pointer's arrow over the part r of the window, whose pixels start at `to` (pitch in pixels).
void DesktopDevice::drawArrowOver(const SDL_Rect& r, uint32_t* to, int pitch) const {
    if (arrowDrawn_.w <= 0) return;
    const SDL_Rect drawn{arrowDrawn_.x, arrowDrawn_.y, arrowDrawn_.w, arrowDrawn_.h};
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&r, &drawn, &both)) return;
    const int scale = arrowScale();
    const FrameRect at = frontend::arrowPlace(dest_, pointerX_, pointerY_);
    const int ax = at.x, ay = at.y;
    for (int y = both.y; y < both.y + both.h; ++y)
        for (int x = both.x; x < both.x + both.w; ++x) {
            const uint32_t c = kArrow[static_cast<size_t>((y - ay) / scale * kArrowWidth + (x - ax) / scale)];
            if (c != 0) to[static_cast<ptrdiff_t>(y - r.y) * pitch + (x - r.x)] = c;
        }
}

// --- The device's services ------------------------------------------------------------------

void DesktopDevice::pollEvents() {
    service(clock_.now(), kNoDeadline);
}

void DesktopDevice::takeWaitingEvents() {
    pumpEvents(clock_.now());
}

void DesktopDevice::serve() {
    service(clock_.now(), kNoDeadline);
}

void DesktopDevice::pointerPlaced() {
    if (pointerVisible_) overlayDirty_ = true;
    const uint32_t flags = SDL_GetWindowFlags(window_);
    if ((flags & SDL_WINDOW_INPUT_FOCUS) && SDL_GetMouseFocus() == window_) {
        int w = 0, h = 0, wx = 0, wy = 0;
        SDL_GetWindowSize(window_, &w, &h);
        areaPointOf(fitPicture(w, h), pointerX_, pointerY_, wx, wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }
}

int DesktopDevice::shiftFlags() {
    const SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_RSHIFT) ? kRightShiftFlag : 0) | ((mod & KMOD_LSHIFT) ? kLeftShiftFlag : 0);
}

double DesktopDevice::clockNow() {
    return clock_.now();
}

void DesktopDevice::playTone(double, double placed_s, double frequency_hz, double length_s) {
    audioOutput().startTone(placed_s, frequency_hz, length_s);
}

AudioOutput& DesktopDevice::audioOutput() {
    if (!audio_) {
        audio_ = std::make_unique<AudioOutput>(clock_);
        audio_->chooseVoice(voice_);
        if (!audio_->active())
            std::fprintf(stderr, "korvex: %s; running without sound\n", audio_->silentReason().c_str());
    }
    return *audio_;
}

void DesktopDevice::playSilence(double placed_s) {
    audioOutput().silence(placed_s);
}

void DesktopDevice::chooseVoice(Voice voice) {
    voice_ = voice;
    if (audio_) audio_->chooseVoice(voice);
}

// The events and frames due until the deadline, then its end slept precisely.
void DesktopDevice::sleepTo(double deadline_s) {
    double now = clock_.now();
    for (;;) {
        service(now, deadline_s);
        if (endAsked()) return;  // the program decides what comes of it
        now = clock_.now();
        if (deadline_s - now <= kPreciseSleep_s) break;
        double until = deadline_s - kPreciseSleep_s * 0.75;
        const double frameDue = std::max(now, lastPresent_s_ + frameInterval_s_);
        if (frameWanted() && presentFits(frameDue, deadline_s)) until = std::min(until, frameDue);
        waitForEvent(now, until, false);
        now = clock_.now();
    }
    clock_.sleepUntil(deadline_s);
}

void DesktopDevice::pauseForInput(double now_s, double deadline_s) {
    double until = deadline_s;
    if (frameWanted()) until = std::min(until, std::max(now_s, lastPresent_s_ + frameInterval_s_));
    waitForEvent(now_s, until, true);
    service(clock_.now(), kNoDeadline);
}

// Sleeps until about the time until (infinity: until an event), or less when an event comes;
// handles what came. The sleep is in whole milliseconds: rounded up it never wakes before until
// (a waiting loop's pause), rounded down it never wakes after it (within a timed wait, whose end
// is slept precisely).
void DesktopDevice::waitForEvent(double now, double until, bool roundUp) {
    int ms = -1;
    if (std::isfinite(until)) {
        const double left_ms = roundUp ? std::ceil((until - now) * 1000.0) : std::floor((until - now) * 1000.0);
        if (left_ms <= 0) {
            if (until > now) clock_.sleepUntil(until);
            return;
        }
        ms = static_cast<int>(std::min(left_ms, 3.6e6));
    }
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
