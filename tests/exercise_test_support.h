#pragma once
// Helpers for the scripted exercise tests: scripts written by their times, text cells read
// back, and tone times relative to a first tone.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "headless/script.h"
#include "headless/text_readback.h"
#include "platform/chance.h"
#include "platform/graphics.h"
#include "scene.h"
#include "screen_places.h"
#include "screen_reading.h"

// The notes C4 .. E5 as start-up sets them (the start-up tests hold them to equal temperament).
inline constexpr std::array<int16_t, 10> kNoteFrequencies_hz = {262, 294, 330, 349, 392, 440, 494, 523, 587, 659};

inline void prepareExercise(Context& ctx, double seed = 7) {
    ctx.state.noteFrequencies = kNoteFrequencies_hz;
    seedRandom(ctx, seed);
}

inline void prepareExercise(Scene& scene, double seed = 7) {
    prepareExercise(*scene.ctx, seed);
}

// Builds a headless script; click takes 0.2 s (press 0.1 s, then 0.1 s released).
struct ScriptWriter {
    std::string text;
    ScriptWriter& wait(double s) {
        char line[48];
        std::snprintf(line, sizeof line, "wait %.4f\n", s);
        text += line;
        return *this;
    }
    ScriptWriter& click(int x, int y) {
        text += ::click(x, y);
        return *this;
    }
    ScriptWriter& click(ScreenPlace place) { return click(place.x, place.y); }
    ScriptWriter& line(const std::string& command) {
        text += command + "\n";
        return *this;
    }
};

// A script of commands at the program times given, in any order.
inline std::string timedScript(std::vector<std::pair<double, std::string>> events) {
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    double now = 0;
    for (const auto& [at, command] : events) {
        char line[48];
        std::snprintf(line, sizeof line, "wait %.4f\n", at - now);
        text += line + command + "\n";
        now = at;
    }
    return text + "end\n";
}

// Text cells of a row (row and column from 1) as UTF-8; a cell that is not plain text reads as
// U+FFFD.
inline std::string cellText(const std::array<std::string, 25>& rows, int row, int column, int length) {
    return cells(rows, row, column, length);
}

inline std::string cellText(const Context& ctx, int row, int column, int length) {
    return cells(ctx.platform.pages[0], row, column, length);
}

inline bool inverted(const Context& ctx, int left, int top) {
    return pixelAt(ctx, left + 1, top + 1) == 0;  // a white box corner turned black
}

// The start times of the tones from index `from` on, relative to the first of them.
inline std::vector<double> startsFrom(const std::vector<ToneRecord>& tones, size_t from) {
    std::vector<double> out;
    for (size_t i = from; i < tones.size(); ++i) out.push_back(tones[i].start_s - tones[from].start_s);
    return out;
}

inline int countTones(const std::vector<ToneRecord>& tones, double frequency_hz) {
    int n = 0;
    for (const auto& t : tones) n += t.frequency_hz == frequency_hz;
    return n;
}

// A headless device whose timed waits end a little after their deadlines, as a real clock's
// do: the lateness must not add up over a rhythm or a melody.
class LateDevice : public HeadlessDevice {
public:
    explicit LateDevice(double lateness_s, const std::string& script = "wait 1000\n")
        : HeadlessDevice(parseScript(script)), lateness_s_(lateness_s) {}
    void idle(double deadline_s) override {
        HeadlessDevice::idle(deadline_s > now_s() ? deadline_s + lateness_s_ : deadline_s);
    }

private:
    double lateness_s_;
};

// A headless device whose sound runs only wake_s after it is first asked to run, as a
// browser's resting audio takes a while to resume (infinity: never); a tone that starts before
// then is lost.
class WakingSoundDevice : public HeadlessDevice {
public:
    WakingSoundDevice(double wake_s, const std::string& script)
        : HeadlessDevice(parseScript(script)), wake_s_(wake_s) {}
    void awaitSound(double deadline_s) override {
        ++asked;
        if (runsFrom_s < 0) runsFrom_s = now_s() + wake_s_;
        HeadlessDevice::idle(std::min(runsFrom_s, deadline_s));
    }
    void startTone(double start_s, double frequency_hz, double length_s) override {
        if (runsFrom_s < 0 || start_s < runsFrom_s) ++lost;
        HeadlessDevice::startTone(start_s, frequency_hz, length_s);
    }
    double runsFrom_s = -1;  // -1: not asked yet
    int asked = 0;
    int lost = 0;

private:
    double wake_s_;
};

// A headless device whose clock reads the time of day, starting day_s seconds after midnight,
// as the clock of the old PC does; tones and waits stay in program time. It notes the program
// times at which the pointer is hidden while shown (a blink hides it).
class DayClockDevice : public HeadlessDevice {
public:
    DayClockDevice(const std::string& script, double day_s) : HeadlessDevice(parseScript(script)), day_s_(day_s) {}
    double clockSeconds() override { return HeadlessDevice::clockSeconds() + day_s_; }
    void idle(double deadline_s) override { HeadlessDevice::idle(deadline_s - day_s_); }
    void startTone(double start_s, double frequency_hz, double length_s) override {
        HeadlessDevice::startTone(start_s - day_s_, frequency_hz, length_s);
    }
    void silenceTone(double at_s) override { HeadlessDevice::silenceTone(at_s - day_s_); }
    void setPointerVisible(bool visible) override {
        if (!visible && pointerVisible()) hiddenAt_s.push_back(now_s());
        HeadlessDevice::setPointerVisible(visible);
    }
    std::vector<double> hiddenAt_s;

private:
    double day_s_;
};

// Runs fn(ctx) on a device of the tests' own until it returns or the script ends.
template <class F>
void playOn(Context& ctx, F&& fn) {
    try {
        fn(ctx);
    } catch (const ProgramEnd&) {}
}

// What an exercise run is given besides its script, level and seed.
struct ExerciseSetup {
    bool english = false;
    int testCount = 0;              // more than 0: test mode, stopping after that many questions
    std::string directory = ".";    // where its image files are
    std::vector<int> presentSlots;  // the image slots that count present
};

inline ExerciseSetup inLanguage(bool english) {
    ExerciseSetup setup;
    setup.english = english;
    return setup;
}

inline ExerciseSetup inTestMode(int questions, bool english = false) {
    ExerciseSetup setup = inLanguage(english);
    setup.testCount = questions;
    return setup;
}

// The image files of a directory, the slots given counting present.
inline ExerciseSetup withPictures(const std::string& directory, std::vector<int> slots) {
    ExerciseSetup setup;
    setup.directory = directory;
    setup.presentSlots = std::move(slots);
    return setup;
}

// One exercise run from a script, for every exercise: the notes' frequencies and the seed set,
// language, test mode and pictures as asked, then the exercise played until it returns or the
// script ends.
struct ExerciseScene : Scene {
    bool returned = false;
    ExerciseScene(const std::string& script, void (*exercise)(Context&, int), int level, double seed,
                  const ExerciseSetup& setup = {})
        : Scene(script, setup.directory) {
        Context& ctx = *this->ctx;
        ctx.state.englishMode = setup.english;
        ctx.state.testMode = setup.testCount > 0 ? 1 : 0;
        ctx.state.testQuestionCount = static_cast<int16_t>(setup.testCount);
        for (int slot : setup.presentSlots) ctx.state.presentFlags[static_cast<size_t>(slot)] = 1;
        prepareExercise(*this, seed);
        returned = play([&](Context& c) { exercise(c, level); });
    }
    ExerciseScene(const std::string& script, void (*exercise)(Context&, int), int level, double seed, bool english,
                  int testCount = 0)
        : ExerciseScene(script, exercise, level, seed,
                        testCount > 0 ? inTestMode(testCount, english) : inLanguage(english)) {}
};
