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
#include "frontend/intended_time.h"
#include "frontend/pc_keyboard.h"
#include "frontend/program_clock.h"
#include "platform/device.h"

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

class DesktopDevice : public Device {
public:
    DesktopDevice();  // throws DesktopError when there is no window to be had
    // A device whose window openWindow() opens. Until it has, the device takes only showPage,
    // setPointerVisible and clockSeconds, which need no window, and they may come meanwhile
    // from one other thread (as the title page is drawn while the window opens).
    struct WindowLater {};
    explicit DesktopDevice(WindowLater);
    void openWindow();  // throws DesktopError when there is no window to be had
    ~DesktopDevice() override;
    DesktopDevice(const DesktopDevice&) = delete;
    DesktopDevice& operator=(const DesktopDevice&) = delete;

    PointerReading readPointer() override;
    void movePointer(int x, int y) override;
    void setPointerVisible(bool visible) override;
    KeyPress takeKey() override;
    int shiftFlags() override;
    bool insertToggle() override;
    double clockSeconds() override;
    void startTone(double start_s, double frequency_hz, double length_s) override;
    void silenceTone(double at_s) override;
    void chooseVoice(Voice voice) override;
    void showPage(const Page& page, uint64_t generation) override;
    void idle(double deadline_s) override;
    void idleWithinLoop(double deadline_s) override;
    void awaitInput(double deadline_s) override;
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
    void releaseVideo();
    // Sleeps to deadline_s exactly; within a waiting loop a press begun meanwhile stays latched.
    void timedWait(double deadline_s, bool withinLoop);
    void updateFrameInterval();
    // Takes events when due and presents a wanted frame when due and done before latestEnd.
    void service(double now, double latestEnd);
    void pumpEvents(double now);
    void drainEvents();
    void handleEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_KeyboardEvent& key);
    void pointerFromWindow(int x, int y);
    void waitForEvent(double now, double until, bool roundUp);
    bool frameWanted() const { return page_ && (pictureDirty_ || overlayDirty_ || windowDirty_); }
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
    SDL_Window* window_ = nullptr;
    bool shown_ = false;                 // the window is created hidden, shown with its first picture
    std::array<uint32_t, 16> colours_{};  // the page's colours, ARGB
    int frameW_ = 0, frameH_ = 0;        // the window's size the frame is laid out for
    FrameRect dest_;                     // the page's place in it
    std::vector<ScaleTap> tapsX_, tapsY_;
    Page drawnPage_{};                   // the page as the window shows it
    FrameRect arrowDrawn_;            // where the pointer is drawn in the window; w 0: nowhere
    std::vector<uint32_t> scratch_;      // a part of the window on its way to a surface of another format
    std::unique_ptr<AudioOutput> audio_;
    Voice voice_ = Voice::Square;  // the audio output takes it when it opens
    frontend::IntendedTimes intended_;   // the times the program's sounds are meant for

    const Page* page_ = nullptr;
    uint64_t shownGeneration_ = 0;
    uint64_t pendingGeneration_ = 0;
    bool havePicture_ = false;
    bool pictureDirty_ = false;
    bool overlayDirty_ = false;
    bool windowDirty_ = true;
    double frameInterval_s_ = 1.0 / 60;
    double lastPresent_s_ = -1e9;
    double presentCost_s_ = 0.002;      // how long a present takes here, smoothed
    double firstFrame_s_;
    uint64_t frames_ = 0;
    double lastPump_s_ = -1e9;
    bool inputArrived_ = false;  // since the last pause of a waiting loop ended

    int pointerX_ = kScreenWidth / 2, pointerY_ = kScreenHeight / 2;
    bool pointerVisible_ = false;
    frontend::ButtonState buttons_;
    frontend::PcKeyboard keyboard_;
    bool fullscreen_ = false;
    bool closeRequest_ = false;
    std::atomic<bool> terminate_{false};
};
