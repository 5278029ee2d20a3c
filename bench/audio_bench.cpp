// The desktop's sound, measured from what the audio driver is given: SDL's disk driver writes
// the samples into a pipe that this benchmark reads, noting when each block arrived.
//
//   korvex_audio_bench [RUNS]      (no display needed: SDL's offscreen video; 5 runs by default)
//
// Each run starts the desktop front end afresh (its device, its audio output) and plays through
// the program's own tone and clock operations, as the program would:
//   - nothing until the device has stopped (it runs at the start, as on the title screen,
//     then stops after its stretch of silence);
//   - the rhythms of the rhythm exercise's hardest level, one after another as its START plays
//     them (playRhythm), half a second apart (the device starts again for the first attack);
//   - steady tones of 52, 262, 440 and 659 Hz, 1.6 s each, in the square voice and then in the
//     soft one;
//   - three times: silence until the device has stopped, then a short tone (a judging sound).
// The runs are made twice: on the machine as it is, and under a load the benchmark makes itself,
// a busy loop in a process of its own on every core, at the benchmark's own priority. Then it
// measures:
//   - heard onset error: the rhythms' onsets found in the driver's own samples, against the
//     times the headless front end logs for the same rhythms (exact program times: what the
//     program means); each rhythm is a phrase of its own (in the exercise a click starts it),
//     so the onsets are fitted with one slope (the driver's rate) and an offset per rhythm,
//     and the largest distance from that fit is given; and the attacks' lengths against the
//     log's at that slope;
//   - the program's lateness: how much later than those times, from each rhythm's first
//     attack, the program asked for its attacks, by the clock as it ran (its thread's late
//     wakes, which the front end takes back, readings of the clock included);
//   - the steady tones' residual: their ideal odd harmonics fitted by least squares and taken
//     out, the strongest component left, against the fundamental, over the whole band (in
//     each voice: the fit takes each odd harmonic's own weight);
//   - extra delay after silence: how much later than the latency the output scheduled (from
//     the time asked for to the moment the driver took the sample) the first tone after a stop
//     comes (the first rhythm's first attack and the three short tones);
//   - the driver's own wander: how far its sample clock strays from a straight line in time
//     over the rhythms (what the audio clock has to ride out);
//   - the process's CPU use and thread count while silent after the device stopped (the
//     program's thread asleep).
// Figures are printed as min / median / max over the runs.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

#include "desktop/desktop_device.h"
#include "exercises/rhythm.h"
#include "headless/headless_device.h"
#include "machine_name.h"
#include "platform/clock.h"
#include "platform/forwarding_device.h"
#include "platform/sound.h"
#include "sound_measures.h"
#include "sound_pipe.h"

namespace {

using sound_pipe::PipeReader;
using sound_pipe::Session;

using sound_pipe::steadySeconds;
struct Asked {
    double start_s, frequency_hz, length_s;
    double latency_s = 0;  // the output's scheduled latency just after it was asked for
    double askedAt_s = 0;  // when it was asked for, by the program clock as it ran (not as read)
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
    double onset_ms = NAN;         // heard onsets against the intended times, largest distance
    double ownLine_ms = NAN;       // ... each rhythm on a straight line of its own, the worst
    double lengths_samples = NAN;  // the attacks' lengths against the log's, largest difference
    double asked_ms = NAN;         // the program's requests, later than the intended times, at most
    double residual_db[8] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};  // the square's four, then the soft's
    double residualAt_hz[8] = {};
    double extraDelay_ms = NAN;                          // the largest of the four
    double latency_ms = NAN;                             // the rhythms', median
    double latencyLeast_ms = NAN, latencyMost_ms = NAN;  // and their range
    double driverWander_ms = NAN;  // the driver's own sample clock off a straight line, over the rhythms
    double silentCpu_percent = NAN;
    int silentThreads = 0, runningThreads = 0;
    int clockRestarts = 0;
    size_t attacks = 0;
    int rate = 0;
};

constexpr double kTick = 1.0 / 18.2;
constexpr double kSteadyHz[4] = {52, 262, 440, 659};
constexpr Voice kSteadyVoices[2] = {Voice::Square, Voice::Soft};
constexpr int kRhythmLevel = 10;
constexpr int kRhythmsPlayed = 8;
constexpr double kBetweenRhythms_s = 0.5;

// Passes every call on to the desktop device and notes the tones the program asked for, with
// the output's latency just after.
class RecordingDevice : public ForwardingDevice {
public:
    RecordingDevice(DesktopDevice& inner, double programMinusSteady)
        : ForwardingDevice(inner), desktop_(inner), programMinusSteady_(programMinusSteady) {}
    std::vector<Asked> tones;
    void startTone(double start_s, double frequency_hz, double length_s) override {
        const double askedAt_s = steadySeconds() + programMinusSteady_;
        ForwardingDevice::startTone(start_s, frequency_hz, length_s);
        tones.push_back({start_s, frequency_hz, length_s, desktop_.audio().latency_s(), askedAt_s});
    }

private:
    DesktopDevice& desktop_;
    double programMinusSteady_;
};

// The rhythms played, one after another, and how many attacks each has.
struct Rhythms {
    std::vector<std::string> texts;
    std::vector<size_t> attacks;
    std::vector<ToneRecord> intended;  // the headless front end's log of them: exact program times
};

void playRhythms(Context& ctx, const std::vector<std::string>& texts) {
    for (const std::string& r : texts) {
        playRhythm(ctx, r);
        waitSeconds(ctx, readClock(ctx), kBetweenRhythms_s);
    }
}

// The tones that play(ctx) asks for, on the headless device's virtual clock.
template <class Play>
std::vector<ToneRecord> intendedTones(Play&& play) {
    HeadlessDevice device("wait 1000\n");
    Context ctx(device);
    try {
        play(ctx);
    } catch (const ProgramEnd&) {}
    return device.tones;
}

Rhythms chooseRhythms() {
    Rhythms r;
    const RhythmTable table = buildRhythmTable(kRhythmLevel);
    for (int k = 1; k <= table.n && static_cast<int>(r.texts.size()) < kRhythmsPlayed; ++k)
        r.texts.push_back(table.rhythms[k]);
    for (const std::string& text : r.texts)
        r.attacks.push_back(intendedTones([&](Context& ctx) { playRhythm(ctx, text); }).size());
    r.intended = intendedTones([&](Context& ctx) { playRhythms(ctx, r.texts); });
    return r;
}

// Onsets against the intended times: one slope for all (the driver's samples per program
// second), one offset per rhythm; the largest distance from that fit, in samples. Also, each
// rhythm on a line of its own: the largest distance from the worst of those.
double fitPhrases(const std::vector<int64_t>& found, const Rhythms& r, double& common, double& own) {
    double sxy = 0, sxx = 0;
    size_t first = 0;
    std::vector<std::pair<double, double>> means;
    for (size_t count : r.attacks) {
        double mx = 0, my = 0;
        for (size_t i = first; i < first + count; ++i)
            mx += r.intended[i].start_s, my += static_cast<double>(found[i]);
        mx /= static_cast<double>(count), my /= static_cast<double>(count);
        for (size_t i = first; i < first + count; ++i) {
            const double x = r.intended[i].start_s - mx, y = static_cast<double>(found[i]) - my;
            sxy += x * y, sxx += x * x;
        }
        means.emplace_back(mx, my);
        first += count;
    }
    const double slope = sxy / sxx;
    common = own = 0;
    first = 0;
    for (size_t k = 0; k < r.attacks.size(); ++k) {
        for (size_t i = first; i < first + r.attacks[k]; ++i) {
            const double y = means[k].second + slope * (r.intended[i].start_s - means[k].first);
            common = std::max(common, std::fabs(static_cast<double>(found[i]) - y));
        }
        if (r.attacks[k] >= 3)
            own = std::max(own, sound_measures::largestOffLine(found, r.intended, first, r.attacks[k]));
        first += r.attacks[k];
    }
    return slope;
}

// The tones' lengths in the driver's samples against the log's lengths at the fitted rate: the
// largest difference, in samples. A tone sounds from its onset to its end and then fades out
// over the ramp, so its silence starts rampSamples - 1 samples after its end.
double largestLengthError(const std::vector<int16_t>& samples, const std::vector<int64_t>& found,
                          const std::vector<ToneRecord>& intended, double slope, int rate) {
    const int64_t ramp = rate / 1000, quiet = rate / 200;
    double largest = 0;
    for (size_t i = 0; i < intended.size(); ++i) {
        int64_t n = found[i], zeros = 0;
        for (; n < static_cast<int64_t>(samples.size()) && zeros < quiet; ++n)
            zeros = samples[static_cast<size_t>(n)] == 0 ? zeros + 1 : 0;
        const int64_t silenceFrom = n - zeros;
        const double length = static_cast<double>(silenceFrom - found[i] - (ramp - 1));
        largest = std::max(largest, std::fabs(length - intended[i].length_s * slope));
    }
    return largest;
}

RunFigures measureRun(const std::string& pipePath, const Rhythms& rhythms) {
    RunFigures f;
    PipeReader reader(pipePath);
    std::vector<Asked> played, steady, afterSilence;
    double programMinusSteady = 0;
    {
        DesktopDevice desktop;
        programMinusSteady = desktop.clockSeconds() - steadySeconds();
        const AudioOutput& audio = desktop.audio();
        if (!audio.active()) {
            f.problem = "no sound: " + audio.silentReason();
            return f;
        }
        f.rate = audio.sampleRate_hz();
        f.runningThreads = threadCount();
        RecordingDevice device(desktop, programMinusSteady);
        Context ctx(device);
        auto waitForStop = [&] {
            const double from = readClock(ctx);
            while (audio.deviceOpen() && readClock(ctx) - from < 10) waitSeconds(ctx, readClock(ctx), 0.05);
        };
        // The device's silent run at the start, as on the title screen, until it stops; then
        // the rhythms (the device starts again for the first attack) and the steady tones.
        waitForStop();
        waitSeconds(ctx, readClock(ctx), 0.2);
        playRhythms(ctx, rhythms.texts);
        played = device.tones;
        device.tones.clear();
        for (Voice voice : kSteadyVoices) {
            device.chooseVoice(voice);  // between tones, in silence: the next tone takes it
            for (double hz : kSteadyHz) {
                playTone(ctx, static_cast<int>(hz), 1.6 / kTick);
                waitSeconds(ctx, readClock(ctx), 1.8);
            }
        }
        device.chooseVoice(Voice::Square);
        steady = device.tones;
        device.tones.clear();
        for (int i = 0; i < 3; ++i) {
            waitForStop();
            if (i == 0) {
                // Silent with the device stopped: what the sound costs the process while the
                // program's thread sleeps (SDL's offscreen video, standing in for a window,
                // would poll for events in a timed wait, as no real window system does).
                f.silentThreads = threadCount();
                const double cpu0 = processCpuSeconds(), t0 = steadySeconds();
                std::this_thread::sleep_for(std::chrono::seconds(2));
                f.silentCpu_percent = 100 * (processCpuSeconds() - cpu0) / (steadySeconds() - t0);
            }
            waitSeconds(ctx, readClock(ctx), 0.2);
            playTone(ctx, 600, 2);
        }
        afterSilence = device.tones;
        waitSeconds(ctx, readClock(ctx), 0.5);
        f.clockRestarts = audio.clockRestarts();
    }
    reader.stop();
    const std::vector<Session> sessions = reader.sessions();
    f.attacks = played.size();
    if (played.size() != rhythms.intended.size()) {
        f.problem = std::to_string(played.size()) + " attacks asked for, the log has " +
                    std::to_string(rhythms.intended.size());
        return f;
    }
    // Sessions: the silent start, the rhythms with the steady tones, three tones after silence.
    if (sessions.size() != 5) {
        f.problem = std::to_string(sessions.size()) + " openings of the device, 5 expected";
        return f;
    }
    const Session& main = sessions[1];
    const auto found = sound_measures::onsets(main.samples, f.rate);
    if (found.size() != played.size() + steady.size()) {
        f.problem = std::to_string(found.size()) + " onsets in the rhythms' session, " +
                    std::to_string(played.size() + steady.size()) + " asked for";
        return f;
    }
    double common = 0, own = 0;
    const double slope = fitPhrases(found, rhythms, common, own);
    f.lengths_samples = largestLengthError(main.samples, found, rhythms.intended, slope, f.rate);
    f.onset_ms = common / f.rate * 1e3;
    f.ownLine_ms = own / f.rate * 1e3;
    f.asked_ms = 0;
    for (size_t k = 0, first = 0; k < rhythms.attacks.size(); first += rhythms.attacks[k], ++k)
        for (size_t i = first; i < first + rhythms.attacks[k]; ++i) {
            const double late = (played[i].askedAt_s - played[first].askedAt_s) -
                                (rhythms.intended[i].start_s - rhythms.intended[first].start_s);
            f.asked_ms = std::max(f.asked_ms, late * 1e3);
        }
    f.driverWander_ms = driverWander(main, main.takenAt(found.front()), main.takenAt(found[played.size() - 1]));
    // Latency: asked for, to taken by the driver.
    auto delay = [&](const Session& s, int64_t n, double asked_s) {
        return (s.takenAt(n) + programMinusSteady - asked_s) * 1e3;
    };
    std::vector<double> latencies;
    for (size_t i = 1; i < played.size(); ++i) latencies.push_back(delay(main, found[i], played[i].start_s));
    std::sort(latencies.begin(), latencies.end());
    f.latency_ms = latencies[latencies.size() / 2];
    f.latencyLeast_ms = latencies.front();
    f.latencyMost_ms = latencies.back();
    // The first attack came after silence too. A tone after silence is the first of its
    // stream, so the driver's wander has not yet moved it: its delay beyond the latency the
    // output scheduled is what the stop and start cost.
    f.extraDelay_ms = delay(main, found[0], played[0].start_s) - played[0].latency_s * 1e3;
    for (size_t k = 0; k < steady.size(); ++k) {
        const int64_t from = found[played.size() + k] + f.rate / 10;
        const size_t count = static_cast<size_t>(1.6 * f.rate) - static_cast<size_t>(f.rate / 5);
        if (from + static_cast<int64_t>(count) > static_cast<int64_t>(main.samples.size())) continue;
        const auto r = sound_measures::residualAfterHarmonics(main.samples.data() + from, count, f.rate,
                                                              static_cast<int>(kSteadyHz[k % 4]));
        f.residual_db[k] = r.strongest_db;
        f.residualAt_hz[k] = r.strongestAt_hz;
    }
    for (size_t i = 0; i < afterSilence.size(); ++i) {
        const Session& s = sessions[2 + i];
        const auto on = sound_measures::onsets(s.samples, f.rate);
        if (on.size() != 1) {
            f.problem = "a tone after silence was not found";
            return f;
        }
        f.extraDelay_ms = std::max(f.extraDelay_ms,
                                   delay(s, on[0], afterSilence[i].start_s) - afterSilence[i].latency_s * 1e3);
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

// A busy loop on every core, each in a process of its own (so that this process's own CPU
// figures do not hold it), at this process's priority; ended when this goes.
class Load {
public:
    explicit Load(unsigned processes) {
        for (unsigned i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) children_.push_back(pid);
        }
    }
    ~Load() {
        for (pid_t pid : children_) kill(pid, SIGKILL);
        for (pid_t pid : children_) waitpid(pid, nullptr, 0);
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;
    size_t size() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

double loadAverage() {
    double one = NAN;
    if (FILE* in = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(in, "%lf", &one) != 1) one = NAN;
        std::fclose(in);
    }
    return one;
}

bool runAll(const std::string& pipePath, const Rhythms& rhythms, int runs, const char* name,
            std::vector<RunFigures>& results, double& loadSeen) {
    loadSeen = 0;
    for (int r = 0; r < runs; ++r) {
        RunFigures f = measureRun(pipePath, rhythms);
        loadSeen = std::max(loadSeen, loadAverage());
        if (!f.ok) {
            std::fprintf(stderr, "korvex_audio_bench: %s run %d failed: %s\n", name, r + 1, f.problem.c_str());
            return false;
        }
        std::fprintf(stderr,
                     "%s run %d: onsets %.3f ms (own lines %.3f ms, lengths %.2f samples), asked up to %.3f ms late, "
                     "residual %.1f %.1f %.1f %.1f dB (soft %.1f %.1f %.1f %.1f dB), extra delay %.2f ms, latency "
                     "%.1f ms (%.1f to %.1f), driver wander %.1f ms\n",
                     name, r + 1, f.onset_ms, f.ownLine_ms, f.lengths_samples, f.asked_ms, f.residual_db[0],
                     f.residual_db[1], f.residual_db[2], f.residual_db[3], f.residual_db[4], f.residual_db[5],
                     f.residual_db[6], f.residual_db[7], f.extraDelay_ms, f.latency_ms, f.latencyLeast_ms,
                     f.latencyMost_ms, f.driverWander_ms);
        results.push_back(f);
    }
    return true;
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
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no display needed; a window is drawn nowhere

    const Rhythms rhythms = chooseRhythms();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("korvex audio benchmark (SDL disk driver), %s, %u threads, %d runs quiet and %d under load\n\n",
                machineName().c_str(), cores, runs, runs);
    std::fflush(stdout);
    std::vector<RunFigures> quiet, loaded;
    double quietLoad = 0, loadedLoad = 0;
    bool ok = runAll(pipePath, rhythms, runs, "quiet", quiet, quietLoad);
    if (ok) {
        const Load load(cores);
        ok = runAll(pipePath, rhythms, runs, "loaded", loaded, loadedLoad);
    }
    std::filesystem::remove_all(dir);
    if (!ok) return 1;

    auto column = [](const std::vector<RunFigures>& results, const std::function<double(const RunFigures&)>& get) {
        std::vector<double> v;
        for (const auto& f : results) v.push_back(get(f));
        return v;
    };
    auto row = [&](const std::string& measure, const std::function<double(const RunFigures&)>& get,
                   const char* format, const char* unit) {
        std::printf("| %s | %s%s | %s%s |\n", measure.c_str(), spread(column(quiet, get), format).c_str(), unit,
                    spread(column(loaded, get), format).c_str(), unit);
    };
    std::printf(
        "| measure (min / median / max over %d runs) | quiet (load average up to %.1f) | loaded: a busy loop on each "
        "of %u cores (load average up to %.1f) |\n|---|---|---|\n",
        runs, quietLoad, cores, loadedLoad);
    char rhythmsText[160];
    std::snprintf(rhythmsText, sizeof rhythmsText,
                  "heard onsets, %zu rhythms of level %d (%zu attacks): largest distance from the times the headless "
                  "log gives them, in the driver's own samples",
                  rhythms.texts.size(), kRhythmLevel, rhythms.intended.size());
    row(
        rhythmsText, [](const RunFigures& f) { return f.onset_ms; }, "%.3f", " ms");
    row(
        "... each rhythm on a straight line of its own, the worst", [](const RunFigures& f) { return f.ownLine_ms; },
        "%.3f", " ms");
    row(
        "... their lengths: largest difference from the log's, at the fitted rate",
        [](const RunFigures& f) { return f.lengths_samples; }, "%.2f", " samples");
    row(
        "the program's requests: largest lateness behind those times (its thread's late wakes, taken back)",
        [](const RunFigures& f) { return f.asked_ms; }, "%.3f", " ms");
    for (int k = 0; k < 8; ++k) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%.0f Hz steady tone, %s voice: strongest component left once its ideal harmonics are fitted "
                      "and taken out",
                      kSteadyHz[k % 4], voiceName(kSteadyVoices[k / 4]));
        row(
            text, [k](const RunFigures& f) { return f.residual_db[k]; }, "%.1f", " dB");
    }
    row(
        "extra delay of a tone after silence (the device stopped and started again), worst of 4, beyond the latency "
        "scheduled",
        [](const RunFigures& f) { return f.extraDelay_ms; }, "%.2f", " ms");
    row(
        "audio clock restarts after a stall of the driver",
        [](const RunFigures& f) { return double(f.clockRestarts); }, "%.0f", "");
    row(
        "latency, time asked for to the driver taking the sample (rhythms, median)",
        [](const RunFigures& f) { return f.latency_ms; }, "%.1f", " ms");
    row(
        "the disk driver's own sample clock over the rhythms: largest distance from a straight line in time",
        [](const RunFigures& f) { return f.driverWander_ms; }, "%.1f", " ms");
    row(
        "CPU of the process while silent, the device stopped, the program's thread asleep (2 s)",
        [](const RunFigures& f) { return f.silentCpu_percent; }, "%.3f", " % of one core");
    std::printf("| threads while sounding / while silent | %d / %d | %d / %d |\n", quiet.back().runningThreads,
                quiet.back().silentThreads, loaded.back().runningThreads, loaded.back().silentThreads);
    return 0;
}
