// Waiting costs nothing: the device sleeps until input or the deadline a waiting loop gives,
// never on a fixed short period. A device with a virtual clock counts how often it is woken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>

#include "platform/context.h"
#include "platform/input.h"
#include "shell/startup.h"

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// The pointer at a time, or a key typed (character not 0: the pointer stays as it is).
struct PointerEvent {
    double at_s;
    int x, y, buttons;
    uint8_t character = 0;
};

// Program time moves only while the program sleeps: a timed wait to its deadline, a pause of a
// waiting loop to its deadline or the next input, whichever is first. A pause with neither
// would last for ever: the run ends there. Every sleep is one wake-up; a sleep that asks for no
// time at all still counts, as it would cost a real device a system call.
class SleepingDevice : public Device {
public:
    SleepingDevice(std::deque<PointerEvent> events, double end_s) : events_(std::move(events)), end_s_(end_s) {}
    int wakeUps = 0;
    int wakeUpsAfter(double t_s) const {
        return static_cast<int>(
            std::count_if(wakeTimes_.begin(), wakeTimes_.end(), [t_s](double w) { return w > t_s; }));
    }
    bool sleptForEver = false;
    const Context* program = nullptr;  // to see whether a pause shows the page as it stands
    int pausesOnAnOldPage = 0;

    PointerReading readPointer() override { return reading_; }
    void movePointer(int x, int y) override {
        reading_.x = std::clamp(x, 0, kScreenWidth - 1);
        reading_.y = std::clamp(y, 0, kScreenHeight - 1);
    }
    void setPointerVisible(bool) override {}
    KeyPress takeKey() override {
        if (keys_.empty()) return {};
        const KeyPress key = keys_.front();
        keys_.pop_front();
        return key;
    }
    int shiftFlags() override { return 0; }
    bool insertToggle() override { return false; }
    double clockSeconds() override { return now_s_; }
    void startTone(double, double, double) override {}
    void silenceTone(double) override {}
    void chooseVoice(Voice) override {}
    void showPage(const Page&, uint64_t generation) override { shownGeneration_ = generation; }
    void idle(double deadline_s) override { sleepUntil(std::max(now_s_, deadline_s)); }
    void awaitInput(double deadline_s) override {
        if (program && program->platform.pageGeneration != shownGeneration_) ++pausesOnAnOldPage;
        const double input_s = events_.empty() ? kNever : events_.front().at_s;
        const double until = std::max(now_s_, std::min(deadline_s, input_s));
        if (std::isinf(until)) {
            sleptForEver = true;
            throw ProgramEnd{0};
        }
        sleepUntil(until);
    }
    bool takeCloseRequest() override { return false; }
    bool terminateRequested() override { return false; }

private:
    static constexpr int kMostWakeUps = 100000;  // a device woken more often than this gives up

    void sleepUntil(double t_s) {
        if (t_s >= end_s_ || wakeUps >= kMostWakeUps) throw ProgramEnd{0};
        ++wakeUps;
        now_s_ = t_s;
        wakeTimes_.push_back(t_s);
        while (!events_.empty() && events_.front().at_s <= now_s_) {
            const PointerEvent& e = events_.front();
            if (e.character != 0) keys_.push_back({true, e.character, 0});
            else reading_ = {e.x, e.y, e.buttons};
            events_.pop_front();
        }
    }

    std::deque<PointerEvent> events_;
    double end_s_;
    double now_s_ = 0;
    PointerReading reading_{kScreenWidth / 2, kScreenHeight / 2, 0};
    std::vector<double> wakeTimes_;
    uint64_t shownGeneration_ = 0;
    std::deque<KeyPress> keys_;
};

// A click at a page point: pressed at at_s, released 0.1 s later.
void click(std::deque<PointerEvent>& events, double at_s, int x, int y) {
    events.push_back({at_s, x, y, 1});
    events.push_back({at_s + 0.1, x, y, 0});
}

struct WaitCase {
    const char* name;
    std::deque<PointerEvent> events;
    double quietFrom_s;  // the screen left alone from here
    double end_s;
    int mostWakeUps;  // after quietFrom_s
    bool untilInput;  // nothing timed: it sleeps until input
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

std::deque<PointerEvent> clicks(std::initializer_list<std::pair<double, std::pair<int, int>>> at) {
    std::deque<PointerEvent> events;
    for (const auto& [t, p] : at) click(events, t, p.first, p.second);
    return events;
}

ProgramOptions seededOptions() {
    ProgramOptions options;
    options.seed = 1.0;
    return options;
}

class LeftAlone : public testing::TestWithParam<WaitCase> {};

TEST_P(LeftAlone, WakesOnlyWhenItHasSomethingToDo) {
    const WaitCase& c = GetParam();
    SleepingDevice device(c.events, c.end_s);
    auto ctx = std::make_unique<Context>(device, seededOptions());
    device.program = ctx.get();
    runProgram(*ctx);
    EXPECT_EQ(device.sleptForEver, c.untilInput);
    EXPECT_EQ(device.pausesOnAnOldPage, 0) << "the screen slept before its page was handed on";
    if (!c.untilInput) {
        EXPECT_GE(device.clockSeconds(), c.end_s - 2.0) << "program time hardly moved";
    }
    EXPECT_LE(device.wakeUpsAfter(c.quietFrom_s), c.mostWakeUps) << device.wakeUps << " wake-ups in all";
}

// The rhythm exercise at level 0: from the title (a click), the menu's first entry, START; its
// question (three beats) has played by 4 s, then it waits for the answer, blinking every 2 s:
// two sleeps a blink (to the blink, and through its 0.2 s), so 5 blinks in 10 s.
INSTANTIATE_TEST_SUITE_P(Screens, LeftAlone,
                         testing::Values(WaitCase{"title", {}, 0.0, 10.0, 0, true},
                                         WaitCase{"menu", clicks({{1.0, {100, 300}}}), 1.2, 11.2, 3, true},
                                         WaitCase{"menuAfterEnter", {{1.0, 0, 0, 0, 13}}, 1.2, 11.2, 3, true},
                                         WaitCase{"exerciseBlinking",
                                                  clicks({{1.0, {100, 300}}, {1.5, {212, 20}}, {2.0, {150, 314}}}),
                                                  4.0, 14.0, 5 * 2 + 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeftAlone, AnExerciseLeftAloneSleepsUntilTheAnswerButBlinks) {
    // Without an end, the exercise would go on blinking for ever: it never sleeps until input.
    SleepingDevice device(clicks({{1.0, {100, 300}}, {1.5, {212, 20}}, {2.0, {150, 314}}}), 100.0);
    auto ctx = std::make_unique<Context>(device, seededOptions());
    runProgram(*ctx);
    EXPECT_FALSE(device.sleptForEver);
    EXPECT_GE(device.clockSeconds(), 98.0);
    EXPECT_GE(device.wakeUpsAfter(4.0), 2 * 45);  // a blink every 2 s, and its end
    EXPECT_LE(device.wakeUpsAfter(4.0), 2 * 48 + 2);
}

}  // namespace
