#pragma once
// Sign-in failures slow the next tries down, per login and per address: after five failures
// each try must wait twice as long as the one before, up to a minute. The failures are kept in
// the store, so that every server process on one database counts them alike; a key's failures
// are forgotten a quarter of an hour after its last one.

#include <cstdint>
#include <string>

#include "server/store.h"

constexpr int kFreeFailures = 5;
constexpr int64_t kLongestWait_s = 60;
constexpr int64_t kFailuresKept_s = 15 * 60;  // a key quiet for that long starts afresh

class SigninLimiter {
public:
    explicit SigninLimiter(Store& store) : store_(store) {}

    // Seconds until the key may try again; 0 when it may now.
    int64_t waitFor(const std::string& key, int64_t now_s);
    void failed(const std::string& key, int64_t now_s);
    void succeeded(const std::string& key);
    // Removes the counts of every key quiet for longer than kFailuresKept_s, whether or not
    // that key ever tries again.
    void forgetQuiet(int64_t now_s);

private:
    Store& store_;
};

// The wait after count failures.
int64_t waitAfter(int count);
