/*
 * Holds device calls back until opened() reports how the window's opening ended. Each forwarding
 * method passes waitOpen() first, then hands its arguments unchanged to the base class. The mutex
 * guards the outcome, and an atomic flag spares calls the lock after a success.
 */
#include "desktop/window_opening.h"

void OpeningWindowDevice::opened(std::exception_ptr failure) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = failure;
        settled_ = true;
    }
    // Set only on success: after a failure it stays false, so each later call takes the lock and
    // throws again instead of being forwarded.
    if (!failure) open_ = true;
    done_.notify_all();
}

void OpeningWindowDevice::waitOpen() {
    if (open_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate lets a call arriving after opened() return without needing the notification,
    // and sends spurious wake-ups back to waiting.
    done_.wait(lock, [this] { return settled_; });
    if (failure_) std::rethrow_exception(failure_);
}

PointerReading OpeningWindowDevice::readPointer() {
    waitOpen();
    return ForwardingDevice::readPointer();
}

void OpeningWindowDevice::movePointer(int x, int y) {
    waitOpen();
    ForwardingDevice::movePointer(x, y);
}

KeyPress OpeningWindowDevice::takeKey() {
    waitOpen();
    return ForwardingDevice::takeKey();
}

int OpeningWindowDevice::shiftFlags() {
    waitOpen();
    return ForwardingDevice::shiftFlags();
}

bool OpeningWindowDevice::insertToggle() {
    waitOpen();
    return ForwardingDevice::insertToggle();
}

void OpeningWindowDevice::startTone(double start_s, double frequency_hz, double length_s) {
    waitOpen();
    ForwardingDevice::startTone(start_s, frequency_hz, length_s);
}

void OpeningWindowDevice::silenceTone(double at_s) {
    waitOpen();
    ForwardingDevice::silenceTone(at_s);
}

void OpeningWindowDevice::awaitSound(double deadline_s) {
    waitOpen();
    ForwardingDevice::awaitSound(deadline_s);
}

void OpeningWindowDevice::idle(double deadline_s) {
    waitOpen();
    ForwardingDevice::idle(deadline_s);
}

void OpeningWindowDevice::idleWithinLoop(double deadline_s) {
    waitOpen();
    ForwardingDevice::idleWithinLoop(deadline_s);
}

void OpeningWindowDevice::awaitInput(double deadline_s) {
    waitOpen();
    ForwardingDevice::awaitInput(deadline_s);
}

bool OpeningWindowDevice::takeCloseRequest() {
    waitOpen();
    return ForwardingDevice::takeCloseRequest();
}

// Waits as well, so a stop request is seen here only once the opening has settled.
bool OpeningWindowDevice::terminateRequested() {
    waitOpen();
    return ForwardingDevice::terminateRequested();
}
