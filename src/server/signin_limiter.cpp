#include "server/signin_limiter.h"

#include <algorithm>

namespace {
// So many keys are kept at most; the oldest quiet ones are forgotten beyond.
constexpr size_t kKeptKeys = 10000;
}

int64_t waitAfter(int count) {
    if (count < kFreeFailures) return 0;
    const int doublings = std::min(count - kFreeFailures, 6);
    return std::min<int64_t>(kLongestWait_s, int64_t{1} << doublings);
}

int64_t SigninLimiter::waitFor(const std::string& key, int64_t now_s) {
    std::lock_guard lock(mutex_);
    forgetQuiet(now_s);
    const auto it = failures_.find(key);
    if (it == failures_.end()) return 0;
    return std::max<int64_t>(0, it->second.last_s + waitAfter(it->second.count) - now_s);
}

void SigninLimiter::failed(const std::string& key, int64_t now_s) {
    std::lock_guard lock(mutex_);
    forgetQuiet(now_s);
    if (failures_.size() >= kKeptKeys) forgetOld(now_s);
    Failures& f = failures_[key];
    ++f.count;
    f.last_s = now_s;
}

void SigninLimiter::succeeded(const std::string& key) {
    std::lock_guard lock(mutex_);
    failures_.erase(key);
}

size_t SigninLimiter::keptKeys() {
    std::lock_guard lock(mutex_);
    return failures_.size();
}

// At most once a second: a flood of tries from many addresses does not pay for a scan each.
void SigninLimiter::forgetQuiet(int64_t now_s) {
    if (now_s < nextForget_s_) return;
    nextForget_s_ = now_s + 1;
    std::erase_if(failures_, [now_s](const auto& entry) { return now_s - entry.second.last_s > kFailuresKept_s; });
}

void SigninLimiter::forgetOld(int64_t now_s) {
    std::erase_if(failures_, [now_s](const auto& entry) { return now_s - entry.second.last_s > 2 * kLongestWait_s; });
    if (failures_.size() < kKeptKeys) return;
    const auto oldest = std::min_element(failures_.begin(), failures_.end(), [](const auto& a, const auto& b) {
        return a.second.last_s < b.second.last_s;
    });
    failures_.erase(oldest);
}
