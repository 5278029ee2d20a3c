/*
 * Plays a script of input against the program on a simulated clock counted in microseconds, so
 * waits take no real time. Reading the pointer, a key or the clock first runs the steps that are
 * due, and waits and keyboard polls move the clock through advanceTo, which stops at each step's
 * time on the way. Steps change the input state or record the shown page. The end of the script, a
 * bad line or a failed write leaves through a thrown ProgramEnd with code 0, 2 or 1.
 */
#include "headless/headless_device.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "headless/output_file.h"
#include "headless/png.h"
#include "headless/text_readback.h"

namespace {

constexpr int64_t kPollStep_us = 1000;

int64_t toMicroseconds(double s) {
    // Rounds up so that a wait does not end before its deadline; the small subtraction absorbs
    // floating-point noise. 1.2 microseconds become 2, while 500000.0001 stays 500000.
    return static_cast<int64_t>(std::ceil(s * 1e6 - 1e-3));
}

std::string joinPath(const std::string& dir, const std::string& file) {
    if (dir.empty() || dir == "." || file.front() == '/') return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

}  // namespace

HeadlessDevice::HeadlessDevice(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

HeadlessDevice::HeadlessDevice(std::string script) : script_(std::move(script)) {
    checkEveryLine(ScriptReader(script_));  // every line is looked at before the run starts
    reader_.emplace(script_);
}

// Nothing is checked ahead here, so a bad line comes to light in haveStep, when the run reaches
// it.
HeadlessDevice::HeadlessDevice(ScriptReader reader) : reader_(std::move(reader)) {}

bool HeadlessDevice::haveStep() {
    // Refills the list one line at a time once it is used up. It loops because a line may yield no
    // steps.
    while (nextStep_ >= steps_.size()) {
        if (ended_ || !reader_) return false;
        steps_.clear();
        nextStep_ = 0;
        try {
            if (!reader_->readLine(steps_)) ended_ = true;
        } catch (const std::runtime_error& e) {  // a bad line, or the script could not be read
            failure = scriptName + ": " + e.what();
            throw ProgramEnd{2};
        }
    }
    return true;
}

void HeadlessDevice::advanceTo(int64_t target_us) {
    // Steps due before the target happen at their own times. Told to end, the wait ends here.
    while (!terminate_ && haveStep() && nextStep_us_ <= target_us) {
        // The clock moves only forward; a step whose time has passed runs at the present time.
        if (nextStep_us_ > now_us_) now_us_ = nextStep_us_;
        runDueSteps();
    }
    if (terminate_) return;
    if (target_us > now_us_) now_us_ = target_us;
    runDueSteps();
}

// Each step first looks for an order to end: the program then ends as it does when told to,
// however many steps fall due at the same time.
void HeadlessDevice::runDueSteps() {
    while (haveStep() && nextStep_us_ <= now_us_) {
        if (terminate_) return;
        // Taken out and counted before it runs, because an End step clears steps_ while it is
        // being carried out.
        ScriptStep step = std::move(steps_[nextStep_++]);
        scriptLine_ = step.line;
        runStep(step);
        ++stepsRun_;
    }
    // A script that closes with a Wait keeps the program running until that wait is over, since
    // nextStep_us_ then still lies ahead.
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
    failure = "cannot write " + path + ": " + problem;
    throw ProgramEnd{1};
}

void HeadlessDevice::runStep(ScriptStep& step) {
    switch (step.kind) {
        // Only the due time moves, and the steps behind it wait for it. Two waits of 0.25 s from
        // time 0 put what follows them at 500000.
        case StepKind::Wait: nextStep_us_ = now_us_ + toMicroseconds(step.seconds); break;
        case StepKind::Move: movePointer(step.x, step.y); break;
        case StepKind::Down: buttons_.press(step.button); break;
        case StepKind::Up: buttons_.release(step.button); break;
        case StepKind::Key:
            // Flipped as the key is pressed, not when the program takes it.
            if (step.insertKey) insert_ = !insert_;
            keys_.push(step.key);
            break;
        case StepKind::Type:
            // Each char is passed on as its byte value, with no decoding; the cast keeps codes
            // above 127 positive.
            for (const char c : step.text) keys_.push(frontend::characterKey(static_cast<uint8_t>(c)));
            break;
        case StepKind::Shift: shift_ = step.shiftFlags; break;
        case StepKind::Shot: {
            const Page& page = shownPage();
            // With no directory set, results stay in memory for the caller instead of going to
            // files.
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
            // Making the due time now lets the check at the end of runDueSteps end the program at
            // once, even if lines remain unread.
            nextStep_us_ = now_us_;
            break;
    }
}

PointerReading HeadlessDevice::readPointer() {
    lastCall_ = "readPointer";
    // Steps due now come first, so that a move or press at this very moment is part of this
    // reading.
    runDueSteps();
    return {x_, y_, buttons_.read()};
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
    runDueSteps();
    const KeyPress key = keys_.take();
    // The key was taken before time moves, so one that falls due during this step is left for the
    // next poll.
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
    // Reading the clock runs what is due but does not itself move time on.
    runDueSteps();
    return now_us_ / 1e6;
}

void HeadlessDevice::startTone(double start_s, double frequency_hz, double length_s) {
    lastCall_ = "startTone";
    if (!tones.empty()) {
        ToneRecord& last = tones.back();
        // One tone sounds at a time, so the new one cuts the last. A tone from 1.0 s lasting 0.5 s
        // is cut to 0.2 s by one starting at 1.2 s.
        if (last.start_s + last.length_s > start_s) last.length_s = std::max(0.0, start_s - last.start_s);
    }
    passLastTone();
    tones.push_back({start_s, frequency_hz, length_s, voice_});
}

// startTone calls this once the last tone has its final length, because until then a silence may
// still shorten it. Without a toneDone receiver the tones simply collect in the list.
void HeadlessDevice::passLastTone() {
    if (!toneDone || tones.empty()) return;
    toneDone(tones.back());
    tones.clear();
}

void HeadlessDevice::silenceTone(double at_s) {
    lastCall_ = "silenceTone";
    if (tones.empty()) return;
    ToneRecord& last = tones.back();
    if (last.start_s + last.length_s > at_s) last.length_s = std::max(0.0, at_s - last.start_s);
}

void HeadlessDevice::showPage(const Page& page, uint64_t) {
    // Keeps the address, so the page must outlive its use here, and a shot records what the page
    // holds when the shot is taken.
    page_ = &page;
}

// A wait within a loop goes through idle, so that a device that adapts idle (a clock of its
// own) adapts both; only the buttons tell them apart.
void HeadlessDevice::idle(double deadline_s) {
    // The flag is cleared before the wait begins, so a ProgramEnd thrown from the wait cannot
    // leave it set.
    timedWait(deadline_s, std::exchange(withinLoop_, false));
}

void HeadlessDevice::idleWithinLoop(double deadline_s) {
    withinLoop_ = true;
    idle(deadline_s);
    withinLoop_ = false;
}

void HeadlessDevice::timedWait(double deadline_s, bool withinLoop) {
    lastCall_ = withinLoop ? "idleWithinLoop" : "idle";
    const int64_t deadline_us = toMicroseconds(deadline_s);
    // A deadline already reached leaves the buttons polling and runs no steps.
    if (deadline_us <= now_us_) return;
    // Presses due before the wait are run while latching is still on; those that begin in
    // advanceTo below come after it is off, unless the wait is within a loop.
    frontend::timedWaitBegins(buttons_, withinLoop, [this] { runDueSteps(); });
    advanceTo(deadline_us);
}

void HeadlessDevice::awaitInput(double) {
    // The poll before it already moved time on by its step.
}

bool HeadlessDevice::takeCloseRequest() {
    return false;
}

bool HeadlessDevice::terminateRequested() {
    // The same flag makes advanceTo and runDueSteps return early, so the program gets control back
    // and can ask here.
    return terminate_;
}
