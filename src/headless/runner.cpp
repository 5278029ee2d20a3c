/*
 * Joins device, context and watchdog for one scripted run, and turns the recorded tones into CSV
 * or WAV. runHeadless sets up the context before runProgram and collects the device's records
 * after it. tonesWav places the tones by sample number, has the synthesiser render them in one go,
 * then writes the header and samples byte by byte.
 */
#include "headless/runner.h"

#include <cmath>
#include <cstdio>

#include "platform/synth.h"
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
    // Declared after device, so it is destroyed first: its thread has ended before the device it
    // reads goes.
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
    char line[96];
    for (const auto& t : tones) {
        std::snprintf(line, sizeof line, "%.6f,%g,%.6f\n", t.start_s, t.frequency_hz, t.length_s);
        out += line;
    }
    return out;
}

std::vector<uint8_t> tonesWav(const std::vector<ToneRecord>& tones) {
    constexpr int kRate = 48000;
    Synth synth;
    synth.sampleRate_hz = kRate;
    int64_t lastSample = 0;
    for (const auto& t : tones) {
        // Both ends are rounded rather than the length, so adjoining tones neither gap nor
        // overlap: two of 0.10001 s take samples 0 to 4800 and 4800 to 9601.
        const int64_t start = std::llround(t.start_s * kRate);
        const int64_t end = std::llround((t.start_s + t.length_s) * kRate);
        synthStartTone(synth, start, end - start, t.frequency_hz);
        lastSample = std::max(lastSample, end);
    }
    // Leaves room after the last tone for the ramp and a tenth of a second, 4800 samples; with no
    // tones this tail is all there is.
    const size_t count = static_cast<size_t>(lastSample + synth.rampSamples + kRate / 10);
    std::vector<int16_t> samples(count);
    synthRender(synth, samples.data(), samples.size());
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* s) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(s[i]));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(count * 2);
    tag("RIFF");
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the data
    // header make 36.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
    return out;
}
