#include "headless/headless_device.h"

#include <algorithm>
#include <cmath>

#include "headless/text_readback.h"
#include "platform/png.h"

namespace {

constexpr int64_t kPollStep_us = 1000;

int64_t toMicroseconds(double s) {
    return static_cast<int64_t>(std::ceil(s * 1e6 - 1e-3));
}

std::string joinPath(const std::string& dir, const std::string& file) {
    if (dir.empty() || file.front() == '/') return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}

}  // namespace

HeadlessDevice::HeadlessDevice(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

void HeadlessDevice::advanceTo(int64_t target_us) {
    // Steps due before the target happen at their own times.
    while (nextStep_ < steps_.size() && nextStep_us_ <= target_us) {
        if (nextStep_us_ > now_us_) now_us_ = nextStep_us_;
        runDueSteps();
    }
    if (target_us > now_us_) now_us_ = target_us;
    runDueSteps();
}

void HeadlessDevice::runDueSteps() {
    while (nextStep_ < steps_.size() && nextStep_us_ <= now_us_) {
        const ScriptStep& step = steps_[nextStep_++];
        scriptLine_ = step.line;
        runStep(step);
    }
    if (nextStep_ >= steps_.size() && now_us_ >= nextStep_us_) throw ProgramEnd{0};  // the script is over
}

void HeadlessDevice::runStep(const ScriptStep& step) {
    switch (step.kind) {
        case StepKind::Wait: nextStep_us_ = now_us_ + toMicroseconds(step.seconds); break;
        case StepKind::Move: movePointer(step.x, step.y); break;
        case StepKind::Down: buttons_ |= step.button; break;
        case StepKind::Up: buttons_ &= ~step.button; break;
        case StepKind::Key:
            keys_.push_back(step.key);
            if (step.insertKey) insert_ = !insert_;
            break;
        case StepKind::Shift: shift_ = step.shiftFlags; break;
        case StepKind::Shot: {
            NamedPage shot{step.file, page_ ? *page_ : Page{}};
            if (!shotsDirectory.empty()) writePagePng(joinPath(shotsDirectory, step.file), shot.page);
            shots.push_back(std::move(shot));
            break;
        }
        case StepKind::Text: {
            NamedText text{step.file, readTextRows(page_ ? *page_ : Page{})};
            if (!shotsDirectory.empty()) {
                std::string all;
                for (const auto& row : text.rows) all += row + "\n";
                std::FILE* f = std::fopen(joinPath(shotsDirectory, step.file).c_str(), "wb");
                if (f) {
                    std::fwrite(all.data(), 1, all.size(), f);
                    std::fclose(f);
                }
            }
            texts.push_back(std::move(text));
            break;
        }
        case StepKind::End:
            nextStep_ = steps_.size();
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
    runDueSteps();
    KeyPress key;
    if (nextKey_ < keys_.size()) key = keys_[nextKey_++];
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
        if (last.start_s + last.length_s > start_s) last.length_s = std::max(0.0, start_s - last.start_s);
    }
    tones.push_back({start_s, frequency_hz, length_s});
}

void HeadlessDevice::silenceTone(double at_s) {
    lastCall_ = "silenceTone";
    if (tones.empty()) return;
    ToneRecord& last = tones.back();
    if (last.start_s + last.length_s > at_s) last.length_s = std::max(0.0, at_s - last.start_s);
}

void HeadlessDevice::showPage(const Page& page, uint64_t) {
    page_ = &page;
}

void HeadlessDevice::idle(double deadline_s) {
    lastCall_ = "idle";
    const int64_t deadline_us = toMicroseconds(deadline_s);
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
