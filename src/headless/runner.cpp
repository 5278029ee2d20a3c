#include "headless/runner.h"


#include "headless/tone_files.h"
#include "shell/startup.h"

Scene::Scene(const std::string& script, const std::string& directory)
    : device(script), ctx(std::make_unique<Context>(device)) {
    ctx->options.directory = directory;
}

HeadlessResult runHeadless(const HeadlessOptions& options) {
    HeadlessDevice device(options.script);
    device.shotsDirectory = options.shotsDirectory;
    ProgramOptions program;
    program.commandTail = options.commandTail;
    program.seed = options.seed;
    program.directory = options.directory;
    program.dataDirectories = options.dataDirectories;
    auto ctx = std::make_unique<Context>(device, std::move(program));
    HeadlessResult result;
    Watchdog watchdog(device);
    result.exitStatus = runProgram(*ctx);
    result.error = device.failure;
    result.tones = std::move(device.tones);
    result.shots = std::move(device.shots);
    result.texts = std::move(device.texts);
    result.endTime_s = device.now_s();
    result.finalState = ctx->state;
    return result;
}

std::string tonesCsv(const std::vector<ToneRecord>& tones) {
    std::string out;
    for (const auto& t : tones) out += toneCsvLine(t);
    return out;
}

std::vector<uint8_t> tonesWav(const std::vector<ToneRecord>& tones) {
    WavRendering wav;
    std::string out(WavRendering::kHeaderBytes, '\0');
    for (const auto& t : tones) wavAddTone(wav, t, out);
    out.replace(0, WavRendering::kHeaderBytes, wavHeader(wavFinish(wav, out)));
    return std::vector<uint8_t>(out.begin(), out.end());
}
