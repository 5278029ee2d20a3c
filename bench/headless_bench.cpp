// The headless runner's benchmark: what a run costs, measured from outside the program.
//
//   korvex_headless_bench [KORVEX]     (by default the program built beside this benchmark)
//
// 1. An empty script, run 200 times: the wall time of each run, from starting the process to
//    reaping it (the program starts, finds the script over, ends its watchdog and exits):
//    min, median, 90th percentile and max.
// 2. Scripts that ask much of the runner, each run once: its wall time, its peak memory
//    (maximum resident set) and its exit status (3 would be a run called hung).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Runs the program headless on the script in dir, its output to /dev/null. A forked child
// starts its peak-memory count afresh at exec (a spawned one sharing this process's memory until
// exec would count this benchmark's own peak).
RunFigures runOnce(const std::string& korvex, const fs::path& dir, const std::string& script) {
    std::vector<std::string> args = {korvex, "--headless", "--script", script, "--shots", dir.string()};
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
        execv(korvex.c_str(), argv.data());
        _exit(127);
    }
    int raw = 0;
    rusage usage{};
    wait4(pid, &raw, 0, &usage);
    figures.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    figures.peakMemory_kb = usage.ru_maxrss;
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
    fs::remove_all(dir);
    return 0;
}
