#pragma once
// Sign-in failures slow the next tries down, per login and per address: after five failures
// each try must wait twice as long as the one before, up to a minute.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

constexpr int kFreeFailures = 5;
constexpr int64_t kLongestWait_s = 60;

class SigninLimiter {
public:
    // Seconds until the key may try again; 0 when it may now.
    int64_t waitFor(const std::string& key, int64_t now_s);
    void failed(const std::string& key, int64_t now_s);
    void succeeded(const std::string& key);

private:
    struct Failures {
        int count = 0;
        int64_t last_s = 0;
    };
    void forgetOld(int64_t now_s);

    std::mutex mutex_;
    std::map<std::string, Failures> failures_;
};

// The wait after count failures.
int64_t waitAfter(int count);
