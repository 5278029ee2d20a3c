#pragma once
// The desktop front end: a resizable SDL window showing page 0, the mouse and keyboard, SDL
// audio for the speaker and the monotonic clock. The program runs on the main thread and
// every service happens inside its device calls: events are taken at most once a millisecond,
// and page 0 is presented whenever it changed, at most once per display refresh. Between two
// polls of a waiting loop the thread sleeps until an event comes or the loop's deadline.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/audio_output.h"
#include "frontend/frame_geometry.h"
#include "frontend/interactive_device.h"
#include "frontend/pc_keyboard.h"
#include "frontend/program_clock.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Surface;
struct SDL_KeyboardEvent;
struct SDL_Rect;

// The PC key of an SDL key code (SDL_Keycode): the keypad's keys as themselves, Num Lock deciding
// what they do; PcKey::Other for a key that arrives as typed text or that the program does not read.
frontend::PcKey pcKeyOfSdlKey(int32_t sdlKeycode);

struct DesktopError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DesktopDevice : public frontend::InteractiveDevice {
public:
    DesktopDevice();  // throws DesktopError when there is no window to be had
    // A device whose window openWindow() opens. Until it has, the device takes only showPage,
    // setPointerVisible and clockSeconds, which need no window, and they may come meanwhile
    // from one other thread (as the title page is drawn while the window opens) once
    // connectDisplay() has returned: while SDL connects, the libraries under it may fork (D-Bus
    // starting a session bus), and the child would wait for ever on a lock that other thread
    // held at that moment (the allocator's, for one).
    struct WindowLater {};
    explicit DesktopDevice(WindowLater);
    void connectDisplay();  // throws DesktopError when there is no display to be had
    void openWindow();      // connects first when not yet; throws DesktopError likewise
    ~DesktopDevice() override;
    DesktopDevice(const DesktopDevice&) = delete;
    DesktopDevice& operator=(const DesktopDevice&) = delete;

    int shiftFlags() override;
    void chooseVoice(Voice voice) override;
    bool takeCloseRequest() override;
    bool terminateRequested() override;

    // Tells the program to end at once (a signal); may be called from any thread, and wakes
    // the device if it sleeps.
    void requestTerminate();

    // Program time of the first frame presented; NaN before it.
    double firstFrameTime() const { return firstFrame_s_; }
    uint64_t framesPresented() const { return frames_; }
    const AudioOutput& audio() { return audioOutput(); }
    std::string rendererName() const;

private:
    void pollEvents() override;
    void takeWaitingEvents() override;
    double clockNow() override;
    void serve() override;
    void sleepTo(double deadline_s) override;
    void pauseForInput(double now_s, double deadline_s) override;
    bool endAsked() override { return closeRequest_ || terminate_; }
    void pointerChanged() override { overlayDirty_ = true; }
    void pointerPlaced() override;
    void playTone(double asked_s, double placed_s, double frequency_hz, double length_s) override;
    void playSilence(double placed_s) override;

    void releaseVideo();
    void updateFrameInterval();
    // Takes events when due and presents a wanted frame when due and done before latestEnd.
    void service(double now, double latestEnd);
    void pumpEvents(double now);
    void drainEvents();
    void handleEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_KeyboardEvent& key);
    void pointerFromWindow(int x, int y);
    void waitForEvent(double now, double until, bool roundUp);
    bool frameWanted() const {
        return book_.page && (frontend::pictureWanted(book_) || overlayDirty_ || windowDirty_);
    }
    bool presentFits(double start, double latestEnd) const;
    void present(double now);
    void layOutFrame(int w, int h);
    void takeChangedPart(std::vector<FrameRect>& rects);
    void drawFrameRect(const FrameRect& r, uint32_t* to, int pitch) const;
    FrameRect arrowRect() const;
    int arrowScale() const;
    void putRects(SDL_Surface* surface, const std::vector<FrameRect>& rects);
    void drawArrowOver(const SDL_Rect& r, uint32_t* to, int pitch) const;
    void toggleFullscreen();
    AudioOutput& audioOutput();  // opened at its first use

    ProgramClock clock_;
    bool connected_ = false;
    SDL_Window* window_ = nullptr;
    bool shown_ = false;                  // the window is created hidden, shown with its first picture
    std::array<uint32_t, 16> colours_{};  // the page's colours, ARGB
    int frameW_ = 0, frameH_ = 0;         // the window's size the frame is laid out for
    FrameRect dest_;                      // the page's place in it
    std::vector<ScaleTap> tapsX_, tapsY_;
    Page drawnPage_{};               // the page as the window shows it
    FrameRect arrowDrawn_;           // where the pointer is drawn in the window; w 0: nowhere
    std::vector<uint32_t> scratch_;  // a part of the window on its way to a surface of another format
    std::unique_ptr<AudioOutput> audio_;
    Voice voice_ = Voice::Square;  // the audio output takes it when it opens

    bool overlayDirty_ = false;
    bool windowDirty_ = true;
    double frameInterval_s_ = 1.0 / 60;
    double lastPresent_s_ = -1e9;
    double presentCost_s_ = 0.002;  // how long a present takes here, smoothed
    double firstFrame_s_;
    uint64_t frames_ = 0;
    double lastPump_s_ = -1e9;

    bool fullscreen_ = false;
    bool closeRequest_ = false;
    std::atomic<bool> terminate_{false};
};
