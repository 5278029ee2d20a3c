#include "app/headless_main.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/data_directories.h"
#include "headless/runner.h"
#include "headless/watchdog.h"
#include "shell/startup.h"

namespace {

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
    ctx->platform.dataDirectories = programDataDirectories();
    ctx->platform.pupilName = pupilName(cl);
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
