#pragma once
// The title page drawn while the window opens. SDL spends most of its opening waiting for the
// window system's answers, so the program's start-up (the language, the pictures, the title
// page) runs meanwhile on a thread of its own, through a device that lets pass at once only the
// calls that need no window (the clock, the page to show, the pointer's visibility). Any other
// call waits until the window is open, and fails as the opening failed.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/forwarding_device.h"

class OpeningWindowDevice : public ForwardingDevice {
public:
    explicit OpeningWindowDevice(Device& inner) : ForwardingDevice(inner) {}

    // The window is open (failure empty) or could not be opened (failure: what its opening threw).
    void opened(std::exception_ptr failure);

    PointerReading readPointer() override;
    void movePointer(int x, int y) override;
    KeyPress takeKey() override;
    int shiftFlags() override;
    bool insertToggle() override;
    void startTone(double start_s, double frequency_hz, double length_s) override;
    void silenceTone(double at_s) override;
    void awaitSound(double deadline_s) override;
    void idle(double deadline_s) override;
    void idleWithinLoop(double deadline_s) override;
    void awaitInput(double deadline_s) override;
    bool takeCloseRequest() override;
    bool terminateRequested() override;

private:
    void waitOpen();

    std::atomic<bool> open_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    bool settled_ = false;
    std::exception_ptr failure_;
};
