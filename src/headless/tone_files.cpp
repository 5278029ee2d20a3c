/*
 * Turns tones into CSV lines and 16-bit samples, gathers both in memory and passes them to their
 * files in blocks. Each tone is started in the synthesiser before the samples ahead of it are
 * rendered, so tones must be added in order of start. The length of the sound is known only at the
 * end, so finish() renders the tail, fills in the header and commits the files.
 */
#include "headless/tone_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr size_t kWriteBytes = 64 * 1024;  // bytes gathered before they go to the file
constexpr size_t kRenderSamples = 4096;    // samples rendered at a time

// The low byte goes first: 48000 (0xBB80) in 4 bytes becomes 80 BB 00 00.
void putLittleEndian(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
}

// Renders the samples up to (not including) sample `until` onto out.
void renderUntil(Synth& synth, int64_t until, std::string& out) {
    int16_t samples[kRenderSamples];
    while (synth.position < until) {
        // With 5000 samples to go, the blocks are 4096 and then 904.
        const size_t count = static_cast<size_t>(std::min<int64_t>(until - synth.position, kRenderSamples));
        synthRender(synth, samples, count);
        for (size_t i = 0; i < count; ++i) putLittleEndian(out, static_cast<uint16_t>(samples[i]), 2);
    }
}

}  // namespace

std::string toneCsvLine(const ToneRecord& t) {
    char line[96];
    std::snprintf(line, sizeof line, "%.6f,%g,%.6f\n", t.start_s, t.frequency_hz, t.length_s);
    return line;
}

WavRendering::WavRendering() {
    synth.sampleRate_hz = kRate;
}

std::string wavHeader(uint64_t samples) {
    const auto dataBytes = static_cast<uint32_t>(samples * 2);
    std::string out = "RIFF";
    // The size leaves out its own field and the "RIFF" before it, 8 of the 44 header bytes: 48000
    // samples give 96000 + 36.
    putLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, 1, 2);  // mono
    putLittleEndian(out, WavRendering::kRate, 4);
    putLittleEndian(out, WavRendering::kRate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out += "data";
    putLittleEndian(out, dataBytes, 4);
    return out;
}

void wavAddTone(WavRendering& wav, const ToneRecord& t, std::string& out) {
    const int64_t start = std::llround(t.start_s * WavRendering::kRate);
    // The end is rounded from its absolute time, not from the length, so rounding errors do not
    // add up over a run. A start of 0.5 s and a length of 0.25 s give samples 24000 to 36000.
    const int64_t end = std::llround((t.start_s + t.length_s) * WavRendering::kRate);
    wav.synth.voice = t.voice;
    synthStartTone(wav.synth, start, end - start, t.frequency_hz);
    wav.lastSample = std::max(wav.lastSample, end);
    // A later tone starts no earlier than this one: what lies before it is final.
    renderUntil(wav.synth, start, out);
}

uint64_t wavFinish(WavRendering& wav, std::string& out) {
    // Without any tone this still gives the ramp and 4800 samples of silence.
    const int64_t count = wav.lastSample + wav.synth.rampSamples + WavRendering::kRate / 10;
    renderUntil(wav.synth, count, out);
    return static_cast<uint64_t>(count);
}

ToneFiles::ToneFiles(const std::string& csvPath, const std::string& wavPath) {
    csv_.path = csvPath;
    wav_.path = wavPath;
    for (Output* out : {&csv_, &wav_})
        if (!out->path.empty()) out->file.emplace(out->path, 0666, Durability::Regenerable);
    wav_.waiting.assign(WavRendering::kHeaderBytes, '\0');  // written at the end, when the length is known
}

void ToneFiles::flush(Output& out, bool all) {
    if (!out.file) {
        out.waiting.clear();
        return;
    }
    if (!all && out.waiting.size() < kWriteBytes) return;
    // After a write error append() does nothing, yet the bytes are cleared, so memory stays
    // bounded.
    out.file->append(out.waiting);
    out.waiting.clear();
}

void ToneFiles::add(const ToneRecord& tone) {
    if (csv_.file) {
        csv_.waiting += toneCsvLine(tone);
        flush(csv_, false);
    }
    if (wav_.file) {
        wavAddTone(rendering_, tone, wav_.waiting);
        flush(wav_, false);
    }
}

void ToneFiles::finish() {
    if (wav_.file) {
        const uint64_t samples = wavFinish(rendering_, wav_.waiting);
        // In a short run the header's 44 placeholder bytes are still waiting here; flushed after
        // writeAt(), they would overwrite the real header.
        flush(wav_, true);
        wav_.file->writeAt(0, wavHeader(samples));
    }
    flush(csv_, true);
    for (Output* out : {&csv_, &wav_})
        if (out->file) out->file->commit();
}

std::vector<std::string> ToneFiles::problems() const {
    std::vector<std::string> all;
    for (const Output* out : {&csv_, &wav_})
        if (out->file && !out->file->problem().empty())
            all.push_back("cannot write " + out->path + ": " + out->file->problem());
    return all;
}
