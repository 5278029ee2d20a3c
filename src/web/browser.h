#pragma once
// The few calls through which the web front end talks to its page (site/korvex-page.js): the
// events the page queued, the wait that yields to the browser, the canvas, the audio worklet,
// the browser's storage and the page's address.

#include <cstdint>
#include <string>

namespace browser {

// The kinds of event the page queues, with their fields.
enum EventKind : int {
    kNoEvent = 0,
    kPointerMove = 1,  // a: x, b: y (CSS pixels in the canvas), c: width, d: height of the canvas
    kButtonDown = 2,   // as a move, e: button bit (1 left, 2 right, 4 middle)
    kButtonUp = 3,
    kKeyDown = 4,      // a: PcKey, b: modifiers (1 Shift, 2 Ctrl, 4 Alt, 8 Num Lock), c: repeat
    kText = 5,         // a: one Unicode code point typed
    kFocusLost = 6,
    kShiftKeys = 7,    // a: the Shift keys held (kRightShiftFlag | kLeftShiftFlag)
};

struct Event {
    int kind = kNoEvent;
    int a = 0, b = 0, c = 0, d = 0, e = 0;
};

// The next queued event; kind kNoEvent when none.
Event takeEvent();
// Yields to the browser for up to ms milliseconds (0: a yield only; below 0: no time limit); an
// event queued meanwhile ends it early when wakeOnEvent. The browser's timer counts whole
// milliseconds (a fraction is dropped) and fires a fraction of one late, later when the browser
// is busy; no minimum holds it (it is set from a task of its own).
void wait(double ms, bool wakeOnEvent);
// performance.now() in milliseconds.
double nowMs();

// The page in the canvas's colours (640x350, R G B A bytes) is the one to show.
void showPicture(const uint8_t* rgba);
// The program's pointer over the picture: page pixel (x, y), shown or not.
void showPointer(int x, int y, bool visible);
// Hands the pointer's sprite (0xAARRGGBB, width x height) to the page.
void setArrow(const uint32_t* pixels, int width, int height);

// The audio context's state: true when it runs, with its rate, the frame its worklet renders
// next and the performance.now() of that reading.
bool audioPosition(int& rate_hz, double& frame, double& readAt_ms);
// The audio context's rate once its worklet is there, running or resting; 0 before.
int audioRate();
// What the page's audio does: nothing and will not (the browser has none, it failed, or no
// click or key has allowed it yet), wakes (starts, resumes after a rest) or runs (its worklet
// renders frames).
enum AudioState : int { kAudioNone = 0, kAudioWaking = 1, kAudioRunning = 2 };
AudioState audioState();
// Wakes the resting audio context; it rests again after a while unless samples stream. The
// page wakes the program (ends a wait) once its worklet renders again.
void wakeAudio();
// The program's samples start to stream (a tone is to sound: a resting context wakes) or stop
// (nothing is to sound: the context rests after a while).
void audioStreaming(bool on);
// Samples (16-bit mono) for the worklet from frame start on.
void audioSamples(double start, const int16_t* samples, int count);
// A scheduled tone for the page's trace (kept when ?trace=1).
void traceTone(double start_s, double frequency_hz, double length_s);

// Writes the browser's storage from the files (IDBFS), at once or as soon as the write before
// it ended.
void syncStorage(const std::string& path);
// A parameter of the page's address ("" when it is not there).
std::string parameter(const char* name);
// The browser's preferred language ("fr-FR", "en-GB", ...).
std::string language();
// The program ended: the page says so.
void programEnded(int status);

}  // namespace browser
