// The desktop front end's benchmark: prints tables of what it costs and how exactly it sounds.
//
//   bench/run.sh [BUILD [RUNS]]      (installs GNU Solfege, starts Xvfb, runs this)
//   korvex_bench [KORVEX [RUNS]]     (in an X session)
//
// 1. The program itself (KORVEX, by default the one built beside this benchmark) and GNU Solfege,
//    each started RUNS times (5) and measured from outside (program_runs.h): exec to the first
//    mapping of its window and to the first picture in it, watched on the X server; the windows
//    it maps; CPU from /proc over 10 s at korvex's title, its menu and its rhythm exercise waiting
//    for the answer (Solfege at its front page), of all threads and of the main one; peak
//    resident memory; threads; whether OpenGL is loaded. Printed as min / median / max, beside
//    Solfege's median and the ratio. Each row is one entry of programRows().
// 2. In this process, the same front end with SDL's disk audio driver writing into a pipe that
//    the benchmark reads (sound_pipe.h): the time from creating it to the first frame shown;
//    then, as the program goes, the device's silent run at the title until it stops, and a
//    rhythm played as the exercises play rhythms (1-tick attacks 1/6, 1/4 and 1/2 s apart for
//    20 s, through playTone and waitSeconds; the device starts again for it), the wrong-answer
//    sweep, and a long 659 Hz tone. What the driver wrote is then measured: the rhythm's onsets
//    as heard, in the driver's own samples, against the straight line fitted to them over the
//    times asked for; the tones' onsets and ends against the driver's wall-clock timing; and
//    what is left of the 659 Hz tone once its ideal harmonics are fitted and taken out.
//
// The disk driver stands in for a sound card by sleeping one block's time between blocks. Its
// sample clock therefore runs off real time by one to three per cent (a sleep always
// overshoots), far more than a sound card's quartz, and every late wake-up of its thread delays
// all later samples for good; its rate swings with the machine's load. The front end places
// sounds on a straight line in the device's samples and holds it still over such wander (a
// wandering device gets a wider margin), so what is heard keeps its timing while the moment
// the driver takes the samples wanders: the wall-clock rows show that wander (DriverClock: the
// moment the driver took each sample, from the pipe's arrivals against the monotonic clock).

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/data_directories.h"
#include "desktop/audio_output.h"
#include "desktop/desktop_device.h"
#include "exercises/exercise_frame.h"
#include "machine_name.h"
#include "platform/clock.h"
#include "platform/forwarding_device.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "program_runs.h"
#include "shell/startup.h"
#include "sound_measures.h"
#include "sound_pipe.h"

namespace {

// --- 1. The programs run and measured from outside ------------------------------------------

// The account the programs run in (bench/run.sh gives an ordinary one when it runs as root: a
// pupil's account is never root, and libX11, for one, keeps no compose cache for root).
Account gAccount;

// A directory of the account's own (the programs write their output there).
void makeOwnDirectory(const std::string& path) {
    std::filesystem::create_directories(path);
    if (gAccount.other() && chown(path.c_str(), gAccount.uid, gAccount.gid) != 0)
        std::fprintf(stderr, "korvex_bench: cannot give %s to the account: %s\n", path.c_str(), std::strerror(errno));
}

// The directory a run works in, with a home of its own; removed with the benchmark's directory.
struct RunDirectory {
    std::string path;
    explicit RunDirectory(const std::string& parent, const std::string& name) : path(parent + "/" + name) {
        makeOwnDirectory(path);
        makeOwnDirectory(path + "/home");
    }
};

// Exec to the first frame of a program started in a new account (a home of its own, empty), ended
// once it is shown; NaN if it showed none.
double firstStartInNewAccount(const std::vector<std::string>& argv, const std::string& parent,
                              const std::string& name, std::vector<std::string> environment) {
    const RunDirectory d(parent, name);
    environment.push_back("HOME=" + d.path + "/home");
    const WatchedRun run = startWatched(argv, d.path, environment, gAccount, 20.0);
    endProcess(run.pid);
    return run.ok ? run.firstFrame_ms : NAN;
}

std::vector<std::string> korvexEnvironment(const std::string& directory) {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + directory + "/sound.raw"};
}

// korvex from exec to its title screen, its menu and its rhythm exercise waiting for the answer
// (level 1; the question played), with SDL's disk audio driver.
struct KorvexRun {
    WatchedRun start;
    double newAccountFrame_ms = NAN;        // exec to first frame, the first start in a new account
    CpuUse cpuTitle, cpuMenu, cpuExercise;  // % of one core over kCpuSpan_s
    double peak_mib = NAN;
    int threadsWaiting = 0;
    bool softwareGl = false;
    int exitStatus = -1;
};

constexpr double kCpuSpan_s = 10.0;

// The GPU stack's libraries: a program that loaded one draws through OpenGL.
const std::vector<std::string> kGlLibraries = {"libGL", "libEGL", "dri/", "libgallium", "libLLVM"};

// The home is the one all runs share, as a pupil's account starts korvex again and again.
KorvexRun runKorvex(const std::string& korvex, const std::string& directory, const std::string& home) {
    KorvexRun r;
    std::vector<std::string> environment = korvexEnvironment(directory);
    environment.push_back("HOME=" + home);
    r.start = startWatched({korvex}, directory, environment, gAccount, 10.0);
    if (!r.start.ok) {
        endProcess(r.start.pid);
        return r;
    }
    const pid_t pid = r.start.pid;
    sleepSeconds(1.0);
    r.cpuTitle = cpuOver(pid, kCpuSpan_s);
    clickPagePoint(r.start.window, 100, 300);  // the title's click
    sleepSeconds(1.0);
    r.cpuMenu = cpuOver(pid, kCpuSpan_s);
    clickPagePoint(r.start.window, 212, 20);  // the rhythm exercise, level 1
    sleepSeconds(1.0);
    clickPagePoint(r.start.window, 150, 314);  // START: three beats, 1.5 s
    sleepSeconds(3.0);
    r.threadsWaiting = threadCount(pid);
    r.cpuExercise = cpuOver(pid, kCpuSpan_s);
    r.softwareGl = mapsAny(pid, kGlLibraries);
    r.peak_mib = peakResident_mib(pid);
    r.exitStatus = endProcess(pid);
    return r;
}

// GNU Solfege from exec to its front page, waiting there.
struct PeerRun {
    WatchedRun start;
    double newAccountFrame_ms = NAN;
    CpuUse cpuWaiting;
    double peak_mib = NAN;
    int threadsWaiting = 0;
    bool softwareGl = false;
};

PeerRun runSolfege(const std::string& solfege, const std::string& directory, const std::string& home) {
    PeerRun r;
    r.start = startWatched({solfege}, directory, {"HOME=" + home}, gAccount, 20.0);
    if (!r.start.ok) {
        endProcess(r.start.pid);
        return r;
    }
    sleepSeconds(1.0);
    r.threadsWaiting = threadCount(r.start.pid);
    r.cpuWaiting = cpuOver(r.start.pid, kCpuSpan_s);
    r.softwareGl = mapsAny(r.start.pid, kGlLibraries);
    r.peak_mib = peakResident_mib(r.start.pid);
    endProcess(r.start.pid);
    return r;
}

struct Runs {
    std::vector<KorvexRun> korvex;
    std::vector<PeerRun> peer;
};

// One row of the table: the figure of each run of korvex, and of the peer where it has one.
struct Row {
    std::string measure, unit, target;
    std::function<double(const KorvexRun&)> korvex;
    std::function<double(const PeerRun&)> peer;  // empty: no such figure for the peer
    int decimals = 2;
};

std::vector<Row> programRows() {
    return {
        {"CPU waiting at the title (10 s)", "% of a core", "<= 0.1",
         [](const KorvexRun& r) { return r.cpuTitle.all_percent; },
         [](const PeerRun& r) { return r.cpuWaiting.all_percent; }, 3},
        {"CPU waiting at the menu (10 s)", "% of a core", "<= 0.1",
         [](const KorvexRun& r) { return r.cpuMenu.all_percent; },
         [](const PeerRun& r) { return r.cpuWaiting.all_percent; }, 3},
        {"CPU in an exercise waiting for the answer, blinking (10 s)",
         "% of a core",
         "<= 0.3",
         [](const KorvexRun& r) { return r.cpuExercise.all_percent; },
         {},
         3},
        {"... of which the main thread, at the title", "% of a core", "",
         [](const KorvexRun& r) { return r.cpuTitle.main_percent; },
         [](const PeerRun& r) { return r.cpuWaiting.main_percent; }, 3},
        {"... of which the main thread, at the menu", "% of a core", "",
         [](const KorvexRun& r) { return r.cpuMenu.main_percent; },
         [](const PeerRun& r) { return r.cpuWaiting.main_percent; }, 3},
        {"... of which the main thread, in the exercise",
         "% of a core",
         "",
         [](const KorvexRun& r) { return r.cpuExercise.main_percent; },
         {},
         3},
        {"peak memory (resident)", "MiB", "<= 30", [](const KorvexRun& r) { return r.peak_mib; },
         [](const PeerRun& r) { return r.peak_mib; }, 1},
        {"exec to first frame shown", "ms", "<= 40", [](const KorvexRun& r) { return r.start.firstFrame_ms; },
         [](const PeerRun& r) { return r.start.firstFrame_ms; }, 1},
        {"exec to first frame shown, the first start in a new account", "ms", "",
         [](const KorvexRun& r) { return r.newAccountFrame_ms; },
         [](const PeerRun& r) { return r.newAccountFrame_ms; }, 1},
        {"exec to the window's first mapping", "ms", "", [](const KorvexRun& r) { return r.start.firstMap_ms; },
         [](const PeerRun& r) { return r.start.firstMap_ms; }, 1},
        {"windows mapped at start", "", "1", [](const KorvexRun& r) { return double(r.start.windowsMapped); },
         [](const PeerRun& r) { return double(r.start.windowsMapped); }, 0},
        {"threads while waiting", "", "", [](const KorvexRun& r) { return double(r.threadsWaiting); },
         [](const PeerRun& r) { return double(r.threadsWaiting); }, 0},
        {"OpenGL libraries loaded (1 yes, 0 no)", "", "0", [](const KorvexRun& r) { return double(r.softwareGl); },
         [](const PeerRun& r) { return double(r.softwareGl); }, 0},
    };
}

std::string figure(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void printProgramRows(const Runs& runs) {
    std::printf("| measure | korvex min / median / max | Solfege median | korvex : Solfege | target |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const Row& row : programRows()) {
        std::vector<double> k, p;
        for (const KorvexRun& r : runs.korvex)
            if (r.start.ok && !std::isnan(row.korvex(r))) k.push_back(row.korvex(r));
        if (row.peer)
            for (const PeerRun& r : runs.peer)
                if (r.start.ok && !std::isnan(row.peer(r))) p.push_back(row.peer(r));
        const Spread ks = spreadOf(k), ps = spreadOf(p);
        const std::string unit = row.unit.empty() ? "" : " " + row.unit;
        std::string mine = ks.empty ? "failed"
                                    : figure(ks.min, row.decimals) + " / " + figure(ks.median, row.decimals) + " / " +
                                          figure(ks.max, row.decimals) + unit;
        std::string peer = !row.peer ? "–" : ps.empty ? "failed" : figure(ps.median, row.decimals) + unit;
        std::string ratio = "–";
        if (row.peer && !ks.empty && !ps.empty && ps.median > 0) ratio = figure(ks.median / ps.median, 2);
        std::printf("| %s | %s | %s | %s | %s |\n", row.measure.c_str(), mine.c_str(), peer.c_str(), ratio.c_str(),
                    row.target.c_str());
    }
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// --- 2. The front end in this process ---------------------------------------------------------

struct AskedTone {
    double start_s, frequency_hz, length_s;
};

// Passes every call on to the desktop device and notes the tones the program asked for.
class RecordingDevice : public ForwardingDevice {
public:
    explicit RecordingDevice(DesktopDevice& inner) : ForwardingDevice(inner), inner_(inner) {}
    std::vector<AskedTone> tones;

    void startTone(double start_s, double frequency_hz, double length_s) override {
        if (!tones.empty()) {
            AskedTone& last = tones.back();
            last.length_s = std::min(last.length_s, std::max(0.0, start_s - last.start_s));
        }
        tones.push_back({start_s, frequency_hz, length_s});
        inner_.startTone(start_s, frequency_hz, length_s);
    }
    void silenceTone(double at_s) override {
        if (!tones.empty()) {
            AskedTone& last = tones.back();
            last.length_s = std::min(last.length_s, std::max(0.0, at_s - last.start_s));
        }
        inner_.silenceTone(at_s);
    }

private:
    DesktopDevice& inner_;
};

struct SoundRun {
    bool ok = false;
    double firstFrame_ms = 0;
    double latency_ms = 0;
    int sampleRate = 0;
    std::string renderer;
    std::vector<AskedTone> rhythm, sweep, long659;
    double programMinusSteady = 0;              // program clock minus the monotonic clock
    std::vector<sound_pipe::Session> sessions;  // what the driver wrote, each opening of the device
    int clockRestarts = 0;
    double waitLateness_ms = 0;  // how late a timed wait ended, at most
};

SoundRun playSounds(const std::string& pipePath) {
    SoundRun run;
    if (mkfifo(pipePath.c_str(), 0600) != 0) {
        std::fprintf(stderr, "korvex_bench: cannot make the pipe %s: %s\n", pipePath.c_str(), std::strerror(errno));
        return run;
    }
    sound_pipe::PipeReader reader(pipePath);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", pipePath.c_str(), 1);
    {
        const double created = steadySeconds();
        DesktopDevice desktop;
        run.programMinusSteady = desktop.clockSeconds() - steadySeconds();
        if (!desktop.audio().active()) {
            std::fprintf(stderr, "korvex_bench: no sound: %s\n", desktop.audio().silentReason().c_str());
            return run;
        }
        run.sampleRate = desktop.audio().sampleRate_hz();
        run.latency_ms = desktop.audio().latency_s() * 1e3;
        run.renderer = desktop.rendererName();
        RecordingDevice device(desktop);
        auto ctx = std::make_unique<Context>(device);
        ctx->options.dataDirectories = programDataDirectories();
        startUp(*ctx, "", 1.0);
        while (std::isnan(desktop.firstFrameTime()) && steadySeconds() - created < 10) pollInput(*ctx);
        run.firstFrame_ms = (desktop.firstFrameTime() - run.programMinusSteady - created) * 1e3;

        // As on the title screen: the device runs in silence until it stops; the rhythm starts
        // it again, as an exercise does.
        const double silentFrom = readClock(*ctx);
        while (desktop.audio().deviceOpen() && readClock(*ctx) - silentFrom < 10)
            waitSeconds(*ctx, readClock(*ctx), 0.05);
        waitSeconds(*ctx, readClock(*ctx), 0.2);

        // A rhythm as the exercises play it.
        const double spans[] = {1.0 / 6, 1.0 / 4, 1.0 / 2};
        const double begin = readClock(*ctx);
        for (int i = 0; readClock(*ctx) - begin < 20.0; ++i) {
            const double t0 = readClock(*ctx);
            playTone(*ctx, 440, 1);
            waitSeconds(*ctx, t0, spans[i % 3]);
            run.waitLateness_ms = std::max(run.waitLateness_ms, (readClock(*ctx) - t0 - spans[i % 3]) * 1e3);
        }
        waitSeconds(*ctx, readClock(*ctx), 0.5);
        run.rhythm = device.tones;

        device.tones.clear();
        wrongAnswerSound(*ctx);
        waitSeconds(*ctx, readClock(*ctx), 1.0);
        run.sweep = device.tones;

        device.tones.clear();
        playTone(*ctx, 659, 2.5 * kClockTicksPerSecond);
        waitSeconds(*ctx, readClock(*ctx), 3.0);
        run.long659 = device.tones;

        ctx.reset();
        run.clockRestarts = desktop.audio().clockRestarts();
    }  // the device closes here, and the driver its pipe
    reader.stop();
    run.sessions = reader.sessions();
    run.ok = true;
    return run;
}

// --- The sound file ---------------------------------------------------------------------------

// The driver's clock: when it took each sample position, by the monotonic clock. The driver
// writes its file through a buffer, so the file grows in steps, each when the driver took the
// block that filled the buffer or one block later; so the clock follows the earlier steps. The
// driver paces itself with sleeps that overshoot by varying amounts, so the clock's rate drifts:
// it is a line fitted to the steps within half a second on either side.
struct DriverClock {
    std::vector<double> samples, times;  // growth steps
    double meanRate = 0;                 // samples per second over the whole run
    double wander_s = 0;                 // the clock's largest distance from the mean rate

    // The line through the earlier steps around step i: time = t + (sample - s) * slope.
    void localLine(size_t i, double& t, double& s, double& slope) const {
        size_t from = i, to = i;
        while (from > 0 && times[i] - times[from - 1] <= 0.5) --from;
        while (to + 1 < times.size() && times[to + 1] - times[i] <= 0.5) ++to;
        std::vector<bool> use(to - from + 1, true);
        slope = 1.0 / meanRate;
        for (int pass = 0; pass < 2; ++pass) {
            double ms = 0, mt = 0, n = 0;
            for (size_t k = from; k <= to; ++k)
                if (use[k - from]) {
                    ms += samples[k];
                    mt += times[k];
                    ++n;
                }
            ms /= n;
            mt /= n;
            double sst = 0, sss = 0;
            for (size_t k = from; k <= to; ++k)
                if (use[k - from]) {
                    sst += (samples[k] - ms) * (times[k] - mt);
                    sss += (samples[k] - ms) * (samples[k] - ms);
                }
            if (sss > 0) slope = sst / sss;
            t = mt;
            s = ms;
            // Keep the steps at or below the median distance above the line.
            std::vector<double> residuals;
            for (size_t k = from; k <= to; ++k) residuals.push_back(times[k] - (t + (samples[k] - s) * slope));
            std::vector<double> sorted = residuals;
            std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
            const double median = sorted[sorted.size() / 2];
            for (size_t k = 0; k < residuals.size(); ++k) use[k] = residuals[k] <= median;
        }
    }
    double secondsAt(double sample) const {
        size_t i = static_cast<size_t>(std::lower_bound(samples.begin(), samples.end(), sample) - samples.begin());
        i = std::min(i, samples.size() - 1);
        double t, s, slope;
        localLine(i, t, s, slope);
        return t + (sample - s) * slope;
    }
};

DriverClock measureDriverClock(const std::vector<std::pair<double, double>>& growth) {
    DriverClock c;
    for (const auto& [t, bytes] : growth) {
        if (bytes <= 0 || (!c.samples.empty() && bytes / 2 <= c.samples.back())) continue;
        c.times.push_back(t);
        c.samples.push_back(bytes / 2);
    }
    const size_t n = c.samples.size();
    if (n < 10) return c;
    c.meanRate = (c.samples.back() - c.samples.front()) / (c.times.back() - c.times.front());
    // Leave out the first and last second: the driver's first blocks come in a hurry.
    for (size_t i = 0; i < n; ++i) {
        if (c.times[i] - c.times.front() < 1.0 || c.times.back() - c.times[i] < 1.0) continue;
        const double clock = c.secondsAt(c.samples[i]);
        const double mean = c.times.front() + (c.samples[i] - c.samples.front()) / c.meanRate;
        c.wander_s = std::max(c.wander_s, std::fabs(clock - mean));
    }
    return c;
}

struct Segment {
    int64_t start, end;  // first sound sample; first sample after the tone (its fade excluded)
};

// Sounding stretches: nonzero samples, split at 5 ms of silence. The synthesiser is exactly
// silent between tones, its first sample of a tone is already nonzero, and a tone's end is
// followed by a fade of rampSamples.
std::vector<Segment> findSegments(const std::vector<int16_t>& s, int rate, int rampSamples) {
    std::vector<Segment> segments;
    const int64_t gap = rate / 200;
    int64_t i = 0;
    const auto n = static_cast<int64_t>(s.size());
    while (i < n) {
        while (i < n && s[i] == 0) ++i;
        if (i >= n) break;
        const int64_t start = i;
        int64_t lastSound = i, zeros = 0;
        for (; i < n && zeros < gap; ++i) {
            if (s[i] != 0) {
                lastSound = i;
                zeros = 0;
            } else {
                ++zeros;
            }
        }
        segments.push_back({start, lastSound + 1 - rampSamples + 1});
    }
    return segments;
}

struct TimingErrors {
    double onset_ms = 0, end_ms = 0;
    double spacing_ms = 0;  // of the time between neighbouring onsets
    double latencyMean_ms = 0, latencySpread_ms = 0;
    bool ok = false;
    std::string problem;
};

// Onsets and ends of separate tones against the times asked for, relative to the first onset.
TimingErrors compareTones(const std::vector<Segment>& found, const std::vector<AskedTone>& asked,
                          const DriverClock& clock, double programMinusSteady) {
    TimingErrors e;
    if (found.size() != asked.size()) {
        e.problem = std::to_string(found.size()) + " tones found, " + std::to_string(asked.size()) + " asked for";
        return e;
    }
    const double t0 = clock.secondsAt(static_cast<double>(found[0].start));
    double lo = 1e9, hi = -1e9, sum = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        const double on = clock.secondsAt(static_cast<double>(found[i].start)) - t0;
        const double off = clock.secondsAt(static_cast<double>(found[i].end)) - t0;
        const double askedOn = asked[i].start_s - asked[0].start_s;
        const double askedOff = askedOn + asked[i].length_s;
        e.onset_ms = std::max(e.onset_ms, std::fabs(on - askedOn) * 1e3);
        e.end_ms = std::max(e.end_ms, std::fabs(off - askedOff) * 1e3);
        if (i > 0) {
            const double spacing = on - (clock.secondsAt(static_cast<double>(found[i - 1].start)) - t0);
            const double askedSpacing = asked[i].start_s - asked[i - 1].start_s;
            e.spacing_ms = std::max(e.spacing_ms, std::fabs(spacing - askedSpacing) * 1e3);
        }
        const double latency = clock.secondsAt(static_cast<double>(found[i].start)) + programMinusSteady -
                               asked[i].start_s;
        lo = std::min(lo, latency);
        hi = std::max(hi, latency);
        sum += latency;
    }
    e.latencyMean_ms = sum / found.size() * 1e3;
    e.latencySpread_ms = (hi - lo) * 1e3;
    e.ok = true;
    return e;
}

// The gapless sweep: one sounding stretch. The steps between its tones are found from the wave
// itself: within each step the phase grows at the step's frequency, so a line of that slope is
// fitted to the zero crossings inside each step, and two neighbouring lines meet at the step.
TimingErrors compareSweep(const std::vector<int16_t>& s, const Segment& sweep, const std::vector<AskedTone>& asked,
                          int rate, const DriverClock& clock) {
    TimingErrors e;
    // Zero crossings (sample positions with the fraction), phase 1/2 apart; the wave starts at
    // phase 0 with its high half.
    std::vector<double> crossings;
    for (int64_t i = sweep.start + 1; i < sweep.end; ++i) {
        const double a = s[i - 1], b = s[i];
        if ((a > 0 && b <= 0) || (a < 0 && b >= 0)) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    // The asked step starts, in samples from the sweep's first sample (by the driver's rate).
    const double base = asked[0].start_s;
    std::vector<double> askedStart;
    for (const auto& t : asked) askedStart.push_back(sweep.start + (t.start_s - base) * clock.meanRate);
    const double askedEnd = askedStart.back() + asked.back().length_s * clock.meanRate;
    // Each step's phase line: phase = f/rate * (position - sweep.start) + offset.
    std::vector<double> offsets(asked.size(), NAN);
    const double margin = 0.003 * rate;
    for (size_t k = 0; k < asked.size(); ++k) {
        const double from = askedStart[k] + margin;
        const double to = (k + 1 < asked.size() ? askedStart[k + 1] : askedEnd) - margin;
        const double slope = asked[k].frequency_hz / rate;
        double sum = 0;
        int count = 0;
        for (size_t j = 0; j < crossings.size(); ++j) {
            if (crossings[j] < from || crossings[j] > to) continue;
            sum += 0.5 * (j + 1) - slope * (crossings[j] - sweep.start);
            ++count;
        }
        if (count == 0) {
            e.problem = "no zero crossing inside step " + std::to_string(k);
            return e;
        }
        offsets[k] = sum / count;
    }
    // The found step starts; the first is the sweep's first sample, the end is its end.
    std::vector<double> found{static_cast<double>(sweep.start)};
    for (size_t k = 1; k < asked.size(); ++k) {
        const double f1 = asked[k - 1].frequency_hz / rate, f2 = asked[k].frequency_hz / rate;
        found.push_back(sweep.start + (offsets[k] - offsets[k - 1]) / (f1 - f2));
    }
    for (size_t k = 0; k < asked.size(); ++k) {
        const double err = (clock.secondsAt(found[k]) - clock.secondsAt(found[0])) - (asked[k].start_s - base);
        e.onset_ms = std::max(e.onset_ms, std::fabs(err) * 1e3);
    }
    const double endErr = (clock.secondsAt(static_cast<double>(sweep.end)) - clock.secondsAt(found[0])) -
                          (asked.back().start_s + asked.back().length_s - base);
    e.end_ms = std::fabs(endErr) * 1e3;
    e.ok = true;
    return e;
}

// The strongest component left in the middle of a steady tone once its ideal harmonics are
// fitted and taken out, against the fundamental, dB (sound_measures::residualAfterHarmonics).
double residualLevel_db(const std::vector<int16_t>& s, const Segment& tone, int rate, int frequency,
                        double& strongestAt_hz) {
    const int64_t margin = rate / 10;
    if (tone.end - tone.start <= 2 * margin) return NAN;
    const auto r = sound_measures::residualAfterHarmonics(
        s.data() + tone.start + margin, static_cast<size_t>(tone.end - tone.start - 2 * margin), rate, frequency);
    strongestAt_hz = r.strongestAt_hz;
    return r.strongest_db;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string korvex = std::filesystem::absolute(argc > 1 ? argv[1] : KORVEX_BINARY).string();
    const int runCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "korvex_bench needs an X display; bench/run.sh runs it under Xvfb\n");
        return 2;
    }
    char pattern[] = "/tmp/korvex-bench.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    const std::string directory = dir;
    std::string program = korvex;
    const char* user = std::getenv("KORVEX_BENCH_USER");
    if (user && *user) {
        const passwd* account = getpwnam(user);
        if (!account) {
            std::fprintf(stderr, "korvex_bench: no account %s\n", user);
            return 2;
        }
        gAccount.uid = account->pw_uid;
        gAccount.gid = account->pw_gid;
        // The account may not reach the build: the program and its pictures are copied where it can.
        chmod(directory.c_str(), 0755);
        program = copyOfProgram(korvex, directory + "/program");
        if (program.empty()) return 1;
    }

    std::printf("korvex desktop front end benchmark, %s, %u threads, %d runs", machineName().c_str(),
                std::thread::hardware_concurrency(), runCount);
    if (gAccount.other()) std::printf(", the programs run in the account %s", user);
    std::printf("\n\n");
    std::fflush(stdout);
    const std::string solfege = findOnPath("solfege");
    if (solfege.empty())
        std::fprintf(stderr, "korvex_bench: GNU Solfege is not installed (bench/run.sh installs it)\n");
    // Each program has one home for its measured runs, started in once before them.
    const RunDirectory korvexAccount(directory, "korvex-account"), solfegeAccount(directory, "solfege-account");
    firstStartInNewAccount({program}, korvexAccount.path, "warm-up", korvexEnvironment(korvexAccount.path));
    if (!solfege.empty()) firstStartInNewAccount({solfege}, solfegeAccount.path, "warm-up", {});
    const std::string korvexHome = korvexAccount.path + "/warm-up/home",
                      solfegeHome = solfegeAccount.path + "/warm-up/home";
    Runs runs;
    bool programsOk = true;
    for (int i = 0; i < runCount; ++i) {
        const RunDirectory k(directory, "korvex" + std::to_string(i));
        runs.korvex.push_back(runKorvex(program, k.path, korvexHome));
        KorvexRun& r = runs.korvex.back();
        if (!r.start.ok || r.exitStatus != 0) {
            std::fprintf(stderr, "korvex_bench: run %d of korvex: %s (status %d)\n", i + 1,
                         r.start.ok ? "ended badly" : r.start.problem.c_str(), r.exitStatus);
            programsOk = false;
        }
        r.newAccountFrame_ms = firstStartInNewAccount({program}, k.path, "new-account", korvexEnvironment(k.path));
        if (solfege.empty()) continue;
        const RunDirectory p(directory, "solfege" + std::to_string(i));
        runs.peer.push_back(runSolfege(solfege, p.path, solfegeHome));
        if (!runs.peer.back().start.ok)
            std::fprintf(stderr, "korvex_bench: run %d of Solfege: %s\n", i + 1,
                         runs.peer.back().start.problem.c_str());
        runs.peer.back().newAccountFrame_ms = firstStartInNewAccount({solfege}, p.path, "new-account", {});
    }
    printProgramRows(runs);
    std::printf("\n");
    std::fflush(stdout);

    const SoundRun run = playSounds(directory + "/tones.pipe");
    if (!run.ok) return 1;
    // The openings of the device: its silent start, then the rhythm, the sweep and the tone.
    if (run.sessions.size() != 2) {
        std::fprintf(stderr, "korvex_bench: the device opened %zu times, 2 expected\n", run.sessions.size());
        return 1;
    }
    const sound_pipe::Session& sounding = run.sessions[1];
    const std::vector<int16_t>& samples = sounding.samples;
    const int ramp = std::max(1, run.sampleRate / 1000);
    const std::vector<Segment> segments = findSegments(samples, run.sampleRate, ramp);
    std::vector<std::pair<double, double>> growth;  // (steady seconds, bytes so far)
    for (const auto& [t, count] : sounding.arrivals) growth.emplace_back(t, 2.0 * static_cast<double>(count));
    const DriverClock clock = measureDriverClock(growth);
    if (clock.samples.size() < 10) {
        std::fprintf(stderr, "korvex_bench: the driver hardly wrote\n");
        return 1;
    }
    const size_t nRhythm = run.rhythm.size();
    std::vector<Segment> rhythmFound(segments.begin(), segments.begin() + std::min(nRhythm, segments.size()));
    const TimingErrors rhythm = compareTones(rhythmFound, run.rhythm, clock, run.programMinusSteady);
    TimingErrors sweep;
    double residual = NAN, residualAt = 0;
    if (segments.size() == nRhythm + 2) {
        sweep = compareSweep(samples, segments[nRhythm], run.sweep, run.sampleRate, clock);
        residual = residualLevel_db(samples, segments[nRhythm + 1], run.sampleRate, 659, residualAt);
    } else {
        sweep.problem = std::to_string(segments.size()) + " sounding stretches, " + std::to_string(nRhythm + 2) +
                        " expected (a gap in the sweep?)";
    }

    // As heard: the onsets in the driver's own samples, against the straight line fitted to
    // them over the times asked for, over the whole rhythm and over each bar of 12 attacks.
    double heardWhole_ms = NAN, heardBar_ms = NAN;
    if (rhythmFound.size() == nRhythm && nRhythm >= 12) {
        std::vector<int64_t> onsets;
        for (const Segment& g : rhythmFound) onsets.push_back(g.start);
        const double toMs = 1e3 / run.sampleRate;
        heardWhole_ms = sound_measures::largestOffLine(onsets, run.rhythm, 0, nRhythm) * toMs;
        heardBar_ms = 0;
        for (size_t first = 0; first + 12 <= nRhythm; first += 12)
            heardBar_ms = std::max(heardBar_ms, sound_measures::largestOffLine(onsets, run.rhythm, first, 12) * toMs);
    }

    auto timing = [](const TimingErrors& e, bool ends) {
        char text[96];
        if (!e.ok) return std::string("failed: ") + e.problem;
        std::snprintf(text, sizeof text, ends ? "%.3f ms / %.3f ms" : "%.3f ms", e.onset_ms, e.end_ms);
        return std::string(text);
    };
    std::printf("| measure | figure |\n|---|---|\n");
    std::printf("| start to first frame shown, in this process | %.1f ms |\n", run.firstFrame_ms);
    std::printf("| timed waits (waitSeconds) of the rhythm: largest lateness | %.3f ms |\n", run.waitLateness_ms);
    std::printf(
        "| rhythm, %zu attacks over 20 s, as heard: onsets' largest distance from a straight line, in the driver's "
        "own samples: whole / worst bar of 12 | %.3f ms / %.3f ms |\n",
        nRhythm, heardWhole_ms, heardBar_ms);
    std::printf("| rhythm, against the driver's wall-clock timing: largest onset / end error | %s |\n",
                timing(rhythm, true).c_str());
    std::printf("| rhythm: largest error of the time between neighbouring attacks | %.3f ms |\n", rhythm.spacing_ms);
    std::printf("| wrong-answer sweep, %zu steps: largest step-onset / end error | %s |\n", run.sweep.size(),
                timing(sweep, true).c_str());
    std::printf(
        "| 659 Hz tone: strongest component left once its ideal harmonics are fitted and taken out, the whole band | "
        "%.1f dB (at %.0f Hz) |\n",
        residual, residualAt);
    std::printf("| latency, program time asked for to the driver taking the samples | %.1f ms (spread %.3f ms) |\n",
                rhythm.latencyMean_ms, rhythm.latencySpread_ms);
    std::printf("| the disk driver's clock against the monotonic clock | %+.0f ppm, wandering by %.1f ms |\n",
                (clock.meanRate / run.sampleRate - 1) * 1e6, clock.wander_s * 1e3);
    std::printf("| audio clock restarts after a stall of the driver | %d |\n", run.clockRestarts);
    std::printf(
        "\nRenderer: %s. Scheduled latency: %.1f ms (one audio block and 10 ms); a sound card adds its own\n"
        "buffer. The sound is measured against the disk driver's own clock (see the top of the source).\n",
        run.renderer.c_str(), run.latency_ms);
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
    return programsOk && rhythm.ok && sweep.ok ? 0 : 1;
}
