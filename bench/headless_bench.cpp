// The headless runner's benchmark: what a run costs, measured from outside the program.
//
//   korvex_headless_bench [KORVEX]     (by default the program built beside this benchmark)
//
// 1. An empty script, run 200 times: the wall time of each run, from starting the process to
//    reaping it (the program starts, finds the script over, ends its watchdog and exits):
//    min, median, 90th percentile and max.
// 2. Scripts that ask much of the runner, each run once: its wall time, its peak memory
//    (maximum resident set) and its exit status (3 would be a run called hung).
// 3. Peak memory against run length, each length run 3 times: rhythm questions answered one
//    after the other with --tones and --wav (the tones and their samples go to their files as
//    they come), and scripts of many megabytes (read as the run goes): min, median and max of
//    the peak memory and of the wall time. Flat memory is what is asked of the runner.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunFigures {
    double wall_ms = 0;
    long peakMemory_kb = 0;
    int status = -1;
};

// Runs the program headless on the script in dir, its output to /dev/null, under /usr/bin/time,
// which gives the program's peak memory: a process forked from this benchmark would count this
// benchmark's own memory at the fork as its peak (Linux keeps it over exec), while one forked
// from the small time program counts only its own.
RunFigures runOnce(const std::string& korvex, const fs::path& dir, const std::string& script,
                   const std::vector<std::string>& more = {}) {
    const std::string peakFile = (dir / "peak.txt").string();
    std::vector<std::string> args = {"/usr/bin/time", "-f",       "%M",   "-o",      peakFile,    korvex,
                                     "--headless",    "--script", script, "--shots", dir.string()};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunFigures figures;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return figures;
    }
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    figures.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::ifstream peak(peakFile);  // a line on a status other than 0, then the peak in KiB
    for (std::string line; std::getline(peak, line);) figures.peakMemory_kb = std::atol(line.c_str());
    figures.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return figures;
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string repeated(const std::string& line, int count) {
    std::string out;
    out.reserve(line.size() * count);
    for (int i = 0; i < count; ++i) out += line;
    return out;
}

std::string numbered(const char* format, int count, int names) {
    std::string out;
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, format, i % names);
        out += line;
    }
    return out;
}

// The rhythm exercise at menu level 0, questions answered one after the other (START, listen,
// a box).
std::string rhythmQuestions(int count) {
    return "wait 0.5\nkey Enter\nwait 0.5\nclick 207 15\nwait 0.5\n" +
           repeated("click 150 314\nwait 2.5\nclick 500 63\nwait 1.5\n", count);
}

// A script of about that many megabytes: pointer moves and short waits.
std::string scriptOfMegabytes(int megabytes) {
    const std::string line = "move 100 100\nwait 0.001\n";
    return "wait 0.5\n" + repeated(line, static_cast<int>((static_cast<size_t>(megabytes) << 20) / line.size()));
}

struct Spread {
    double min, median, max;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// Runs the script made for each length kRepeats times; prints the spread of the peak memory and
// of the wall time.
void memoryAgainstLength(const std::string& korvex, const fs::path& dir, const char* unit,
                         const std::vector<int>& lengths, std::string (*script)(int),
                         const std::vector<std::string>& more) {
    constexpr int kRepeats = 3;
    for (int length : lengths) {
        writeText(dir / "load.txt", script(length));
        std::vector<double> memory, wall;
        int status = 0;
        for (int i = 0; i < kRepeats; ++i) {
            const RunFigures f = runOnce(korvex, dir, (dir / "load.txt").string(), more);
            memory.push_back(f.peakMemory_kb / 1024.0);
            wall.push_back(f.wall_ms / 1000.0);
            status = std::max(status, f.status);
        }
        const Spread m = spreadOf(memory), w = spreadOf(wall);
        std::printf("%8d %-10s peak memory %6.1f / %6.1f / %6.1f MB   wall %7.2f / %7.2f / %7.2f s   status %d\n",
                    length, unit, m.min, m.median, m.max, w.min, w.median, w.max, status);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string korvex = argc > 1 ? argv[1] : KORVEX_BINARY;
    const fs::path dir = fs::temp_directory_path() / ("korvex-headless-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    writeText(dir / "empty.txt", "");
    constexpr int kRuns = 200;
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) times.push_back(runOnce(korvex, dir, (dir / "empty.txt").string()).wall_ms);
    std::sort(times.begin(), times.end());
    std::printf("empty script, %d runs: min %.1f ms, median %.1f ms, 90th percentile %.1f ms, max %.1f ms\n", kRuns,
                times.front(), times[kRuns / 2], times[kRuns * 9 / 10], times.back());

    // Each script is made just before its run, so that this process stays small.
    struct Load {
        const char* what;
        std::string (*script)();
    };
    const Load loads[] = {
        {"empty script", [] { return std::string(); }},
        {"2,000 shots, 10 ms apart", [] { return "wait 0.5\n" + numbered("shot s%d.png\nwait 0.01\n", 2000, 2000); }},
        {"1,500 shots in a row", [] { return "wait 0.5\n" + numbered("shot s%d.png\n", 1500, 10); }},
        {"a type line of 20 MB", [] { return "wait 0.5\ntype " + std::string(20 << 20, 'a') + "\nwait 1\n"; }},
        {"1,000,000 key lines", [] { return "wait 0.5\n" + repeated("key a\n", 1000000) + "wait 1\n"; }},
        {"500,000 click lines", [] { return "wait 0.5\n" + repeated("click 5 5 right\n", 500000); }},
    };
    std::printf("%-28s %10s %14s %7s\n", "script", "wall", "peak memory", "status");
    for (const Load& load : loads) {
        writeText(dir / "load.txt", load.script());
        const RunFigures f = runOnce(korvex, dir, (dir / "load.txt").string());
        std::printf("%-28s %8.0f ms %11.1f MB %7d\n", load.what, f.wall_ms, f.peakMemory_kb / 1024.0, f.status);
    }

    std::printf("peak memory against run length, 3 runs each (min / median / max):\n");
    const std::string tones = (dir / "t.csv").string(), wav = (dir / "t.wav").string();
    memoryAgainstLength(korvex, dir, "questions", {100, 300, 1000}, rhythmQuestions,
                        {"--tones", tones, "--wav", wav});
    memoryAgainstLength(korvex, dir, "questions", {1000, 3000}, rhythmQuestions, {"--tones", tones});
    memoryAgainstLength(korvex, dir, "MB script", {1, 10, 90}, scriptOfMegabytes, {});
    fs::remove_all(dir);
    return 0;
}
