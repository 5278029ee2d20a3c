// The desktop's tone schedule against simulated sound cards: onsets placed on the device's own
// samples as the program asked for them, whatever the jitter of the device's requests, its
// drift, and its stopping and starting again in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../bench/sound_measures.h"
#include "frontend/audio_clock.h"
#include "frontend/tone_schedule.h"
#include "platform/synth.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 240;
constexpr double kLatency = kBlock / double(kRate) + 0.010;
constexpr double kTick = 1.0 / 18.2;

// A simulated device's requests: each call gives the program time of the next one.
struct Card {
    double trueRate = kRate;  // its sample clock against the program's
    double lateBy_s = 0;      // requests come up to this much late, at random...
    double rareLate_s = 0;    // ...and one in fifty this much later still
    bool walks = false;       // each late request delays all later ones (a driver that sleeps)
    double swing = 0;         // a sleeping driver's rate swings with the machine's load by this fraction
    double swingPhase = 0;
    double swingPeriod_s = 40;
    std::mt19937 random{11};
    double nextRequest(int64_t block, double start_s) {
        std::uniform_real_distribution<double> late(0.0, lateBy_s);
        std::uniform_int_distribution<int> rare(0, 49);
        const double extra = late(random) + (rare(random) == 0 ? rareLate_s : 0.0);
        if (walks) {
            const double load = std::sin(2 * M_PI * (start_s + walked_s) / swingPeriod_s + swingPhase);
            walked_s += kBlock / (trueRate * (1 - swing * load)) + extra;
            return start_s + walked_s;
        }
        return start_s + block * kBlock / trueRate + extra;
    }
    void startAgain() { walked_s = 0; }
    double walked_s = 0;
};

struct Asked {
    double start_s, frequency_hz, length_s;
};

// Runs the device from from_s to to_s, asking for each tone at its own start time; the output
// is appended to out.
// requested_s, when given, gets the time of each request.
void run(ToneSchedule& schedule, Card& card, double from_s, double to_s, const std::vector<Asked>& tones,
         std::vector<int16_t>& out, std::vector<double>* requested_s = nullptr) {
    size_t next = 0;
    while (next < tones.size() && tones[next].start_s < from_s) ++next;
    std::vector<int16_t> block(kBlock);
    for (int64_t k = 0;; ++k) {
        const double at = card.nextRequest(k, from_s);
        if (at > to_s) break;
        for (; next < tones.size() && tones[next].start_s <= at; ++next)
            schedule.startTone(tones[next].start_s, tones[next].frequency_hz, tones[next].length_s);
        schedule.render(at, block.data(), kBlock);
        if (requested_s) requested_s->push_back(at);
        out.insert(out.end(), block.begin(), block.end());
    }
}

// A rhythm as the exercises beep one: 1-tick attacks 1/6, 1/4 and 1/2 s apart.
std::vector<Asked> rhythm(double from_s, double span_s) {
    std::vector<Asked> tones;
    const double spans[] = {1.0 / 6, 1.0 / 4, 1.0 / 2};
    for (double t = from_s; t <= from_s + span_s; t += spans[(tones.size() - 1) % 3])
        tones.push_back({t, 440, kTick});
    return tones;
}

struct CardCase {
    const char* name;
    double rateFactor, lateBy_s, rareLate_s;
    bool walks;
    double drift_s;  // how far the lateness may move over the rhythm, beyond the device's own slowness and swing
    double swing = 0, swingPhase = 0;
    double startRateFactor = 0;  // the rate of the silent start, when the machine's load was another
};

// The card's mean rate over many requests: a driver that sleeps adds each late request's delay
// to all later ones.
double meanRate(const CardCase& c) {
    const double block_s = kBlock / (kRate * c.rateFactor) + (c.walks ? c.lateBy_s / 2 + c.rareLate_s / 50 : 0.0);
    return kBlock / block_s;
}

class HeardTiming : public testing::TestWithParam<CardCase> {};

TEST_P(HeardTiming, OnsetsOnAStraightLineInTheDevicesOwnSamples) {
    const CardCase c = GetParam();
    Card card{kRate * c.rateFactor, c.lateBy_s, c.rareLate_s, c.walks, c.swing, c.swingPhase};
    Card startCard{kRate * (c.startRateFactor > 0 ? c.startRateFactor : c.rateFactor),
                   c.lateBy_s,
                   c.rareLate_s,
                   c.walks,
                   c.swing,
                   c.swingPhase};
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    const double start = 1000.0;
    schedule.deviceStarted(start);
    // The device runs in silence for a while (the title screen) and stops; then it starts
    // again for a rhythm of 20 s.
    std::vector<int16_t> out;
    run(schedule, startCard, start, start + 1.5, {}, out);
    out.clear();
    const auto tones = rhythm(start + 3.0, 20.0);
    schedule.deviceStarted(start + 3.0);
    std::vector<double> requested;
    run(schedule, card, start + 3.0, start + 24.0, tones, out, &requested);
    const auto found = sound_measures::onsets(out, kRate);
    ASSERT_EQ(found.size(), tones.size());
    EXPECT_LE(sound_measures::largestOffLine(found, tones, 0, tones.size()), 0.0005 * kRate);
    // Each bar of the rhythm, as one question would play it, lies on its own line as well.
    for (size_t first = 0; first + 12 <= tones.size(); first += 12)
        EXPECT_LE(sound_measures::largestOffLine(found, tones, first, 12), 0.0005 * kRate) << "from tone " << first;
    // By the device's own clock the last tone comes about as late as the first: the drift does
    // not build up, as it would on a line that kept an old rate (200 ms for a card 1 % slow).
    // Only a device that runs slower than its nominal rate by far more than a quartz ever does
    // (a driver that sleeps between blocks) falls behind by its own slowness, its tones kept
    // at their spacing in its samples; and a wandering one by as far as its load swings it.
    auto late = [&](size_t i) {
        return requested[static_cast<size_t>(found[i] / kBlock)] + (found[i] % kBlock) / card.trueRate -
               tones[i].start_s;
    };
    const double firstLate = late(0), lastLate = late(found.size() - 1);
    const double span_s = tones.back().start_s - tones.front().start_s;
    const double slowness = meanRate(c) < 0.99 * kRate ? kRate / meanRate(c) - 1 : 0.0;
    EXPECT_NEAR(lastLate - firstLate, span_s * slowness, c.drift_s + span_s * c.swing);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, HeardTiming,
    testing::Values(
        CardCase{"exact", 1.0, 0.0, 0.0, false, 0.003},
        CardCase{"jittery_one_per_cent_slow", 0.99, 0.003, 0.008, false, 0.035},
        CardCase{"jittery_one_per_cent_fast", 1.01, 0.003, 0.008, false, 0.035},
        CardCase{"sleeping_driver_one_per_cent_slow", 0.99, 0.0001, 0.0005, true, 0.035},
        // As SDL's disk driver on a loaded machine: 1.5 % slow, its rate
        // swinging by 0.8 % with the load, so that the rhythm finds it
        // 0.45 % off the rate of the silent start, 80 ms away from that
        // rate's line by its end, and 25 ms off its own straight line.
        CardCase{"sleeping_driver_slowing_with_the_load", 0.985, 0.0002, 0.001, true, 0.035, 0.008, 0.0},
        CardCase{"sleeping_driver_hurrying_as_the_load_eases", 0.985, 0.0002, 0.001, true, 0.035, 0.008, M_PI},
        // The load easing further (a swing of 1.2 %): the driver gains 60 ms
        // on the line over the rhythm, after running behind it at the start.
        CardCase{"sleeping_driver_hurrying_more_as_the_load_eases", 0.985, 0.0002, 0.001, true, 0.035, 0.012, M_PI},
        // A load that grows by a swing of 2 %: the driver falls 220 ms behind.
        CardCase{"sleeping_driver_slowing_more_with_the_load", 0.985, 0.0002, 0.001, true, 0.035, 0.020, 0.0},
        // As the disk driver measured with a busy loop on every core: 5 %
        // slow in the silent start and 3.8 % in the rhythm (faster than
        // the start's rate), its requests 3 ms late now and then, its rate
        // swinging by 2 % with the load.
        CardCase{"sleeping_driver_faster_than_at_its_start", 0.99, 0.0002, 0.003, true, 0.035, 0.020, 0.0, 0.978},
        // And quiet: 1 % slow at the start, 2 % in the rhythm.
        CardCase{"sleeping_driver_slower_than_at_its_start", 0.99, 0.0001, 0.002, true, 0.035, 0.005, M_PI, 0.998}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a device that runs far off its nominal rate gets the wider margin: a sound card, however
// jittery its requests, keeps its low latency when it starts again.
struct MarginCase {
    const char* name;
    Card card;
    double extraMargin_s;
};

class StartMargin : public testing::TestWithParam<MarginCase> {};

TEST_P(StartMargin, WiderOnlyForAWanderingDevice) {
    MarginCase c = GetParam();
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    const double start = 100.0;
    schedule.deviceStarted(start);
    std::vector<int16_t> out;
    run(schedule, c.card, start, start + 2.0, {}, out);
    c.card.startAgain();
    schedule.deviceStarted(start + 3.0);
    EXPECT_NEAR(schedule.clock().latencySamples() / double(kRate), kLatency + c.extraMargin_s, 1.0 / kRate);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, StartMargin,
    testing::Values(MarginCase{"quartz_jittery", Card{kRate * (1 + 50e-6), 0.003, 0.008}, 0.0},
                    MarginCase{"quartz_slow_very_jittery", Card{kRate * (1 - 100e-6), 0.004, 0.010}, 0.0},
                    MarginCase{"disk_driver_like", Card{kRate * 0.985, 0.0002, 0.001, true}, 0.160}),
    [](const auto& info) { return std::string(info.param.name); });

// Phrases after a silence in which the device stopped: the first tone of each is asked for at
// the moment the device starts again, before its first request.
struct PauseRun {
    std::vector<int16_t> out;
    std::vector<Asked> tones;
    double firstPlayed_s = 0;  // by the card's clock, program time, of the second phrase's onset
    size_t secondFrom = 0;     // the second phrase's first tone
};

PauseRun playTwoPhrases(bool pause, double firstStartDelay_s, double startDelay_s) {
    Card card;
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    PauseRun r;
    const double start = 500.0;
    const auto first = rhythm(start + 2.0, 2.0), second = rhythm(start + 8.0, 2.5);
    r.tones = first;
    r.secondFrom = first.size();
    r.tones.insert(r.tones.end(), second.begin(), second.end());
    schedule.deviceStarted(start);
    if (!pause) {
        run(schedule, card, start + firstStartDelay_s, start + 12.0, r.tones, r.out);
    } else {
        // The device stops at 6 s, and starts for the second phrase; its first request comes
        // startDelay_s after the start.
        card.startAgain();
        run(schedule, card, start + firstStartDelay_s, start + 6.0, first, r.out);
        r.out.insert(r.out.end(), kRate, 0);  // the silence while it was stopped
        schedule.deviceStarted(second.front().start_s);
        schedule.startTone(second.front().start_s, second.front().frequency_hz, second.front().length_s);
        card.startAgain();
        const size_t before = r.out.size();
        run(schedule, card, second.front().start_s + startDelay_s, start + 12.0,
            std::vector<Asked>(second.begin() + 1, second.end()), r.out);
        const auto found = sound_measures::onsets(r.out, kRate);
        r.firstPlayed_s = second.front().start_s + startDelay_s +
                          (found[first.size()] - static_cast<int64_t>(before)) / card.trueRate;
    }
    return r;
}

TEST(AudioPause, StoppingAndStartingAgainMovesNoOnsetOfAPhrase) {
    // The device takes 4 ms to start, each time.
    const PauseRun straight = playTwoPhrases(false, 0.004, 0);
    const PauseRun paused = playTwoPhrases(true, 0.004, 0.004);
    const auto a = sound_measures::onsets(straight.out, kRate), b = sound_measures::onsets(paused.out, kRate);
    ASSERT_EQ(a.size(), straight.tones.size());
    ASSERT_EQ(b.size(), paused.tones.size());
    const size_t secondFrom = straight.secondFrom;
    for (size_t i = secondFrom + 1; i < a.size(); ++i) {
        const double asked_s = straight.tones[i].start_s - straight.tones[secondFrom].start_s;
        // Both runs place each onset on the sample the spacing asks for, rounding aside.
        EXPECT_NEAR(static_cast<double>(a[i] - a[secondFrom]), asked_s * kRate, 1.0) << i;
        EXPECT_NEAR(static_cast<double>(b[i] - b[secondFrom]), asked_s * kRate, 1.0) << i;
    }
    // And the tone after the pause comes as soon after it was asked for as any other.
    EXPECT_NEAR(paused.firstPlayed_s - paused.tones[secondFrom].start_s, kLatency, 0.001);
}

TEST(AudioPause, ASlowStartMovesThePhraseAsAWhole) {
    // This time the device takes 20 ms to start, where it took none before: the phrase comes
    // that much later, every tone of it alike.
    const PauseRun paused = playTwoPhrases(true, 0.0, 0.020);
    const auto b = sound_measures::onsets(paused.out, kRate);
    ASSERT_EQ(b.size(), paused.tones.size());
    const size_t secondFrom = paused.secondFrom;
    for (size_t i = secondFrom + 1; i < b.size(); ++i) {
        const double asked_s = paused.tones[i].start_s - paused.tones[secondFrom].start_s;
        EXPECT_NEAR(static_cast<double>(b[i] - b[secondFrom]), asked_s * kRate, 1.0) << i;
    }
    const double extra_s = paused.firstPlayed_s - paused.tones[secondFrom].start_s - kLatency;
    EXPECT_GT(extra_s, 0.015);
    EXPECT_LE(extra_s, 0.030);
}

// --- Tones placed while the line moves -------------------------------------------------------

// A card of the exact rate whose requests, from stallAt_s on, all come stall_s later (a machine
// that stopped the audio thread for a while), or early by -stall_s (a driver that hurried).
struct StallingCard {
    double stallAt_s, stall_s;
    double jitter_s = 0;  // and each request up to this much late, at random
    std::mt19937 random{5};
    double request(double from_s, int64_t k) {
        std::uniform_real_distribution<double> late(0.0, jitter_s);
        const double t = from_s + static_cast<double>(k) * kBlock / kRate + late(random);
        return t >= stallAt_s ? t + stall_s : t;
    }
};

// What a synthesiser alone renders for tones of the given sample lengths, back to back from
// sample 0: what the device must play from the first tone's onset on.
std::vector<int16_t> backToBack(const std::vector<std::pair<int64_t, double>>& tones, size_t count) {
    Synth synth;
    synth.sampleRate_hz = kRate;
    synth.level = 0.15;
    synth.rampSamples = kRate / 1000;
    int64_t at = 0;
    for (const auto& [length, frequency] : tones) {
        synthStartTone(synth, at, length, frequency);
        at += length;
    }
    std::vector<int16_t> out(count);
    synthRender(synth, out.data(), count);
    return out;
}

struct MovingLineCase {
    const char* name;
    double settle_s;  // the device runs this long before the first tone
    double stall_s;   // then its requests come this much later from 0.1 s into the tone on
    double jitter_s;
};

class MovingLine : public testing::TestWithParam<MovingLineCase> {};

// The program asks for a tone, and for the next one at the moment the first ends, as playTone
// does. Meanwhile the line the device's samples are placed on moves: it starts afresh after a
// stall, or is steered while the device's rate is still being learnt. The second tone starts on
// the sample after the first one's last, as if the two were asked for together.
TEST_P(MovingLine, BackToBackTonesJoinOnTheNextSample) {
    const MovingLineCase c = GetParam();
    const double start = 200.0, first_s = start + c.settle_s, length_s = 0.3;
    StallingCard card{first_s + 0.1, c.stall_s, c.jitter_s};
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    schedule.deviceStarted(start);
    std::vector<int16_t> out, block(kBlock);
    std::vector<double> rates;  // the line's slope as each tone is asked for
    int asked = 0;
    const int restartsBefore = schedule.clock().restarts();
    for (int64_t k = 0;; ++k) {
        const double at = card.request(start, k);
        if (at > first_s + 1.5) break;
        const double askAt[2] = {first_s, first_s + length_s};
        const double frequency[2] = {440, 494};
        for (; asked < 2 && askAt[asked] <= at; ++asked) {
            rates.push_back(schedule.clock().lineRate_hz());
            schedule.startTone(askAt[asked], frequency[asked], length_s);
        }
        schedule.render(at, block.data(), kBlock);
        out.insert(out.end(), block.begin(), block.end());
    }
    ASSERT_EQ(asked, 2);
    if (c.stall_s > 0) {
        EXPECT_EQ(schedule.clock().restarts(), restartsBefore + 1) << "the line did not move";
    }
    const auto found = sound_measures::onsets(out, kRate);
    ASSERT_EQ(found.size(), 1u) << "a gap between the tones";
    const int64_t a = std::llround(length_s * rates[0]), b = std::llround(length_s * rates[1]);
    const size_t span = static_cast<size_t>(a + b + 2 * kRate / 1000);
    ASSERT_LE(static_cast<size_t>(found[0]) + span, out.size());
    const auto expected = backToBack({{a, 440.0}, {b, 494.0}}, span);
    for (size_t i = 0; i < span; ++i)
        ASSERT_EQ(out[static_cast<size_t>(found[0]) + i], expected[i]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Moves, MovingLine,
                         testing::Values(MovingLineCase{"starting_afresh_after_a_stall", 3.0, 0.080, 0.0},
                                         MovingLineCase{"steered_while_the_rate_is_learnt", 0.05, 0.0, 0.003},
                                         MovingLineCase{"steered_and_starting_afresh", 0.2, 0.080, 0.003}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RestCase {
    const char* name;
    double restAfterEnd_s;  // the silence comes so long after the tone's end
};

class RestAfterATone : public testing::TestWithParam<RestCase> {};

// A silence asked for at or after a tone's end (a rest, so that the device may stop) leaves the
// tone its whole length, even after the line moved in between; and the sounds still end where
// the tone does.
TEST_P(RestAfterATone, LeavesTheToneItsWholeLength) {
    const double start = 300.0, tone_s = start + 3.0, length_s = 0.5;
    const double rest_s = tone_s + length_s + GetParam().restAfterEnd_s;
    StallingCard card{tone_s + 0.1, 0.060};
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    schedule.deviceStarted(start);
    std::vector<int16_t> out, block(kBlock);
    double rate = 0;
    bool toneAsked = false, restAsked = false;
    for (int64_t k = 0;; ++k) {
        const double at = card.request(start, k);
        if (at > tone_s + 2.0) break;
        if (!toneAsked && tone_s <= at) {
            rate = schedule.clock().lineRate_hz();
            schedule.startTone(tone_s, 440, length_s);
            toneAsked = true;
        }
        // Asked for as soon as the line has moved, before the tone has been played to its end.
        if (!restAsked && schedule.clock().restarts() > 0) {
            schedule.silence(rest_s);
            EXPECT_DOUBLE_EQ(schedule.soundsEnd_s(), tone_s + length_s);
            restAsked = true;
        }
        schedule.render(at, block.data(), kBlock);
        out.insert(out.end(), block.begin(), block.end());
    }
    ASSERT_TRUE(restAsked) << "the line did not move";
    EXPECT_TRUE(schedule.quiet());
    const auto found = sound_measures::onsets(out, kRate);
    ASSERT_EQ(found.size(), 1u);
    const int64_t a = std::llround(length_s * rate);
    const size_t span = static_cast<size_t>(a + 2 * kRate / 1000);
    const auto expected = backToBack({{a, 440.0}}, span);
    for (size_t i = 0; i < span; ++i)
        ASSERT_EQ(out[static_cast<size_t>(found[0]) + i], expected[i]) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Silences, RestAfterATone,
                         testing::Values(RestCase{"at_its_end", 0.0}, RestCase{"a_little_after", 0.030},
                                         RestCase{"long_after", 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The audio clock's strays ----------------------------------------------------------------

struct StrayCase {
    const char* name;
    int strays;    // requests in a row this far off the line
    double off_s;  // late (> 0) or early (< 0), beyond what the line rides out
    bool startsAfresh;
};

class StrayRequests : public testing::TestWithParam<StrayCase> {};

// Requests far off the line, one after another: up to two in a row are hiccups and move
// nothing; the third in a row starts the line afresh at the last of them.
TEST_P(StrayRequests, TheThirdInARowStartsTheLineAfresh) {
    const StrayCase c = GetParam();
    AudioClock clock(kRate, kBlock, kLatency);
    const double start = 50.0, step_s = double(kBlock) / kRate;
    clock.restart(start, 0);
    int64_t k = 0;
    for (; k * step_s < 3.0; ++k) clock.blockRequested(start + k * step_s, k * kBlock, kBlock);
    const double probe_s = start + 10.0;
    const double before = clock.samplePosition(probe_s);
    for (int i = 0; i < c.strays; ++i, ++k) clock.blockRequested(start + k * step_s + c.off_s, k * kBlock, kBlock);
    const double moved = clock.samplePosition(probe_s) - before;
    EXPECT_EQ(clock.restarts(), c.startsAfresh ? 1 : 0);
    if (c.startsAfresh) {
        // The line now passes through the last stray request: a time c.off_s later holds its sample.
        EXPECT_NEAR(moved, -c.off_s * kRate, 0.001 * kRate);
    } else {
        EXPECT_EQ(moved, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, StrayRequests,
                         testing::Values(StrayCase{"one_late", 1, 0.060, false},
                                         StrayCase{"two_late", 2, 0.060, false},
                                         StrayCase{"three_late", 3, 0.060, true},
                                         StrayCase{"two_early", 2, -0.015, false},
                                         StrayCase{"three_early", 3, -0.015, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A device whose rate is known (a browser's audio context against the page's clock): its
// requests' stamps step earlier by half a millisecond now and then, as the page finds a less
// late reading of the context, from the stream's start on. The first phrase keeps its
// spacing to the sample all the same; a device whose rate is still being learnt chases those
// steps and bends the phrase.
std::vector<int64_t> phraseWithSteppingStamps(bool rateKnown) {
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15, rateKnown);
    const double start = 50.0;
    schedule.deviceStarted(start);
    const auto tones = rhythm(start + 0.5, 1.5);
    std::vector<int16_t> out, block(kBlock);
    size_t next = 0;
    for (int64_t k = 0; k * kBlock < 3 * kRate; ++k) {
        const double exact = start + static_cast<double>(k * kBlock) / kRate;
        double at = exact;
        for (double step_s : {0.6, 0.9, 1.2}) at -= exact - start >= step_s ? 0.0005 : 0.0;
        for (; next < tones.size() && tones[next].start_s <= exact; ++next)
            schedule.startTone(tones[next].start_s, tones[next].frequency_hz, tones[next].length_s);
        schedule.render(at, block.data(), kBlock);
        out.insert(out.end(), block.begin(), block.end());
    }
    return sound_measures::onsets(out, kRate);
}

TEST(KnownRate, StepsOfTheStampsBendNoOnsetOfTheFirstPhrase) {
    const auto tones = rhythm(0.0, 1.5);
    const auto found = phraseWithSteppingStamps(true);
    ASSERT_EQ(found.size(), tones.size());
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i] - found[0]), tones[i].start_s * kRate, 1.0) << i;
}

}  // namespace

// --- A recorded driver ----------------------------------------------------------------------

// SDL's disk driver, recorded on a machine with a busy loop on every core: the times of its
// requests, in microseconds after the previous one (the first after the device started),
// for its silent run at the start and for the stretch that followed it.
struct RecordedRun {
    std::vector<int64_t> start, stretch;
};

RecordedRun readRecording(const std::string& path) {
    RecordedRun r;
    std::ifstream in(path);
    std::vector<int64_t>* into = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "start") into = &r.start;
        else if (line == "stretch") into = &r.stretch;
        else if (into) into->push_back(std::stoll(line));
    }
    return r;
}

// Replays requests spaced as recorded from from_s on, asking for each tone once its time has
// come; returns the output.
std::vector<int16_t> replay(ToneSchedule& schedule, const std::vector<int64_t>& gaps_us, double from_s,
                            const std::vector<Asked>& tones) {
    std::vector<int16_t> out, block(kBlock);
    size_t next = 0;
    double at = from_s;
    for (int64_t gap : gaps_us) {
        at += static_cast<double>(gap) * 1e-6;
        for (; next < tones.size() && tones[next].start_s <= at; ++next)
            schedule.startTone(tones[next].start_s, tones[next].frequency_hz, tones[next].length_s);
        schedule.render(at, block.data(), kBlock);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

class RecordedDriver : public testing::TestWithParam<const char*> {};

// However the busy machine made the driver lag and hurry, each tone of a long stretch lies on
// one straight line in the driver's own samples, at the spacing asked for.
TEST_P(RecordedDriver, EveryToneOfTheStretchOnOneLine) {
    const RecordedRun rec = readRecording(std::string(KORVEX_SOURCE_DIR) + "/tests/data/" + GetParam());
    ASSERT_GT(rec.start.size(), 300u);
    ASSERT_GT(rec.stretch.size(), 5000u);
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    const double start = 700.0, stretch = start + 2.5;
    schedule.deviceStarted(start);
    replay(schedule, rec.start, start, {});
    schedule.deviceStarted(stretch);
    const auto tones = rhythm(stretch + 0.2, 26.0);
    const auto out = replay(schedule, rec.stretch, stretch, tones);
    const auto found = sound_measures::onsets(out, kRate);
    ASSERT_EQ(found.size(), tones.size());
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i] - found[0]), (tones[i].start_s - tones[0].start_s) * kRate, 1.0)
            << i;
}

INSTANTIATE_TEST_SUITE_P(Loaded, RecordedDriver,
                         testing::Values("disk_driver_loaded_1.txt", "disk_driver_loaded_2.txt",
                                         "disk_driver_loaded_3.txt"),
                         [](const auto& info) { return std::to_string(info.index + 1); });

// --- A thread that asks too late -------------------------------------------------------------

// Runs an exact card from from_s to to_s, asking for each tone askLate_s after its time (a
// thread that woke that late; the time asked for is still the tone's own).
std::vector<int16_t> askingLate(ToneSchedule& schedule, double from_s, double to_s, const std::vector<Asked>& tones,
                                double askLate_s) {
    std::vector<int16_t> out, block(kBlock);
    size_t next = 0;
    for (int64_t k = 0;; ++k) {
        const double at = from_s + static_cast<double>(k * kBlock) / kRate;
        if (at > to_s) break;
        for (; next < tones.size() && tones[next].start_s + askLate_s <= at; ++next)
            schedule.startTone(tones[next].start_s, tones[next].frequency_hz, tones[next].length_s);
        schedule.render(at, block.data(), kBlock);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// A thread that wakes 22 ms late, beyond the 10 ms a sound card's latency keeps to spare:
// the tones of its first phrase come too late to be placed where they belong; from the
// device's next start on the latency has room for them, and they keep their spacing.
TEST(LateThread, ItsTonesFindRoomFromTheNextStartOn) {
    constexpr double kLate_s = 0.022;
    ToneSchedule schedule(kRate, kBlock, kLatency, 0.15);
    const double start = 400.0;
    schedule.deviceStarted(start);
    askingLate(schedule, start, start + 3.0, rhythm(start + 1.5, 1.0), kLate_s);
    schedule.deviceStarted(start + 6.0);
    const auto tones = rhythm(start + 6.2, 3.0);
    const auto found = sound_measures::onsets(askingLate(schedule, start + 6.0, start + 10.0, tones, kLate_s), kRate);
    ASSERT_EQ(found.size(), tones.size());
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i] - found[0]), (tones[i].start_s - tones[0].start_s) * kRate, 1.0)
            << i;
    // No more latency than that takes: the lateness beyond the spare, and a block.
    const double latency_s = schedule.clock().latencySamples() / double(kRate);
    EXPECT_GE(latency_s, kLatency + kLate_s - 0.010);
    EXPECT_LE(latency_s, kLatency + kLate_s - 0.010 + 2.0 * kBlock / kRate);
}
