// Sounds asked for by a thread that woke late from a timed wait: placed at the wait's deadline,
// on the device's exact samples.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "../bench/sound_measures.h"
#include "frontend/intended_time.h"
#include "frontend/tone_schedule.h"

using namespace frontend;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 240;
constexpr double kLatency = kBlock / double(kRate) + 0.010;

// --- The times, one request after another ---------------------------------------------------

enum class Ask { Tone, Silence };

struct Step {
    enum { Wait, Input, Request, Read } kind;
    double time_s;  // the deadline of a wait, or the time a request gives
    Ask ask = Ask::Tone;
    double length_s = 0.1;
    double placed_s = 0;  // where the request must be placed
};

struct TimesCase {
    const char* name;
    std::vector<Step> steps;
};

class Intended : public testing::TestWithParam<TimesCase> {};

TEST_P(Intended, PlacesEachRequest) {
    IntendedTimes times;
    int n = 0;
    for (const Step& s : GetParam().steps) {
        if (s.kind == Step::Wait) timedWaitEnded(times, s.time_s);
        if (s.kind == Step::Input) inputAwaited(times);
        if (s.kind == Step::Read) {
            EXPECT_NEAR(intendedReading(times, s.time_s), s.placed_s, 1e-12) << "reading " << n++;
            continue;
        }
        if (s.kind != Step::Request) continue;
        const double placed = s.ask == Ask::Tone ? intendedToneStart(times, s.time_s, s.length_s)
                                                 : intendedSilence(times, s.time_s);
        EXPECT_NEAR(placed, s.placed_s, 1e-12) << "request " << n;
        ++n;
    }
}

Step wait(double t) {
    return {Step::Wait, t};
}
Step input() {
    return {Step::Input, 0};
}
Step tone(double t, double placed, double length = 0.1) {
    return {Step::Request, t, Ask::Tone, length, placed};
}
Step silence(double t, double placed) {
    return {Step::Request, t, Ask::Silence, 0, placed};
}
Step read(double t, double read) {
    return {Step::Read, t, Ask::Tone, 0, read};
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Intended,
    testing::Values(
        TimesCase{"a_tone_on_time", {wait(10.0), tone(10.0, 10.0)}},
        TimesCase{"a_tone_after_a_late_wake", {wait(10.0), tone(10.0046, 10.0)}},
        // Stop the last note, then start the next one: both meant for the deadline, and what
        // lies between them kept.
        TimesCase{"a_silence_and_a_tone_in_one_breath",
                  {wait(5.0), tone(4.0, 4.0, 2.0), wait(5.0), silence(5.003, 5.0), tone(5.0031, 5.0001)}},
        TimesCase{"each_wake_its_own_lateness",
                  {wait(1.0), tone(1.002, 1.0), wait(1.5), tone(1.5001, 1.5), wait(2.0), tone(2.0049, 2.0)}},
        // playTone waits for the sounding tone and asks for the next at its end, as asked: it
        // joins the first where that was placed to end, however late the thread woke for it.
        TimesCase{"a_tone_joining_the_one_before",
                  {wait(3.0), tone(3.004, 3.0, 0.5), wait(3.504), tone(3.504, 3.5, 0.25), wait(3.754),
                   tone(3.754, 3.75, 0.25)}},
        // The rest that ends the last tone's sound leaves it whole: meant for the deadline,
        // after the end the tone was placed at.
        TimesCase{"a_silence_at_the_tones_end",
                  {wait(3.0), tone(3.004, 3.0, 0.5), wait(3.504), silence(3.5045, 3.504)}},
        TimesCase{"a_silence_at_the_tones_end_as_asked", {wait(3.0), tone(3.004, 3.0, 0.5), silence(3.504, 3.5)}},
        TimesCase{"a_silence_after_the_tones_end",
                  {wait(3.0), tone(3.004, 3.0, 0.5), wait(4.0), silence(4.002, 4.0)}},
        TimesCase{"a_silence_before_the_tones_end_cuts_it_at_the_deadline",
                  {wait(3.0), tone(3.004, 3.0, 0.5), wait(3.3), silence(3.301, 3.3)}},
        // A click's tone comes when the click is taken.
        TimesCase{"a_tone_after_a_wait_for_input", {wait(2.0), input(), tone(2.004, 2.004)}},
        // Times before the deadline (computed, not read from the clock) stay where they are.
        TimesCase{"a_time_before_the_deadline", {wait(2.0), tone(1.9, 1.9)}},
        // A request long after the deadline was no late wake: the thread had work to do.
        TimesCase{"a_request_long_after_the_wake", {wait(2.0), tone(2.2, 2.2)}},
        // A silence after the first breath of the wake cuts the tone as far into it as asked;
        // a tone then starts at its own time.
        TimesCase{"later_requests_of_the_same_wake",
                  {wait(2.0), tone(2.003, 2.0), silence(2.030, 2.027), tone(2.040, 2.040)}},
        // The clock read right after a late wake gives the deadline; a tone asked for at that
        // reading, or a little after it, keeps its place against the reading.
        TimesCase{"a_reading_after_a_late_wake", {wait(10.0), read(10.003, 10.0), read(10.0031, 10.0001)}},
        TimesCase{"a_tone_from_a_reading",
                  {wait(10.0), read(10.003, 10.0), tone(10.0, 10.0), wait(10.5), tone(10.502, 10.5)}},
        TimesCase{"a_tone_just_after_a_reading", {wait(10.0), read(10.003, 10.0), tone(10.00302, 10.00002)}},
        TimesCase{"a_reading_after_the_breath", {wait(10.0), read(10.002, 10.0), read(10.009, 10.009)}},
        TimesCase{"a_reading_after_a_wait_for_input", {wait(10.0), input(), read(10.002, 10.002)}},
        // A wait whose deadline had passed when it began moves no reading behind an earlier one.
        TimesCase{"readings_never_go_back", {wait(10.0), read(10.004, 10.0), wait(9.999), read(10.0045, 10.0)}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Heard: the samples of the deadlines -----------------------------------------------------

struct WakeCase {
    const char* name;
    bool stopFirst;     // each note is stopped before the next starts (the listening exercises)
    double rareLate_s;  // and one wake in ten this late
};

class LateWakes : public testing::TestWithParam<WakeCase> {};

// A rhythm paced by timed waits from one origin (1/6, 1/4 and 1/2 s apart), each attack asked
// for when the thread wakes, up to 5 ms after its deadline: on a device of the exact rate, each
// onset falls on the sample of its deadline, rounding aside.
TEST_P(LateWakes, EachOnsetOnTheSampleOfItsDeadline) {
    const WakeCase c = GetParam();
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    IntendedTimes times;
    const double start = 700.0, first_s = start + 3.0;
    schedule.deviceStarted(start);
    std::vector<double> deadlines;
    const double spans[] = {1.0 / 6, 1.0 / 4, 1.0 / 2};
    for (double t = first_s; t < first_s + 8.0; t += spans[deadlines.size() % 3]) deadlines.push_back(t);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> late(0.0, 0.005);
    std::vector<double> wakes;
    for (size_t i = 0; i < deadlines.size(); ++i)
        wakes.push_back(deadlines[i] + late(random) + (i % 10 == 7 ? c.rareLate_s : 0.0));

    std::vector<int16_t> out, block(kBlock);
    size_t next = 0;
    for (int64_t k = 0;; ++k) {
        const double at = start + static_cast<double>(k) * kBlock / kRate;
        if (at > first_s + 9.0) break;
        for (; next < deadlines.size() && wakes[next] <= at; ++next) {
            timedWaitEnded(times, deadlines[next]);
            if (c.stopFirst) schedule.silence(intendedSilence(times, wakes[next]));
            schedule.startTone(intendedToneStart(times, wakes[next] + 2e-6, 0.055), 440, 0.055);
        }
        schedule.render(at, block.data(), kBlock);
        out.insert(out.end(), block.begin(), block.end());
    }
    const auto found = sound_measures::onsets(out, kRate);
    ASSERT_EQ(found.size(), deadlines.size());
    for (size_t i = 1; i < found.size(); ++i) {
        // The 2 us the program takes from its first request to the tone's is kept, and rounds away.
        const double expected = (deadlines[i] - deadlines[0]) * kRate;
        EXPECT_NEAR(static_cast<double>(found[i] - found[0]), expected, 1.0) << "attack " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rhythms, LateWakes,
                         testing::Values(WakeCase{"attacks", false, 0.0}, WakeCase{"stopped_notes", true, 0.0},
                                         // Up to 9 ms late: within the 10 ms the sound path has in
                                         // hand beyond the block the device is rendering.
                                         WakeCase{"some_wakes_later_still", false, 0.004}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rhythm as the program plays one after a pause: the pause's wait ends late, the program
// reads the clock and counts the rhythm's beats from that reading, and asks for the first
// attack a little after it, and for each later one when it wakes for it. Every onset falls on
// the sample its beat gives, the first one too.
TEST(LateWakes, ARhythmCountedFromAReadingAfterALateWake) {
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    IntendedTimes times;
    const double start = 300.0, pauseEnd = start + 2.0;
    schedule.deviceStarted(start);
    const double beats[] = {0.0, 1.0 / 6, 1.0 / 3, 0.5, 1.0, 1.5};
    std::vector<int16_t> out, block(kBlock);
    bool began = false;
    double origin = 0;
    size_t next = 0;
    for (int64_t k = 0;; ++k) {
        const double at = start + static_cast<double>(k) * kBlock / kRate;
        if (at > pauseEnd + 2.0) break;
        if (!began && at >= pauseEnd + 0.004) {
            // 4 ms late from the pause; the first attack 3 us after the reading.
            timedWaitEnded(times, pauseEnd);
            origin = intendedReading(times, at);
            schedule.startTone(intendedToneStart(times, intendedReading(times, at + 3e-6), 0.055), 440, 0.055);
            began = true;
            next = 1;
        }
        for (; began && next < std::size(beats) && origin + beats[next] + 0.003 <= at; ++next) {
            timedWaitEnded(times, origin + beats[next]);
            schedule.startTone(intendedToneStart(times, intendedReading(times, at), 0.055), 440, 0.055);
        }
        schedule.render(at, block.data(), kBlock);
        out.insert(out.end(), block.begin(), block.end());
    }
    const auto found = sound_measures::onsets(out, kRate);
    ASSERT_EQ(found.size(), std::size(beats));
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i] - found[0]), beats[i] * kRate, 1.0) << "attack " << i;
}

}  // namespace
