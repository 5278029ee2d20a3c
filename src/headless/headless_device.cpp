/*
 * Replays a script of input against virtual time and records the tones, shots and texts that
 * result. Device calls that read input or the clock first run the steps already due; takeKey and
 * idle also move time on through advanceTo, which stops at each step's own time. Wait steps set
 * nextStep_us_, the time before which no further step runs. The run ends by throwing ProgramEnd,
 * with 0 when the script is over and 1 when an output cannot be written.
 */
#include "headless/headless_device.h"

#include <algorithm>
#include <cmath>

#include "headless/output_file.h"
#include "headless/text_readback.h"
#include "platform/png.h"

namespace {

constexpr int64_t kPollStep_us = 1000;

// Rounds up so that a wait does not end early, with a slack of a thousandth of a microsecond for
// floating-point noise: 1500.0000001 stays 1500, while 1500.4 becomes 1501.
int64_t toMicroseconds(double s) {
    return static_cast<int64_t>(std::ceil(s * 1e6 - 1e-3));
}

// An absolute file name ignores dir; "out" and "a.png" give "out/a.png".
std::string joinPath(const std::string& dir, const std::string& file) {
    if (dir.empty() || dir == "." || file.front() == '/') return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

}  // namespace

HeadlessDevice::HeadlessDevice(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

HeadlessDevice::HeadlessDevice(std::string script) : script_(std::move(script)) {
    ScriptReader check(script_);  // every line is looked at before the run starts
    for (std::vector<ScriptStep> line; check.readLine(line);) line.clear();
    reader_.emplace(script_);
}

// Reads on until a line yields a step, since a line may yield none. Without a reader, the steps
// given to the constructor are all there is.
bool HeadlessDevice::haveStep() {
    while (nextStep_ >= steps_.size()) {
        if (ended_ || !reader_) return false;
        steps_.clear();
        nextStep_ = 0;
        if (!reader_->readLine(steps_)) ended_ = true;
    }
    return true;
}

// With a step due at 500 and a target of 1000, time stops at 500 for the step and then goes on to
// 1000. Time never moves back.
void HeadlessDevice::advanceTo(int64_t target_us) {
    // Steps due before the target happen at their own times.
    while (haveStep() && nextStep_us_ <= target_us) {
        if (nextStep_us_ > now_us_) now_us_ = nextStep_us_;
        runDueSteps();
    }
    if (target_us > now_us_) now_us_ = target_us;
    runDueSteps();
}

void HeadlessDevice::runDueSteps() {
    while (haveStep() && nextStep_us_ <= now_us_) {
        // The step is moved out and counted off first, because an End step clears steps_ and
        // resets nextStep_ while it runs.
        ScriptStep step = std::move(steps_[nextStep_++]);
        scriptLine_ = step.line;
        runStep(step);
        ++stepsRun_;
    }
    // A wait at the end of the script is still served: the program runs on until nextStep_us_
    // before it is ended. An empty script ends at the first call that gets here.
    if (!haveStep() && now_us_ >= nextStep_us_) throw ProgramEnd{0};  // the script is over
}

const Page& HeadlessDevice::shownPage() const {
    static const Page kBlank{};
    return page_ ? *page_ : kBlank;
}

void HeadlessDevice::writeOutput(const std::string& file, std::string_view bytes) {
    const std::string path = joinPath(shotsDirectory, file);
    const std::string problem = writeOutputFile(path, bytes);
    if (problem.empty()) return;
    // Set before the throw, so that the reason can be read after the run has ended.
    failure = "cannot write " + path + ": " + problem;
    throw ProgramEnd{1};
}

void HeadlessDevice::runStep(ScriptStep& step) {
    switch (step.kind) {
        // Only a wait moves nextStep_us_, so the steps between two waits all happen at the same
        // program time.
        case StepKind::Wait: nextStep_us_ = now_us_ + toMicroseconds(step.seconds); break;
        case StepKind::Move: movePointer(step.x, step.y); break;
        case StepKind::Down: buttons_ |= step.button; break;
        case StepKind::Up: buttons_ &= ~step.button; break;
        case StepKind::Key:
            // An extended key takes two entries, 0 and its scan code: F10 goes in as 0, 68.
            // takeKey relies on this pairing.
            keys_.push_back(step.key.character);
            if (step.key.character == 0) keys_.push_back(step.key.scanCode);
            if (step.insertKey) insert_ = !insert_;
            break;
        case StepKind::Type: keys_.insert(keys_.end(), step.text.begin(), step.text.end()); break;
        case StepKind::Shift: shift_ = step.shiftFlags; break;
        case StepKind::Shot: {
            const Page& page = shownPage();
            if (shotsDirectory.empty()) {
                shots.push_back({step.file, page});
                break;
            }
            const std::vector<uint8_t> png = encodeIndexedPng(page.data(), kScreenWidth, kScreenHeight);
            writeOutput(step.file, {reinterpret_cast<const char*>(png.data()), png.size()});
            break;
        }
        case StepKind::Text: {
            NamedText text{step.file, readTextRows(shownPage())};
            if (shotsDirectory.empty()) {
                texts.push_back(std::move(text));
                break;
            }
            std::string all;
            for (const auto& row : text.rows) all += row + "\n";
            writeOutput(step.file, all);
            break;
        }
        case StepKind::End:
            ended_ = true;
            steps_.clear();
            nextStep_ = 0;
            // With no steps left and this time already reached, runDueSteps ends the run as soon
            // as this step returns.
            nextStep_us_ = now_us_;
            break;
    }
}

PointerReading HeadlessDevice::readPointer() {
    lastCall_ = "readPointer";
    runDueSteps();
    return {x_, y_, buttons_};
}

void HeadlessDevice::movePointer(int x, int y) {
    x_ = std::clamp(x, 0, kScreenWidth - 1);
    y_ = std::clamp(y, 0, kScreenHeight - 1);
}

void HeadlessDevice::setPointerVisible(bool visible) {
    pointerVisible_ = visible;
}

KeyPress HeadlessDevice::takeKey() {
    lastCall_ = "takeKey";
    // Keys due now are queued before the buffer is read; those that fall due during the poll's own
    // step wait for the next poll.
    runDueSteps();
    KeyPress key;
    if (!keys_.empty()) {
        key = {true, keys_.front(), 0};
        keys_.pop_front();
        if (key.character == 0 && !keys_.empty()) {
            key.scanCode = keys_.front();
            keys_.pop_front();
        }
    }
    advanceTo(now_us_ + kPollStep_us);  // each poll of the keyboard moves time on
    return key;
}

int HeadlessDevice::shiftFlags() {
    return shift_;
}

bool HeadlessDevice::insertToggle() {
    return insert_;
}

double HeadlessDevice::clockSeconds() {
    lastCall_ = "clockSeconds";
    runDueSteps();
    return now_us_ / 1e6;
}

void HeadlessDevice::startTone(double start_s, double frequency_hz, double length_s) {
    lastCall_ = "startTone";
    if (!tones.empty()) {
        ToneRecord& last = tones.back();
        // One tone sounds at a time, so a new one cuts the last: a tone at 1.0 s lasting 0.5 s
        // keeps 0.2 s when another starts at 1.2 s.
        if (last.start_s + last.length_s > start_s) last.length_s = std::max(0.0, start_s - last.start_s);
    }
    tones.push_back({start_s, frequency_hz, length_s});
}

void HeadlessDevice::silenceTone(double at_s) {
    lastCall_ = "silenceTone";
    if (tones.empty()) return;
    ToneRecord& last = tones.back();
    // Only the last tone can reach past at_s, as startTone has cut the earlier ones. A tone that
    // was to start after at_s stays recorded with length 0.
    if (last.start_s + last.length_s > at_s) last.length_s = std::max(0.0, at_s - last.start_s);
}

void HeadlessDevice::showPage(const Page& page, uint64_t) {
    // Only the address is kept, so the page must outlive its use here, and a later shot shows what
    // it holds by then.
    page_ = &page;
}

void HeadlessDevice::idle(double deadline_s) {
    lastCall_ = "idle";
    const int64_t deadline_us = toMicroseconds(deadline_s);
    // A deadline already reached returns at once, without running steps.
    if (deadline_us > now_us_) advanceTo(deadline_us);
}

void HeadlessDevice::awaitInput(double) {
    // The poll before it already moved time on by its step.
}

bool HeadlessDevice::takeCloseRequest() {
    return false;
}

bool HeadlessDevice::terminateRequested() {
    return terminate_;
}
