#pragma once
// The few calls through which the web front end talks to its page (site/korvex-page.js): the
// events the page queued, the wait that sleeps in the browser, the canvas, the audio worklet
// (the device's, through Browser), the browser's storage and the page's address.

#include <cstdint>
#include <string>

#include "platform/context.h"
#include "web/page_events.h"

namespace browser {

struct Event {
    int kind = kNoEvent;
    int a = 0, b = 0, c = 0, d = 0, e = 0;
};

// The browser's calls that the web device makes. PageBrowser makes them to the page's script;
// a test makes them to a record of its own.
class Browser {
public:
    virtual ~Browser() = default;

    // The next queued event; kind kNoEvent when none.
    virtual Event takeEvent() = 0;
    // Sleeps in one timer of ms whole milliseconds (below 0: no time limit); an event queued
    // meanwhile ends the sleep early when wakeOnEvent. The browser's timer fires a fraction of
    // a millisecond late, later when the browser is busy, never early.
    virtual void wait(double ms, bool wakeOnEvent) = 0;
    // performance.now() in milliseconds.
    virtual double nowMs() = 0;

    // The page in the canvas's colours (640x350, R G B A bytes) is the one to show.
    virtual void showPicture(const uint8_t* rgba) = 0;
    // The program's pointer over the picture: page pixel (x, y), shown or not.
    virtual void showPointer(int x, int y, bool visible) = 0;
    // Hands the pointer's sprite (0xAARRGGBB, width x height) to the page.
    virtual void setArrow(const uint32_t* pixels, int width, int height) = 0;

    // The audio context's state: true when it runs, with its rate, the frame its worklet
    // renders next and the performance.now() of that reading.
    virtual bool audioPosition(int& rate_hz, double& frame, double& readAt_ms) = 0;
    // The audio context's rate once its worklet is there, running or resting; 0 before.
    virtual int audioRate() = 0;
    // What the page's audio does: nothing and will not (the browser has none, it failed, or no
    // click or key has allowed it yet), wakes (starts, resumes after a rest) or runs (its
    // worklet renders frames).
    virtual AudioState audioState() = 0;
    // Wakes the resting audio context; it rests again after a while unless samples stream. The
    // page wakes the program (ends a wait) once its worklet renders again.
    virtual void wakeAudio() = 0;
    // The program's samples start to stream (a tone is to sound: a resting context wakes) or
    // stop (nothing is to sound: the context rests after a while).
    virtual void audioStreaming(bool on) = 0;
    // Samples (16-bit mono) for the worklet from frame start on.
    virtual void audioSamples(double start, const int16_t* samples, int count) = 0;
    // A scheduled tone for the page's trace (kept when ?trace=1).
    virtual void traceTone(double start_s, double frequency_hz, double length_s) = 0;
    // The voice now chosen: the page's button shows it (pressed for the soft one) and the page
    // remembers its name for its next load (rememberedVoice).
    virtual void showVoice(const char* name, bool soft) = 0;
};

// The page's script (site/korvex-page.js) behind the calls; the browser build only.
class PageBrowser final : public Browser {
public:
    Event takeEvent() override;
    void wait(double ms, bool wakeOnEvent) override;
    double nowMs() override;
    void showPicture(const uint8_t* rgba) override;
    void showPointer(int x, int y, bool visible) override;
    void setArrow(const uint32_t* pixels, int width, int height) override;
    bool audioPosition(int& rate_hz, double& frame, double& readAt_ms) override;
    int audioRate() override;
    AudioState audioState() override;
    void wakeAudio() override;
    void audioStreaming(bool on) override;
    void audioSamples(double start, const int16_t* samples, int count) override;
    void traceTone(double start_s, double frequency_hz, double length_s) override;
    void showVoice(const char* name, bool soft) override;
};

// Writes the browser's storage from the files (IDBFS), at once or as soon as the write before
// it ended.
void syncStorage(const std::string& path);
// A parameter of the page's address ("" when it is not there).
std::string parameter(const char* name);
// The browser's preferred language ("fr-FR", "en-GB", ...).
std::string language();
// The name of the voice the page remembers from an earlier load ("" when none).
std::string rememberedVoice();
// A finished pass of a teacher's test, for the page to send to the class server that gave the
// test: Kept when the page sent it or keeps it to send later, Lost when it could do neither,
// NotTaken when the page sends no passes (it opened no class's assignment).
PassHandOver passFinished(const FinishedPass& pass);
// The program ended: the page says so.
void programEnded(int status);

}  // namespace browser
