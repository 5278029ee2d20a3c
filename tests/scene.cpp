/*
 * Puts the program on a scripted headless device for the tests and turns the recorded tones into
 * CSV or WAV. A Scene keeps its device and context alive for a test to drive in steps, while
 * runHeadless makes one whole run and moves the records out before its device goes away. Lookups
 * by name read the device's list of shots, so they find only what has been captured so far.
 */
#include "scene.h"

#include <stdexcept>

#include "headless/tone_files.h"
#include "shell/startup.h"

Scene::Scene(const std::string& script, const std::string& directory, const FrontMaker& front) : device(script) {
    enter(directory, front);
}

Scene::Scene(std::vector<ScriptStep> steps, const std::string& directory, const FrontMaker& front)
    : device(std::move(steps)) {
    enter(directory, front);
}

void Scene::enter(const std::string& directory, const FrontMaker& front) {
    // The front has to exist before the context, which is built on the front when there is one and
    // on the script's device otherwise.
    if (front) this->front = front(device);
    ProgramOptions options;
    options.directory = directory;
    ctx = std::make_unique<Context>(this->front ? *this->front : static_cast<Device&>(device), std::move(options));
}

const Page& Scene::shot(const std::string& name) const {
    for (const auto& s : device.shots)
        if (s.name == name) return s.page;
    throw std::runtime_error("no shot " + name);
}

bool Scene::hasShot(const std::string& name) const {
    for (const auto& s : device.shots)
        if (s.name == name) return true;
    return false;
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
    // The header depends on the finished samples, so its bytes are held with zeros first and
    // overwritten in place at the end.
    std::string out(WavRendering::kHeaderBytes, '\0');
    for (const auto& t : tones) wavAddTone(wav, t, out);
    out.replace(0, WavRendering::kHeaderBytes, wavHeader(wavFinish(wav, out)));
    return std::vector<uint8_t>(out.begin(), out.end());
}
