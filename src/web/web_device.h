#pragma once
// The browser front end: page 0 on the page's canvas, the mouse, touch and keyboard events the
// page queues, WebAudio (an AudioWorklet) for the speaker, performance.now() for the clock.
// The program runs on the browser's one thread; the device's waits sleep in the browser
// (ASYNCIFY), which meanwhile handles events and paints: a waiting page wakes only for its
// deadlines and for input.

#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/intended_time.h"
#include "frontend/pc_keyboard.h"
#include "frontend/tone_schedule.h"
#include "platform/device.h"
#include "web/browser.h"
#include "web/frame_clock.h"

class WebDevice : public Device {
public:
    explicit WebDevice(browser::Browser& browser);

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
    void awaitSound(double deadline_s) override;
    void showPage(const Page& page, uint64_t generation) override;
    void idle(double deadline_s) override;
    void idleWithinLoop(double deadline_s) override;
    void awaitInput(double deadline_s) override;
    bool takeCloseRequest() override;
    bool terminateRequested() override;

    // The program's time at a performance.now() reading.
    double programTimeAt(double performance_ms) const;

private:
    void timedWait(double deadline_s, bool withinLoop, bool untilSound = false);
    void handleEvents();
    void handle(const browser::Event& event);
    void pointerFromCanvas(const browser::Event& event);
    void present();
    bool startAudio();
    void pumpAudio(bool mayStop = true);
    bool audioBusy() const;

    browser::Browser& browser_;
    double clockOffset_s_;  // program time at performance.now() == 0

    const Page* page_ = nullptr;
    uint64_t shownGeneration_ = 0;
    uint64_t pendingGeneration_ = 0;
    bool havePicture_ = false;
    std::vector<uint8_t> rgba_;

    int pointerX_ = kScreenWidth / 2, pointerY_ = kScreenHeight / 2;
    bool pointerVisible_ = false;
    bool pointerShownVisible_ = false;
    int pointerShownX_ = -1, pointerShownY_ = -1;
    frontend::ButtonState buttons_;
    frontend::PcKeyboard keyboard_;
    int shiftFlags_ = 0;
    bool inputArrived_ = false;  // a key, the pointer or a button moved since the last pause

    bool readAudio(int& rate_hz, double& frame, double& now_s);
    void startStream(double now_s, double frame);
    std::unique_ptr<ToneSchedule> tones_;  // once the page's audio runs
    Voice voice_ = Voice::Square;          // the schedule takes it when it is made
    frontend::IntendedTimes intended_;     // the times the program's sounds are meant for
    std::vector<int16_t> samples_;
    bool streaming_ = false;  // samples go to the worklet (else it plays silence)
    double streamStarted_s_ = 0;
    FrameClock frames_;  // when the context renders its frames, over this stream
    int64_t frameOffset_ = 0;  // the worklet's frame of the synthesiser's sample 0 in this stream
};
