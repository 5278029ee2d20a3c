#include "app/headless_main.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "headless/runner.h"
#include "shell/startup.h"

namespace {

// Stops a run whose program time has not moved for 10 s of real time: a loop that never
// polls would otherwise block whoever started it.
class Watchdog {
public:
    explicit Watchdog(const HeadlessDevice& device) : device_(device), thread_([this] { watch(); }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }

private:
    void watch() {
        using namespace std::chrono;
        int64_t seen = device_.now_us();
        auto since = steady_clock::now();
        while (!done_) {
            std::this_thread::sleep_for(milliseconds(50));
            const int64_t now = device_.now_us();
            if (now != seen) {
                seen = now;
                since = steady_clock::now();
            } else if (steady_clock::now() - since > seconds(10)) {
                std::fprintf(stderr,
                             "korvex: hung: program time stopped at %.3f s for 10 s of real time "
                             "(last device call %s, after script line %d)\n",
                             now / 1e6, device_.lastCall(), device_.scriptLine());
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }
    const HeadlessDevice& device_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

bool writeBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

int runHeadlessCommand(const CommandLine& cl) {
    std::string script;
    if (!cl.scriptFile.empty()) {
        std::ifstream in(cl.scriptFile, std::ios::binary);
        if (!in) {
            std::cerr << "korvex: cannot read script " << cl.scriptFile << "\n";
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        script = text.str();
    }
    std::vector<ScriptStep> steps;
    try {
        steps = parseScript(script);
    } catch (const ScriptError& e) {
        std::cerr << "korvex: " << (cl.scriptFile.empty() ? "script" : cl.scriptFile) << ": " << e.what() << "\n";
        return 2;
    }
    HeadlessDevice device(std::move(steps));
    device.shotsDirectory = cl.shotsDirectory.empty() ? "." : cl.shotsDirectory;
    auto ctx = std::make_unique<Context>(device);
    int status;
    {
        Watchdog watchdog(device);
        status = runProgram(*ctx, cl.tail, cl.seed ? *cl.seed : NAN);
    }
    if (!cl.tonesFile.empty()) {
        const std::string csv = tonesCsv(device.tones);
        if (!writeBytes(cl.tonesFile, csv.data(), csv.size())) std::cerr << "korvex: cannot write " << cl.tonesFile << "\n";
    }
    if (!cl.wavFile.empty()) {
        const auto wav = tonesWav(device.tones);
        if (!writeBytes(cl.wavFile, wav.data(), wav.size())) std::cerr << "korvex: cannot write " << cl.wavFile << "\n";
    }
    return status;
}
