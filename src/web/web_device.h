#pragma once
// The browser front end: page 0 on the page's canvas, the mouse, touch and keyboard events the
// page queues, WebAudio (an AudioWorklet) for the speaker, performance.now() for the clock.
// The program runs on the browser's one thread; the device's waits sleep in the browser
// (ASYNCIFY), which meanwhile handles events and paints: a waiting page wakes only for its
// deadlines and for input.

#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/interactive_device.h"
#include "frontend/tone_schedule.h"
#include "web/browser.h"
#include "web/frame_clock.h"

class WebDevice : public frontend::InteractiveDevice {
public:
    explicit WebDevice(browser::Browser& browser);

    int shiftFlags() override;
    void chooseVoice(Voice voice) override;
    void awaitSound(double deadline_s) override;
    bool takeCloseRequest() override;
    bool terminateRequested() override;

    // The program's time at a performance.now() reading.
    double programTimeAt(double performance_ms) const;

private:
    void pollEvents() override { handleEvents(); }
    void takeWaitingEvents() override { handleEvents(); }
    double clockNow() override;
    void serve() override;
    void sleepTo(double deadline_s) override;
    void pauseForInput(double now_s, double deadline_s) override;
    void playTone(double asked_s, double placed_s, double frequency_hz, double length_s) override;
    void playSilence(double placed_s) override;

    void handleEvents();
    void handle(const browser::Event& event);
    void pointerFromCanvas(const browser::Event& event);
    void present();
    bool startAudio();
    void pumpAudio(bool mayStop = true);
    bool audioBusy() const;

    browser::Browser& browser_;
    double clockOffset_s_;  // program time at performance.now() == 0

    std::vector<uint8_t> rgba_;

    bool pointerShownVisible_ = false;
    int pointerShownX_ = -1, pointerShownY_ = -1;
    int shiftFlags_ = 0;
    bool untilSound_ = false;  // the timed wait ends as soon as the page's audio no longer wakes

    bool readAudio(int& rate_hz, double& frame, double& now_s);
    void startStream(double now_s, double frame);
    std::unique_ptr<ToneSchedule> tones_;  // once the page's audio runs
    Voice voice_ = Voice::Square;          // the schedule takes it when it is made
    std::vector<int16_t> samples_;
    bool streaming_ = false;  // samples go to the worklet (else it plays silence)
    double streamStarted_s_ = 0;
    FrameClock frames_;        // when the context renders its frames, over this stream
    int64_t frameOffset_ = 0;  // the worklet's frame of the synthesiser's sample 0 in this stream
};
