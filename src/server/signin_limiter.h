#pragma once
// Sign-in failures slow the next tries down, per login and per address: after five failures
// each try must wait twice as long as the one before, up to a minute. A key's failures are
// forgotten a quarter of an hour after its last one, at anyone's next try.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

constexpr int kFreeFailures = 5;
constexpr int64_t kLongestWait_s = 60;
constexpr int64_t kFailuresKept_s = 15 * 60;

class SigninLimiter {
public:
    // Seconds until the key may try again; 0 when it may now.
    int64_t waitFor(const std::string& key, int64_t now_s);
    void failed(const std::string& key, int64_t now_s);
    void succeeded(const std::string& key);
    size_t keptKeys();

private:
    struct Failures {
        int count = 0;
        int64_t last_s = 0;
    };
    void forgetQuiet(int64_t now_s);
    void forgetOld(int64_t now_s);

    std::mutex mutex_;
    std::map<std::string, Failures> failures_;
    int64_t nextForget_s_ = 0;  // when the quiet keys are next looked for
};

// The wait after count failures.
int64_t waitAfter(int count);
