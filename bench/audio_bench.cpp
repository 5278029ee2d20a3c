// The desktop's sound, measured from what the audio driver is given: SDL's disk driver writes
// the samples into a pipe that this benchmark reads, noting when each block arrived.
//
//   korvex_audio_bench [RUNS]      (no display needed; 5 runs by default)
//
// Each run starts the desktop's audio output afresh and plays, as the program would:
//   - nothing until the device has stopped (it runs at the start, as on the title screen,
//     then stops after its stretch of silence);
//   - a rhythm as the exercises beep one: 1-tick attacks 1/6, 1/4 and 1/2 s apart for 20 s
//     (the device starts again for its first attack);
//   - steady tones of 52, 262, 440 and 659 Hz, 1.6 s each;
//   - three times: silence until the device has stopped, then a short tone (a judging sound).
// and then measures:
//   - heard onset error: the rhythm's onsets found in the driver's own samples, against the
//     straight line best fitted to them over the times asked for; largest distance from it
//     over the whole 20 s, and over each bar of 12 attacks (one question's playing);
//   - aliasing: the strongest component of each steady tone that is not one of its harmonics,
//     over the whole band up to half the sample rate, against its fundamental;
//   - extra delay after silence: how much later than the latency the output scheduled (from
//     the time asked for to the moment the driver took the sample) the first tone after a stop
//     comes (the rhythm's first attack and the three short tones);
//   - the driver's own wander: how far its sample clock strays from a straight line in time
//     over the rhythm (what the audio clock has to ride out);
//   - the process's CPU use and thread count while silent after the device stopped.
// Figures are printed as min / median / max over the runs.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/audio_output.h"
#include "frontend/program_clock.h"
#include "machine_name.h"
#include "sound_measures.h"
#include "sound_pipe.h"

namespace {

using sound_pipe::PipeReader;
using sound_pipe::Session;

using sound_pipe::steadySeconds;
struct Asked {
    double start_s, frequency_hz, length_s;
    double latency_s = 0;  // the output's scheduled latency just after it was asked for
};


// How far the driver's own sample clock strays from a straight line over [from, to] (steady
// seconds): the blocks' arrivals against the samples so far, fitted, the largest distance.
double driverWander(const Session& s, double from, double to) {
    std::vector<std::pair<double, double>> points;
    for (const auto& [t, count] : s.arrivals)
        if (t >= from && t <= to) points.emplace_back(t - from, static_cast<double>(count));
    if (points.size() < 10) return NAN;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : points) sx += x, sy += y, sxx += x * x, sxy += x * y;
    const double n = static_cast<double>(points.size());
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), intercept = (sy - slope * sx) / n;
    double largest = 0;
    for (const auto& [x, y] : points) largest = std::max(largest, std::fabs(y - (intercept + slope * x)) / slope);
    return largest * 1e3;
}

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int threadCount() {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        (void)entry;
        ++n;
    }
    return n;
}

struct RunFigures {
    bool ok = false;
    std::string problem;
    double onsetWhole_ms = NAN, onsetBar_ms = NAN;
    double alias_db[4] = {NAN, NAN, NAN, NAN};
    double aliasAt_hz[4] = {0, 0, 0, 0};
    double extraDelay_ms = NAN;  // the largest of the three
    double latency_ms = NAN;     // the rhythm's, median
    double latencyLeast_ms = NAN, latencyMost_ms = NAN;  // and its range
    double driverWander_ms = NAN;  // the driver's own sample clock off a straight line, over the first rhythm
    double silentCpu_percent = NAN;
    int silentThreads = 0, runningThreads = 0;
    int sessions = 0;
    int clockRestarts = 0;
    size_t attacks = 0;
    int rate = 0;
};

constexpr double kTick = 1.0 / 18.2;
constexpr double kSteadyHz[4] = {52, 262, 440, 659};

RunFigures measureRun(const std::string& pipePath) {
    RunFigures f;
    PipeReader reader(pipePath);
    ProgramClock clock;
    std::vector<Asked> rhythm, steady, afterSilence;
    {
        AudioOutput audio(clock);
        if (!audio.active()) {
            f.problem = "no sound: " + audio.silentReason();
            return f;
        }
        f.rate = audio.sampleRate_hz();
        f.runningThreads = threadCount();
        auto play = [&](std::vector<Asked>& into, double frequency_hz, double length_s) {
            const double now = clock.now();
            audio.startTone(now, frequency_hz, length_s);
            into.push_back({now, frequency_hz, length_s, audio.latency_s()});
        };
        auto playRhythm = [&](std::vector<Asked>& into) {
            // Each attack asked for when its time has come, as playTone does.
            const double spans[] = {1.0 / 6, 1.0 / 4, 1.0 / 2};
            const double begin = clock.now();
            double next = begin;
            for (int i = 0; next - begin < 20.0; ++i) {
                clock.sleepUntil(next);
                play(into, 440, kTick);
                next += spans[i % 3];
            }
            clock.sleepUntil(next);
        };
        auto waitForStop = [&] {
            const double from = clock.now();
            while (audio.deviceOpen() && clock.now() - from < 10) clock.sleepUntil(clock.now() + 0.05);
        };
        // The device's silent run at the start, as on the title screen, until it stops; then
        // the rhythm (the device starts again for its first attack) and the steady tones.
        waitForStop();
        clock.sleepUntil(clock.now() + 0.2);
        playRhythm(rhythm);
        for (double hz : kSteadyHz) {
            play(steady, hz, 1.6);
            clock.sleepUntil(clock.now() + 1.8);
        }
        for (int i = 0; i < 3; ++i) {
            waitForStop();
            if (i == 0) {
                // Silent with the device stopped: what the process costs.
                f.silentThreads = threadCount();
                const double cpu0 = processCpuSeconds(), t0 = clock.now();
                clock.sleepUntil(t0 + 2.0);
                f.silentCpu_percent = 100 * (processCpuSeconds() - cpu0) / (clock.now() - t0);
            }
            clock.sleepUntil(clock.now() + 0.2);
            play(afterSilence, 600, 2 * kTick);
        }
        clock.sleepUntil(clock.now() + 0.5);
        f.clockRestarts = audio.clockRestarts();
    }
    reader.stop();
    const double programMinusSteady = clock.now() - steadySeconds();
    const std::vector<Session> sessions = reader.sessions();
    f.sessions = static_cast<int>(sessions.size());
    f.attacks = rhythm.size();
    // Sessions: the silent start, the rhythm with the steady tones, three tones after silence.
    if (sessions.size() != 5) {
        f.problem = std::to_string(sessions.size()) + " openings of the device, 5 expected";
        return f;
    }
    const Session& main = sessions[1];
    const auto found = sound_measures::onsets(main.samples, f.rate);
    if (found.size() != rhythm.size() + steady.size()) {
        f.problem = std::to_string(found.size()) + " onsets in the rhythm's session, " +
                    std::to_string(rhythm.size() + steady.size()) + " asked for";
        return f;
    }
    f.onsetWhole_ms = sound_measures::largestOffLine(found, rhythm, 0, rhythm.size()) / f.rate * 1e3;
    f.onsetBar_ms = 0;
    for (size_t first = 0; first + 12 <= rhythm.size(); first += 12)
        f.onsetBar_ms = std::max(f.onsetBar_ms, sound_measures::largestOffLine(found, rhythm, first, 12) / f.rate * 1e3);
    f.driverWander_ms = driverWander(main, main.takenAt(found.front()), main.takenAt(found[rhythm.size() - 1]));
    // Latency: asked for, to taken by the driver.
    auto delay = [&](const Session& s, int64_t n, double asked_s) {
        const double taken = s.takenAt(n);
        return (taken + programMinusSteady - asked_s) * 1e3;
    };
    std::vector<double> latencies;
    for (size_t i = 1; i < rhythm.size(); ++i) latencies.push_back(delay(main, found[i], rhythm[i].start_s));
    std::sort(latencies.begin(), latencies.end());
    f.latency_ms = latencies[latencies.size() / 2];
    f.latencyLeast_ms = latencies.front();
    f.latencyMost_ms = latencies.back();
    // The rhythm's first attack came after silence too. A tone after silence is the first of
    // its stream, so the driver's wander has not yet moved it: its delay beyond the latency the
    // output scheduled is what the stop and start cost.
    f.extraDelay_ms = delay(main, found[0], rhythm[0].start_s) - rhythm[0].latency_s * 1e3;
    for (size_t k = 0; k < steady.size(); ++k) {
        const int64_t from = found[rhythm.size() + k] + f.rate / 10;
        const size_t count = static_cast<size_t>(1.6 * f.rate) - static_cast<size_t>(f.rate / 5);
        if (from + static_cast<int64_t>(count) > static_cast<int64_t>(main.samples.size())) continue;
        const auto c = sound_measures::measureCleanliness(main.samples.data() + from, count, f.rate, kSteadyHz[k]);
        f.alias_db[k] = c.worst_db;
        f.aliasAt_hz[k] = c.worstAt_hz;
    }
    for (size_t i = 0; i < afterSilence.size(); ++i) {
        const Session& s = sessions[2 + i];
        const auto on = sound_measures::onsets(s.samples, f.rate);
        if (on.size() != 1) {
            f.problem = "a tone after silence was not found";
            return f;
        }
        f.extraDelay_ms = std::max(f.extraDelay_ms, delay(s, on[0], afterSilence[i].start_s) - afterSilence[i].latency_s * 1e3);
    }
    f.ok = true;
    return f;
}

std::string spread(std::vector<double> v, const char* format) {
    std::sort(v.begin(), v.end());
    char text[128];
    const std::string fmt = std::string(format) + " / " + format + " / " + format;
    std::snprintf(text, sizeof text, fmt.c_str(), v.front(), v[v.size() / 2], v.back());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char pattern[] = "/tmp/korvex-audio-bench.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    const std::string pipePath = std::string(dir) + "/driver.pipe";
    if (mkfifo(pipePath.c_str(), 0600) != 0) return 1;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", pipePath.c_str(), 1);

    std::printf("korvex audio benchmark (SDL disk driver), %s, %u threads, %d runs\n\n", machineName().c_str(),
                std::thread::hardware_concurrency(), runs);
    std::fflush(stdout);
    std::vector<RunFigures> results;
    for (int r = 0; r < runs; ++r) {
        RunFigures f = measureRun(pipePath);
        if (!f.ok) {
            std::fprintf(stderr, "korvex_audio_bench: run %d failed: %s\n", r + 1, f.problem.c_str());
            std::filesystem::remove_all(dir);
            return 1;
        }
        std::fprintf(stderr, "run %d: onsets %.3f ms (bar %.3f ms), aliasing %.1f %.1f %.1f %.1f dB, extra delay %.2f ms, latency %.1f ms (%.1f to %.1f), driver wander %.1f ms\n",
                     r + 1, f.onsetWhole_ms, f.onsetBar_ms, f.alias_db[0], f.alias_db[1], f.alias_db[2], f.alias_db[3],
                     f.extraDelay_ms, f.latency_ms, f.latencyLeast_ms, f.latencyMost_ms, f.driverWander_ms);
        results.push_back(f);
    }
    auto column = [&](const std::function<double(const RunFigures&)>& get) {
        std::vector<double> v;
        for (const auto& f : results) v.push_back(get(f));
        return v;
    };
    std::printf("| measure (min / median / max over %d runs) | figure |\n|---|---|\n", runs);
    std::printf("| heard onsets, rhythm of %zu attacks over 20 s: largest distance from a straight line, in the driver's own samples | %s ms |\n",
                results.back().attacks, spread(column([](const RunFigures& f) { return f.onsetWhole_ms; }), "%.3f").c_str());
    std::printf("| ... over each bar of 12 attacks (one question's playing), the worst bar | %s ms |\n",
                spread(column([](const RunFigures& f) { return f.onsetBar_ms; }), "%.3f").c_str());
    for (int k = 0; k < 4; ++k) {
        std::printf("| %.0f Hz steady tone: strongest non-harmonic component, whole band | %s dB |\n", kSteadyHz[k],
                    spread(column([k](const RunFigures& f) { return f.alias_db[k]; }), "%.1f").c_str());
    }
    std::printf("| extra delay of a tone after silence (the device stopped and started again), worst of 4, beyond the latency scheduled | %s ms |\n",
                spread(column([](const RunFigures& f) { return f.extraDelay_ms; }), "%.2f").c_str());
    std::printf("| audio clock restarts after a stall of the driver | %s |\n",
                spread(column([](const RunFigures& f) { return double(f.clockRestarts); }), "%.0f").c_str());
    std::printf("| latency, time asked for to the driver taking the sample (rhythm, median) | %s ms |\n",
                spread(column([](const RunFigures& f) { return f.latency_ms; }), "%.1f").c_str());
    std::printf("| the disk driver's own sample clock over the rhythm: largest distance from a straight line in time | %s ms |\n",
                spread(column([](const RunFigures& f) { return f.driverWander_ms; }), "%.1f").c_str());
    std::printf("| CPU of the process while silent, the device stopped (2 s) | %s %% of one core |\n",
                spread(column([](const RunFigures& f) { return f.silentCpu_percent; }), "%.3f").c_str());
    std::printf("| threads while sounding / while silent | %d / %d |\n", results.back().runningThreads,
                results.back().silentThreads);
    std::filesystem::remove_all(dir);
    return 0;
}
