#include "app/headless_main.h"

#include <iostream>
#include <memory>
#include <optional>

#include "app/stop_signals.h"
#include "headless/headless_device.h"
#include "headless/script_file.h"
#include "headless/tone_files.h"
#include "headless/watchdog.h"
#include "shell/startup.h"

namespace {

// The device that runs the script file (none: an empty script), reading it as the run goes. A
// regular file is read once before, so that a bad line is found before anything runs. Prints
// why there is none.
std::unique_ptr<HeadlessDevice> scriptedDevice(const CommandLine& cl, ScriptFile* file) {
    const std::string name = cl.scriptFile.empty() ? "script" : cl.scriptFile;
    try {
        if (!file) return std::make_unique<HeadlessDevice>(std::string());
        if (!file->opened()) {
            std::cerr << "korvex: cannot read script " << cl.scriptFile << "\n";
            return nullptr;
        }
        if (file->rereadable()) {
            checkEveryLine(ScriptReader(file->pieces(), frontend::KeyBuffer::kCapacity));
            if (!file->rewind()) throw ScriptReadError("cannot read the script again from its start");
        }
        auto device = std::make_unique<HeadlessDevice>(ScriptReader(file->pieces(), frontend::KeyBuffer::kCapacity));
        device->scriptName = name;
        return device;
    } catch (const ScriptError& e) {
        std::cerr << "korvex: " << name << ": " << e.what() << "\n";
    } catch (const ScriptReadError& e) {
        std::cerr << "korvex: " << name << ": " << e.what() << "\n";
    }
    return nullptr;
}

}  // namespace

int runHeadlessCommand(const CommandLine& cl) {
    std::optional<ScriptFile> file;
    if (!cl.scriptFile.empty()) file.emplace(cl.scriptFile);
    std::unique_ptr<HeadlessDevice> device = scriptedDevice(cl, file ? &*file : nullptr);
    if (!device) return 2;
    // The files of the tones are opened before the run starts and written as it goes.
    ToneFiles toneFiles(cl.tonesFile, cl.wavFile);
    for (const std::string& problem : toneFiles.problems()) {
        std::cerr << "korvex: " << problem << "\n";
        return 1;
    }
    device->toneDone = [&toneFiles](const ToneRecord& tone) { toneFiles.add(tone); };
    device->shotsDirectory = cl.shotsDirectory.empty() ? "." : cl.shotsDirectory;
    auto ctx = std::make_unique<Context>(*device, programOptions(cl));
    int status;
    {
        // SIGTERM, SIGINT and SIGHUP end the run at once with status 0, as on the desktop.
        StopSignals signals;
        signals.passTo([&device] { device->requestTerminate(); });
        Watchdog watchdog(*device);
        status = runProgram(*ctx);
    }
    if (status == 0 && ctx->platform.resultsNotRecorded > 0) status = 1;  // a script sees a lost pass
    if (!device->failure.empty()) std::cerr << "korvex: " << device->failure << "\n";
    device->passLastTone();
    toneFiles.finish();
    for (const std::string& problem : toneFiles.problems()) {
        std::cerr << "korvex: " << problem << "\n";
        status = 1;
    }
    return status;
}
