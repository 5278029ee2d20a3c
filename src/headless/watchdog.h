#pragma once
// Stops a headless run whose program time has not moved for a while of real time: a loop
// that never polls would otherwise block whoever started it. It prints where the run hung
// and ends the process with status 3.

#include <atomic>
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
    std::atomic<bool> done_{false};
    std::thread thread_;
};
