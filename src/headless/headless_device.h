#pragma once
// The headless front end: no window, no audio. Program time is virtual: it starts at 0 and
// moves only while the program waits: 1 ms at each poll of the keyboard (so at each pollInput;
// a waiting loop's pause between polls, awaitInput, adds nothing to it), and at once to the
// deadline of an idle wait (a timed wait, or a tone that playTone waits
// for). Reading the clock does not move it, so a tone started right after a wait starts at
// exactly the time the wait ended. The script's steps happen at the program times they name.
// The keyboard and the buttons keep the rules of the desktop and the page (frontend): the
// 15-key buffer, and a press begun in a wait between two polls of a waiting loop is there for
// the loop's next poll, one begun in any other timed wait is no click.
//
// Memory stays bounded whatever the script: a script is read one line at a time as the run
// reaches it, the keyboard buffer holds 15 keys, a shot or text written to a directory is
// written at once and not kept, and with toneDone set a tone is passed on as soon as nothing
// can change it any more and not kept.

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/pc_keyboard.h"
#include "headless/script.h"
#include "platform/device.h"

struct ToneRecord {
    double start_s = 0;
    double frequency_hz = 0;
    double length_s = 0;  // how long it really sounded
    Voice voice = Voice::Square;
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
    // Runs a script text; throws ScriptError for a bad script before anything runs.
    explicit HeadlessDevice(std::string script);
    // Runs the script that reader reads, line by line as the run reaches it; a bad line found
    // then ends the run with status 2 (failure says why).
    explicit HeadlessDevice(ScriptReader reader);

    PointerReading readPointer() override;
    void movePointer(int x, int y) override;
    void setPointerVisible(bool visible) override;
    KeyPress takeKey() override;
    int shiftFlags() override;
    bool insertToggle() override;
    double clockSeconds() override;
    void startTone(double start_s, double frequency_hz, double length_s) override;
    void silenceTone(double at_s) override;
    void chooseVoice(Voice voice) override { voice_ = voice; }
    void showPage(const Page& page, uint64_t generation) override;
    void idle(double deadline_s) override;
    void idleWithinLoop(double deadline_s) override;
    void awaitInput(double deadline_s) override;
    bool takeCloseRequest() override;
    bool terminateRequested() override;

    // Tells the program to end at once (a signal); may be called from any thread.
    void requestTerminate() { terminate_ = true; }

    // Results of the run.
    std::vector<ToneRecord> tones;  // all of them; with toneDone set, only the last one
    // Takes each tone once nothing can change it any more (the next tone began, or the run
    // ended: passLastTone); tones then keeps only the one that may still be cut short.
    std::function<void(const ToneRecord&)> toneDone;
    void passLastTone();
    std::vector<NamedPage> shots;  // only while shotsDirectory is empty
    std::vector<NamedText> texts;  // likewise
    std::string shotsDirectory;    // where shot and text write files; empty: keep them in memory only
    // Set when a shot or text could not be written ("cannot write FILE: why"; the run then
    // ends at once with status 1) or a script line read during the run is bad (status 2).
    std::string failure;
    std::string scriptName = "script";  // how failure names the script

    bool pointerVisible() const { return pointerVisible_; }
    double now_s() const { return now_us_.load() / 1e6; }
    // For the watchdog: the script line last run, the last device call, and the count of script
    // steps run (work that takes real time but no program time, such as writing shots).
    int scriptLine() const { return scriptLine_.load(); }
    const char* lastCall() const { return lastCall_.load(); }
    int64_t now_us() const { return now_us_.load(); }
    uint64_t stepsRun() const { return stepsRun_.load(); }

private:
    void timedWait(double deadline_s, bool withinLoop);
    void advanceTo(int64_t target_us);
    void runDueSteps();
    bool haveStep();
    void runStep(ScriptStep& step);
    const Page& shownPage() const;
    void writeOutput(const std::string& file, std::string_view bytes);

    std::string script_;
    std::optional<ScriptReader> reader_;
    bool ended_ = false;
    std::vector<ScriptStep> steps_;  // the steps read and not yet run
    size_t nextStep_ = 0;
    int64_t nextStep_us_ = 0;
    std::atomic<int64_t> now_us_{0};
    std::atomic<int> scriptLine_{0};
    std::atomic<const char*> lastCall_{"start"};
    std::atomic<uint64_t> stepsRun_{0};
    int x_ = kScreenWidth / 2, y_ = kScreenHeight / 2;  // a reset pointer stands in the middle
    frontend::ButtonState buttons_;
    bool withinLoop_ = false;  // the idle now begun is a wait within a loop
    int shift_ = 0;
    bool insert_ = false;
    Voice voice_ = Voice::Square;
    bool pointerVisible_ = false;
    frontend::KeyBuffer keys_;
    const Page* page_ = nullptr;
    std::atomic<bool> terminate_{false};
};
