#include "app/headless_main.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/data_directories.h"
#include "app/stop_signals.h"
#include "headless/output_file.h"
#include "headless/runner.h"
#include "headless/watchdog.h"
#include "shell/startup.h"

namespace {

// The whole stream, read in pieces into a string that grows only as far as it must.
std::string readAll(std::istream& in) {
    std::string text;
    if (in.seekg(0, std::ios::end)) {
        const std::streamoff size = in.tellg();
        if (size > 0) text.reserve(static_cast<size_t>(size));
        in.seekg(0);
    }
    in.clear();
    char piece[1 << 16];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) text.append(piece, static_cast<size_t>(in.gcount()));
    return text;
}

// Prints the message for an output file that cannot be written; true when it can.
bool writable(const std::string& path) {
    const std::string problem = outputFileProblem(path);
    if (problem.empty()) return true;
    std::cerr << "korvex: cannot write " << path << ": " << problem << "\n";
    return false;
}

bool writeResult(const std::string& path, std::string_view bytes) {
    const std::string problem = writeOutputFile(path, bytes);
    if (problem.empty()) return true;
    std::cerr << "korvex: cannot write " << path << ": " << problem << "\n";
    return false;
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
        script = readAll(in);
    }
    std::unique_ptr<HeadlessDevice> device;
    try {
        device = std::make_unique<HeadlessDevice>(std::move(script));
    } catch (const ScriptError& e) {
        std::cerr << "korvex: " << (cl.scriptFile.empty() ? "script" : cl.scriptFile) << ": " << e.what() << "\n";
        return 2;
    }
    // The files written after the run are looked at before it starts.
    for (const std::string* file : {&cl.tonesFile, &cl.wavFile})
        if (!file->empty() && !writable(*file)) return 1;
    device->shotsDirectory = cl.shotsDirectory.empty() ? "." : cl.shotsDirectory;
    auto ctx = std::make_unique<Context>(*device);
    ctx->platform.dataDirectories = programDataDirectories();
    ctx->platform.pupilName = pupilName(cl);
    ctx->platform.languageAsked = cl.language;
    int status;
    {
        // SIGTERM, SIGINT and SIGHUP end the run at once with status 0, as on the desktop.
        StopSignals signals;
        signals.passTo([&device] { device->requestTerminate(); });
        Watchdog watchdog(*device);
        status = runProgram(*ctx, cl.tail, cl.seed ? *cl.seed : NAN);
    }
    if (status == 0 && ctx->platform.resultsNotRecorded > 0) status = 1;  // a script sees a lost pass
    if (!device->failure.empty()) std::cerr << "korvex: " << device->failure << "\n";
    if (!cl.tonesFile.empty() && !writeResult(cl.tonesFile, tonesCsv(device->tones))) status = 1;
    if (!cl.wavFile.empty()) {
        const std::vector<uint8_t> wav = tonesWav(device->tones);
        if (!writeResult(cl.wavFile, {reinterpret_cast<const char*>(wav.data()), wav.size()})) status = 1;
    }
    return status;
}
