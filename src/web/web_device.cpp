#include "web/web_device.h"

#include <algorithm>
#include <cmath>

#include "frontend/program_clock.h"
#include "frontend/screen_frame.h"
#include "platform/font.h"

namespace {

constexpr double kAudioSlice_ms = 15;    // while tones play, the longest time between two pumps
constexpr double kAudioLead_s = 0.050;   // how far ahead of the worklet samples are rendered: a slice and late timers
constexpr double kAudioBlock_s = 0.005;  // samples are rendered a block at a time
constexpr double kAudioJitter_s = 0.005;  // the schedule's latency beyond a block
constexpr double kLevel = 0.15;           // of full scale
// A deadline within a microsecond is reached (the program's clock is in seconds since
// midnight: its sums and differences round in the last places).
constexpr double kReached_ms = 0.001;
// A timed wait ends at its deadline: its one timer (the browser's timers count whole
// milliseconds and fire a fraction of one late) is set to fire less than kWatch_ms before the
// deadline, and the page then watches the clock for the rest, without sleeping again.
constexpr double kWatch_ms = 1.0;

// A waiting loop's pause for a deadline remaining_ms ahead: whole milliseconds, rounded up so
// that the timer never ends the pause before its deadline.
double timerFor(double remaining_ms) {
    return std::max(1.0, std::ceil(remaining_ms - kReached_ms));
}
// The stream runs on for so long after the last sound: the onsets of a phrase, its pauses
// included, stay on one line of the audio clock, however coarsely the page reads the
// context's frame.
constexpr double kStreamLinger_s = 2.0;
// The page reads the context's frame as it was at its last rendering, which is a chunk of up to
// 20 ms old: the audio clock needs the readings of a while to place its line, and the tones
// that follow a start of the stream wait that long, so that they are all placed on one line.
constexpr double kClockSettle_s = 0.5;

}  // namespace

WebDevice::WebDevice(browser::Browser& browser)
    : browser_(browser), clockOffset_s_(secondsSinceLocalMidnight() - browser.nowMs() / 1000.0) {
    const auto arrow = frontend::arrowPixels();
    browser_.setArrow(arrow.data(), frontend::kArrowWidth, frontend::kArrowHeight);
}

double WebDevice::programTimeAt(double performance_ms) const {
    return clockOffset_s_ + performance_ms / 1000.0;
}

// --- Events -------------------------------------------------------------------------------

void WebDevice::handleEvents() {
    for (browser::Event e = browser_.takeEvent(); e.kind != browser::kNoEvent; e = browser_.takeEvent()) handle(e);
}

void WebDevice::handle(const browser::Event& e) {
    // The voice button is the page's, not the program's input.
    if (e.kind != browser::kNoEvent && e.kind != browser::kFocusLost && e.kind != browser::kVoicePressed) inputCame();
    switch (e.kind) {
        case browser::kPointerMove: pointerFromCanvas(e); break;
        case browser::kButtonDown:
            pointerFromCanvas(e);
            buttons_.press(e.e);
            break;
        case browser::kButtonUp:
            pointerFromCanvas(e);
            buttons_.release(e.e);
            break;
        case browser::kKeyDown: {
            frontend::KeyModifiers m;
            m.shift = e.b & browser::kShiftBit;
            m.ctrl = e.b & browser::kCtrlBit;
            m.alt = e.b & browser::kAltBit;
            m.numLock = e.b & browser::kNumLockBit;
            keyboard_.keyDown(static_cast<frontend::PcKey>(e.a), m, e.c != 0);
            break;
        }
        case browser::kText: {
            std::string utf8;
            appendUtf8(utf8, static_cast<char32_t>(e.a));
            keyboard_.typed(utf8);
            break;
        }
        case browser::kFocusLost:
            buttons_.releaseAll();
            shiftFlags_ = 0;
            break;
        case browser::kShiftKeys: shiftFlags_ = e.a & (kRightShiftFlag | kLeftShiftFlag); break;
        case browser::kVoicePressed: chooseVoice(voice_ == Voice::Soft ? Voice::Square : Voice::Soft); break;
        default: break;
    }
}

void WebDevice::pointerFromCanvas(const browser::Event& e) {
    pagePointAt(fitPicture(e.c, e.d), e.a, e.b, pointerX_, pointerY_);
}

// --- Frames -------------------------------------------------------------------------------

void WebDevice::present() {
    if (frontend::pictureWanted(book_)) {
        frontend::expandPageRgba(*book_.page, rgba_);
        browser_.showPicture(rgba_.data());
        frontend::pictureShown(book_);
    }
    if (pointerVisible_ != pointerShownVisible_ || pointerX_ != pointerShownX_ || pointerY_ != pointerShownY_) {
        browser_.showPointer(pointerX_, pointerY_, pointerVisible_);
        pointerShownVisible_ = pointerVisible_;
        pointerShownX_ = pointerX_;
        pointerShownY_ = pointerY_;
    }
}

// --- Sound --------------------------------------------------------------------------------

// The page's audio starts with the first click or key (browsers allow no sound before one).
// The worklet plays what it is sent, at the frames it is sent for. While tones sound, the
// samples are rendered kAudioLead_s ahead of the frame the worklet plays, a block at a time,
// each as if a sound card had asked for it that far ahead: at the program time its first frame
// less the lead is played. The shared schedule's clock follows those requests as it follows a
// card's (rate, drift) and places tones after its latency; in silence the stream stops, and
// the page lets the audio context rest until the next click, key or tone.
bool WebDevice::startAudio() {
    if (tones_) return true;
    const int rate = browser_.audioRate();
    if (rate <= 0) return false;
    const int block = std::max(1, static_cast<int>(std::lround(rate * kAudioBlock_s)));
    // The context and performance.now() are both timed by the machine: the rate is known.
    tones_ = std::make_unique<ToneSchedule>(rate, block, kAudioBlock_s + kAudioJitter_s, kLevel, true);
    tones_->chooseVoice(voice_);
    return true;
}

// The page's reading of the context: its rate, the frame it renders next and the program time
// at which it renders that frame (by the least late of the stream's readings); false while it
// does not run.
bool WebDevice::readAudio(int& rate_hz, double& frame, double& now_s) {
    double at_ms = 0;
    if (!browser_.audioPosition(rate_hz, frame, at_ms)) return false;
    if (!streaming_) frames_ = FrameClock{};  // a new stream: the context may have rested since
    frameClockRead(frames_, programTimeAt(at_ms), frame, rate_hz);
    now_s = frameClockTime(frames_, frame, rate_hz);
    return true;
}

void WebDevice::startStream(double now_s, double frame) {
    browser_.audioStreaming(true);
    tones_->deviceStarted(now_s);
    frameOffset_ = static_cast<int64_t>(std::llround(frame + kAudioLead_s * tones_->sampleRate_hz())) -
                   tones_->position();
    streaming_ = true;
    streamStarted_s_ = now_s;
}

// Samples stream, or a tone waits for the resting context to run again.
bool WebDevice::audioBusy() const {
    return streaming_ || (tones_ && !tones_->quiet());
}

// Renders the blocks due; mayStop: the stream stops once nothing has sounded or waited to sound
// for kStreamLinger_s. A tone asked for while the context rested starts the stream once it
// runs again.
void WebDevice::pumpAudio(bool mayStop) {
    int rate = 0;
    double frame = 0, now = 0;
    if (!tones_ || (!streaming_ && tones_->quiet()) || !readAudio(rate, frame, now)) return;
    if (!streaming_) startStream(now, frame);
    const int64_t lead = static_cast<int64_t>(std::llround(kAudioLead_s * rate));
    const int block = std::max(1, static_cast<int>(std::lround(rate * kAudioBlock_s)));
    samples_.resize(static_cast<size_t>(block));
    for (int n = 0; n < rate && tones_->position() + frameOffset_ < frame + lead; n += block) {
        const int64_t first = tones_->position() + frameOffset_;
        const double askedAt = now + (static_cast<double>(first - lead) - frame) / rate;
        tones_->render(askedAt, samples_.data(), block);
        browser_.audioSamples(static_cast<double>(first), samples_.data(), block);
    }
    if (mayStop && tones_->quiet() && now >= std::max(tones_->soundsEnd_s(), streamStarted_s_) + kStreamLinger_s) {
        streaming_ = false;
        browser_.audioStreaming(false);
    }
}

void WebDevice::playTone(double asked_s, double placed_s, double frequency_hz, double length_s) {
    browser_.traceTone(asked_s, frequency_hz, length_s);
    if (!startAudio()) return;
    int rate = 0;
    double frame = 0, now = 0;
    if (!streaming_) {
        if (readAudio(rate, frame, now)) startStream(now, frame);
        else browser_.audioStreaming(true);  // wakes the resting context
    }
    pumpAudio(false);
    tones_->startTone(placed_s, frequency_hz, length_s);
    pumpAudio();
}

void WebDevice::chooseVoice(Voice voice) {
    voice_ = voice;
    if (tones_) tones_->chooseVoice(voice);
    browser_.showVoice(voiceName(voice), voice == Voice::Soft);
}

void WebDevice::playSilence(double placed_s) {
    if (!audioBusy()) return;
    pumpAudio(false);
    tones_->silence(placed_s);
}

// A tone is to start from silence: the page's audio wakes (a resting context takes from a few
// milliseconds to a few seconds to run again), and the program waits until its worklet
// renders, and then while the stream's clock settles (kClockSettle_s), so that the tones are
// timed from when they can sound and placed on one line.
void WebDevice::awaitSound(double deadline_s) {
    if (browser_.audioState() == browser::kAudioNone) return;  // no sound to wait for
    if (browser_.audioState() == browser::kAudioWaking) {
        browser_.wakeAudio();
        untilSound_ = true;
        timedWait(deadline_s, false);
        untilSound_ = false;
    }
    if (!startAudio() || browser_.audioState() != browser::kAudioRunning) return;
    int rate = 0;
    double frame = 0, now = 0;
    if (!streaming_ && readAudio(rate, frame, now)) startStream(now, frame);
    if (streaming_) timedWait(std::min(deadline_s, streamStarted_s_ + kClockSettle_s), false);
}

// --- The device's services ------------------------------------------------------------------

int WebDevice::shiftFlags() {
    handleEvents();
    return shiftFlags_;
}

double WebDevice::clockNow() {
    return programTimeAt(browser_.nowMs());
}

void WebDevice::serve() {
    startAudio();
    present();
    pumpAudio();
}

// A waiting loop's pause: the page sleeps until input comes or the deadline does.
void WebDevice::pauseForInput(double now_s, double deadline_s) {
    double ms = std::isfinite(deadline_s) ? timerFor((deadline_s - now_s) * 1000.0) : -1;
    if (audioBusy()) ms = ms < 0 ? kAudioSlice_ms : std::min(ms, kAudioSlice_ms);
    browser_.wait(ms, true);
    handleEvents();
    present();
    pumpAudio();
}

void WebDevice::sleepTo(double deadline_s) {
    serve();
    // One timer for the deadline; input wakes the page early, to show the pointer where it is
    // (and, untilSound_, the page's audio running again ends the wait).
    const auto soundWoke = [&] { return untilSound_ && browser_.audioState() != browser::kAudioWaking; };
    double now = clockNow();
    for (double left_ms = (deadline_s - now) * 1000.0; left_ms > kWatch_ms; left_ms = (deadline_s - now) * 1000.0) {
        if (soundWoke()) return;
        double timer_ms = std::ceil(left_ms - kWatch_ms);
        if (audioBusy()) timer_ms = std::min(timer_ms, kAudioSlice_ms);
        browser_.wait(timer_ms, true);
        handleEvents();
        present();
        pumpAudio();
        now = clockNow();
    }
    // The rest, less than kWatch_ms, by the clock.
    while (!soundWoke() && !frontend::deadlineReached(clockNow(), deadline_s)) continue;
}

bool WebDevice::takeCloseRequest() {
    return false;  // a page is closed by the browser, which asks the program nothing
}

bool WebDevice::terminateRequested() {
    return false;
}
