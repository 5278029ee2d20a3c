/*
 * Works out how long a key must wait from the failure count and last failure time in the store,
 * holding no state itself; callers pass the clock in.
 */
#include "server/signin_limiter.h"

#include <algorithm>

// Five failures give 1 s, six 2 s, ten 32 s; eleven would give 64 s and is cut to 60. Limiting the
// doublings to 6 also keeps the shift from overflowing.
int64_t waitAfter(int count) {
    if (count < kFreeFailures) return 0;
    const int doublings = std::min(count - kFreeFailures, 6);
    return std::min<int64_t>(kLongestWait_s, int64_t{1} << doublings);
}

int64_t SigninLimiter::waitFor(const std::string& key, int64_t now_s) {
    const SigninFailures f = store_.signinFailures(key);
    if (f.count == 0 || now_s - f.last_s > kFailuresKept_s) return 0;
    // Seven failures, the last at 100, asked at 101: 100 + 4 - 101 leaves 3 s.
    return std::max<int64_t>(0, f.last_s + waitAfter(f.count) - now_s);
}

void SigninLimiter::failed(const std::string& key, int64_t now_s) {
    store_.signinFailed(key, now_s, now_s - kFailuresKept_s);
}

void SigninLimiter::succeeded(const std::string& key) {
    store_.signinSucceeded(key);
}

void SigninLimiter::forgetQuiet(int64_t now_s) {
    store_.forgetSigninFailures(now_s - kFailuresKept_s);
}
