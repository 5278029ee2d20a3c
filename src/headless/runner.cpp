#include "headless/runner.h"

#include <cmath>

#include "headless/tone_files.h"
#include "shell/startup.h"

Scene::Scene(const std::string& script, const std::string& directory)
    : device(script), ctx(std::make_unique<Context>(device)) {
    ctx->platform.directory = directory;
}

HeadlessResult runHeadless(const HeadlessOptions& options) {
    HeadlessDevice device(options.script);
    device.shotsDirectory = options.shotsDirectory;
    auto ctx = std::make_unique<Context>(device);
    ctx->platform.directory = options.directory;
    ctx->platform.dataDirectories = options.dataDirectories;
    HeadlessResult result;
    Watchdog watchdog(device);
    result.exitStatus = runProgram(*ctx, options.commandTail, options.seed ? *options.seed : NAN);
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
