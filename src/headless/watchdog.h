#pragma once
// Stops a headless run that makes no progress for a while of real time: neither program time
// moves nor a script step runs (a loop that never polls would otherwise block whoever started
// it). It prints where the run hung and ends the process with status 3. Its thread ends as
// soon as the watchdog is destroyed.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "headless/headless_device.h"

class Watchdog {
public:
    explicit Watchdog(const HeadlessDevice& device, double patience_s = 10.0);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch();
    const HeadlessDevice& device_;
    double patience_s_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};
