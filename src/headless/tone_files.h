#pragma once
// The tones that sounded in a run, as the CSV lines of --tones and the WAV file of --wav, made a
// tone at a time as the run passes them on, so that neither the tones nor their samples are
// kept for the whole run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "headless/headless_device.h"
#include "platform/files.h"
#include "platform/synth.h"

// One CSV line: start,frequency,length (seconds of program time, Hz).
std::string toneCsvLine(const ToneRecord& tone);

// The tones rendered by the synthesiser, each in the voice it sounded in: 16-bit mono WAV at
// 48 kHz, its samples made as the tones come (in the order they sounded) and given out as soon
// as no later tone can change them.
struct WavRendering {
    static constexpr int kRate = 48000;
    static constexpr size_t kHeaderBytes = 44;
    WavRendering();
    Synth synth;
    int64_t lastSample = 0;  // where the last tone ends
};

// The header of a WAV file of that many samples.
std::string wavHeader(uint64_t samples);
// Adds the next tone and appends the samples before its start to out (little-endian).
void wavAddTone(WavRendering& wav, const ToneRecord& tone, std::string& out);
// Appends the rest: up to the end of the last tone, its fade and a tenth of a second of
// silence. Returns the count of all the samples.
uint64_t wavFinish(WavRendering& wav, std::string& out);

// The files of --tones and --wav written as the run goes, each through a temporary file put in
// place when the run ends.
class ToneFiles {
public:
    // An empty path: no such file. Each file is opened at once: problems() says which could not be.
    ToneFiles(const std::string& csvPath, const std::string& wavPath);
    void add(const ToneRecord& tone);
    // Writes the rest and puts the files in place.
    void finish();
    // "cannot write FILE: why" for each file that cannot be or could not be written.
    std::vector<std::string> problems() const;

private:
    struct Output {
        std::string path;
        std::optional<FileReplacement> file;
        std::string waiting;  // bytes not yet written
    };
    void flush(Output& out, bool all);

    Output csv_, wav_;
    WavRendering rendering_;
};
