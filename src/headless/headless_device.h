#pragma once
// The headless front end: no window, no audio. Program time is virtual: it starts at 0 and
// moves only while the program waits: 1 ms at each poll of the keyboard (so at each pollInput;
// a waiting loop's pause between polls, awaitInput, adds nothing to it), and at once to the
// deadline of an idle wait (a timed wait, or a tone that playTone waits
// for). Reading the clock does not move it, so a tone started right after a wait starts at
// exactly the time the wait ended. The script's steps happen at the program times they name.

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "headless/script.h"
#include "platform/device.h"

struct ToneRecord {
    double start_s = 0;
    double frequency_hz = 0;
    double length_s = 0;  // how long it really sounded
};

struct NamedPage {
    std::string name;
    Page page;
};

struct NamedText {
    std::string name;
    std::array<std::string, 25> rows;
};

class HeadlessDevice : public Device {
public:
    explicit HeadlessDevice(std::vector<ScriptStep> steps = {});

    PointerReading readPointer() override;
    void movePointer(int x, int y) override;
    void setPointerVisible(bool visible) override;
    KeyPress takeKey() override;
    int shiftFlags() override;
    bool insertToggle() override;
    double clockSeconds() override;
    void startTone(double start_s, double frequency_hz, double length_s) override;
    void silenceTone(double at_s) override;
    void showPage(const Page& page, uint64_t generation) override;
    void idle(double deadline_s) override;
    void awaitInput(double deadline_s) override;
    bool takeCloseRequest() override;
    bool terminateRequested() override;

    // Tells the program to end at once (a signal); may be called from any thread.
    void requestTerminate() { terminate_ = true; }

    // Results of the run.
    std::vector<ToneRecord> tones;
    std::vector<NamedPage> shots;
    std::vector<NamedText> texts;
    std::string shotsDirectory;  // where shot and text write files; empty: keep them in memory only

    bool pointerVisible() const { return pointerVisible_; }
    double now_s() const { return now_us_.load() / 1e6; }
    // For the watchdog: the script line last run and the last device call.
    int scriptLine() const { return scriptLine_.load(); }
    const char* lastCall() const { return lastCall_.load(); }
    int64_t now_us() const { return now_us_.load(); }

private:
    void advanceTo(int64_t target_us);
    void runDueSteps();
    void runStep(const ScriptStep& step);

    std::vector<ScriptStep> steps_;
    size_t nextStep_ = 0;
    int64_t nextStep_us_ = 0;
    std::atomic<int64_t> now_us_{0};
    std::atomic<int> scriptLine_{0};
    std::atomic<const char*> lastCall_{"start"};
    int x_ = kScreenWidth / 2, y_ = kScreenHeight / 2, buttons_ = 0;  // a reset pointer stands in the middle
    int shift_ = 0;
    bool insert_ = false;
    bool pointerVisible_ = false;
    std::vector<KeyPress> keys_;
    size_t nextKey_ = 0;
    const Page* page_ = nullptr;
    std::atomic<bool> terminate_{false};
};
