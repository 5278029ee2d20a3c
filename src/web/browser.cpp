/*
 * Carries the program's calls to functions on the page's Module object and brings the answers back
 * as numbers, filled arrays or texts. Pointers cross as byte addresses, which the scripts shift
 * into indices of the typed heap views. Texts come back in buffers that the scripts allocate and
 * taken() frees. The wait and the hand-over of a pass are asynchronous: the program stands
 * suspended in them while the browser runs its own tasks, so events can be queued meanwhile.
 */
#include "web/browser.h"

#include <emscripten.h>

#include <cstdlib>
#include <vector>

// clang-format off
EM_JS(int, korvex_take_event, (int* out), {
    const e = Module.korvexEvents.shift();
    if (!e) return 0;
    for (let i = 0; i < 6; ++i) HEAP32[(out >> 2) + i] = e[i] | 0;
    return e[0];
});

// One timer for the wait's end; an event queued meanwhile ends it early. The page counts the
// tasks in which a wait woke it (window.korvexWakeups: a timer, a message, an event) for the
// benchmark (bench/web_bench.mjs).
EM_ASYNC_JS(void, korvex_wait, (double ms, int wakeOnEvent), {
    window.korvexWaits = (window.korvexWaits | 0) + 1;
    await new Promise((resolve) => {
        let timer = 0, over = false;
        const done = () => {
            if (over) return;
            over = true;
            clearTimeout(timer);
            if (Module.korvexWake === woken) Module.korvexWake = null;
            resolve();
        };
        const woken = () => {
            if (over) return;
            window.korvexWakeups = (window.korvexWakeups | 0) + 1;
            done();
        };
        if (wakeOnEvent) {
            // An event queued before the wait began had no waker to call, so the queue is looked
            // at first; otherwise the program would sleep with that event unread. This ending
            // counts as no wake-up.
            if (Module.korvexEvents.length) { done(); return; }
            Module.korvexWake = woken;
        }
        if (ms < 0) {
            // With neither a time limit nor events nothing could ever resolve the promise, so such
            // a wait ends at once; with events, the waker set above is left to end it.
            if (!wakeOnEvent) done();
            return;
        }
        // Browsers hold a timer set from a chain of timers' tasks to at least 4 ms: a shorter
        // one is set from a task of its own (a message to the page itself).
        if (ms >= 4) {
            timer = setTimeout(woken, ms);
            return;
        }
        if (!Module.korvexShortTimer) {
            // One channel serves every short timer; each message sets the oldest one waiting.
            const channel = new MessageChannel(), waiting = [];
            // Each message answers one entry of waiting, so the two stay in step. A short wait
            // that runs its full time thus counts two wake-ups, the message and the timer; one
            // that an event has already ended sets no timer.
            channel.port1.onmessage = () => {
                window.korvexWakeups = (window.korvexWakeups | 0) + 1;
                const next = waiting.shift();
                if (next) next();
            };
            Module.korvexShortTimer = (next) => { waiting.push(next); channel.port2.postMessage(0); };
        }
        Module.korvexShortTimer(() => { if (!over) timer = setTimeout(woken, ms); });
    });
});

EM_JS(double, korvex_now_ms, (), { return performance.now(); });

// subarray gives a view of the program's memory, not a copy: 640 * 350 * 4 = 896000 bytes, which
// change as soon as the program writes there again.
EM_JS(void, korvex_show_picture, (const uint8_t* rgba), { Module.korvexShowPicture(HEAPU8.subarray(rgba, rgba + 640 * 350 * 4)); });

EM_JS(void, korvex_show_pointer, (int x, int y, int visible), { Module.korvexShowPointer(x, y, visible != 0); });

EM_JS(void, korvex_set_arrow, (const uint32_t* pixels, int width, int height), {
    Module.korvexSetArrow(HEAPU32.slice(pixels >> 2, (pixels >> 2) + width * height), width, height);
});

// The context tells its time in seconds; times the rate it is a frame: 2.5 s at 48000 Hz is frame
// 120000. When the audio is not running, out is left as it was.
EM_JS(int, korvex_audio_position, (double* out), {
    const a = Module.korvexAudio;
    if (!a || !a.running()) return 0;
    HEAPF64[out >> 3] = a.context.sampleRate;
    HEAPF64[(out >> 3) + 1] = a.context.currentTime * a.context.sampleRate;
    HEAPF64[(out >> 3) + 2] = performance.now();
    return 1;
});

// Asks for the node, not for running, so that a resting context still tells its rate.
EM_JS(int, korvex_audio_rate, (), {
    const a = Module.korvexAudio;
    return a && a.node ? a.context.sampleRate : 0;
});

EM_JS(int, korvex_audio_state, (), { return Module.korvexAudio.state(); });

EM_JS(void, korvex_wake_audio, (), { Module.korvexAudio.rouse(); });

EM_JS(void, korvex_audio_streaming, (int on), {
    if (Module.korvexAudio.node) Module.korvexAudio.stream(on !== 0);
});

// The samples are copied, so the caller may reuse its buffer as soon as this returns.
EM_JS(void, korvex_audio_samples, (double start, const int16_t* samples, int count), {
    Module.korvexAudio.post(start, HEAP16.slice(samples >> 1, (samples >> 1) + count));
});

EM_JS(void, korvex_trace_tone, (double start, double frequency, double length), {
    if (Module.korvexTrace) Module.korvexTrace.push([start, frequency, length]);
});

EM_JS(void, korvex_show_voice, (const char* name, int soft), { Module.korvexShowVoice(UTF8ToString(name), soft !== 0); });

// The size is counted in UTF-8 bytes, as a character may take several, with one more for the
// ending zero. The caller must free the buffer.
EM_JS(char*, korvex_remembered_voice, (), {
    const value = Module.korvexRememberedVoice || "";
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

EM_JS(void, korvex_sync_storage, (const char* path), { Module.korvexFileWritten(UTF8ToString(path)); });

// The page's address says what to open, or the page itself once it has opened a class's
// assignment (Module.korvexParameters).
EM_JS(char*, korvex_parameter, (const char* name), {
    const value = (Module.korvexParameters || new URLSearchParams(location.search)).get(UTF8ToString(name));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

EM_JS(char*, korvex_language, (), {
    const value = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// The page sends the pass on, or keeps it to send later: 0 it sends no passes, 1 sent or kept,
// 2 neither. rows holds count pairs of points and possible points.
EM_ASYNC_JS(int, korvex_pass_finished, (const char* finishedAt, const int* rows, int count), {
    if (!Module.korvexPassFinished) return 0;
    const scores = [];
    for (let i = 0; i < count; ++i) scores.push({ points: HEAP32[(rows >> 2) + 2 * i], possible: HEAP32[(rows >> 2) + 2 * i + 1] });
    return await Module.korvexPassFinished(UTF8ToString(finishedAt), scores);
});

EM_JS(void, korvex_program_ended, (int status), { Module.korvexEnded(status); });
// clang-format on

namespace browser {

namespace {

// Copies the text and frees the script's buffer, so a pointer may be passed here only once. Null,
// the answer for a parameter that is not in the address, gives the same "" as an empty value.
std::string taken(char* text) {
    if (!text) return "";
    std::string value(text);
    std::free(text);
    return value;
}

}  // namespace

// The fields start at zero and the script writes nothing when the queue is empty, so the kind is
// then 0, kNoEvent.
Event PageBrowser::takeEvent() {
    int fields[6] = {};
    Event e;
    e.kind = korvex_take_event(fields);
    e.a = fields[1];
    e.b = fields[2];
    e.c = fields[3];
    e.d = fields[4];
    e.e = fields[5];
    return e;
}

void PageBrowser::wait(double ms, bool wakeOnEvent) {
    korvex_wait(ms, wakeOnEvent ? 1 : 0);
}

double PageBrowser::nowMs() {
    return korvex_now_ms();
}

void PageBrowser::showPicture(const uint8_t* rgba) {
    korvex_show_picture(rgba);
}

void PageBrowser::showPointer(int x, int y, bool visible) {
    korvex_show_pointer(x, y, visible ? 1 : 0);
}

void PageBrowser::setArrow(const uint32_t* pixels, int width, int height) {
    korvex_set_arrow(pixels, width, height);
}

bool PageBrowser::audioPosition(int& rate_hz, double& frame, double& readAt_ms) {
    double out[3] = {};
    if (!korvex_audio_position(out)) return false;
    rate_hz = static_cast<int>(out[0]);
    frame = out[1];
    readAt_ms = out[2];
    return true;
}

int PageBrowser::audioRate() {
    return korvex_audio_rate();
}

AudioState PageBrowser::audioState() {
    const int state = korvex_audio_state();
    return state == kAudioRunning ? kAudioRunning : state == kAudioWaking ? kAudioWaking : kAudioNone;
}

void PageBrowser::wakeAudio() {
    korvex_wake_audio();
}

void PageBrowser::audioStreaming(bool on) {
    korvex_audio_streaming(on ? 1 : 0);
}

void PageBrowser::audioSamples(double start, const int16_t* samples, int count) {
    korvex_audio_samples(start, samples, count);
}

void PageBrowser::traceTone(double start_s, double frequency_hz, double length_s) {
    korvex_trace_tone(start_s, frequency_hz, length_s);
}

void PageBrowser::showVoice(const char* name, bool soft) {
    korvex_show_voice(name, soft ? 1 : 0);
}

void syncStorage(const std::string& path) {
    korvex_sync_storage(path.c_str());
}

std::string parameter(const char* name) {
    return taken(korvex_parameter(name));
}

std::string language() {
    return taken(korvex_language());
}

std::string rememberedVoice() {
    return taken(korvex_remembered_voice());
}

// Lays the rows out as pairs: 3 of 5 and 0 of 0 become 3, 5, 0, 0. The count passed on is that of
// the rows, 2 here, not of the numbers.
PassHandOver passFinished(const FinishedPass& pass) {
    std::vector<int> rows;
    for (const PassRowScore& r : pass.rows) {
        rows.push_back(r.points);
        rows.push_back(r.possible);
    }
    const int taken = korvex_pass_finished(pass.finishedAt.c_str(), rows.data(), static_cast<int>(pass.rows.size()));
    // An answer other than 1 and 2, such as the 0 of a page without the hook, reads as NotTaken.
    return taken == 1 ? PassHandOver::Kept : taken == 2 ? PassHandOver::Lost : PassHandOver::NotTaken;
}

void programEnded(int status) {
    korvex_program_ended(status);
}

}  // namespace browser
