/*
 * Keeps its state in the context, so each context has its own sequence and the same seed repeats
 * it.
 */
#include "platform/chance.h"

#include <cstring>

namespace {

uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

uint64_t nextRandom(RandomState& r) {
    uint64_t* s = r.s;
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

}  // namespace

void seedRandom(Context& ctx, double seed) {
    uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    // splitMix advances bits at each call, so one seed gives four different words.
    for (auto& word : ctx.platform.random.s) word = splitMix(bits);
}

int randomBelow(Context& ctx, int n) {
    if (n < 1) return 0;
    // The top 53 bits fit a double exactly, giving a value below 1: 0.75 with n = 6 gives 4.
    const double uniform = static_cast<double>(nextRandom(ctx.platform.random) >> 11) * 0x1.0p-53;
    const int value = static_cast<int>(uniform * n);
    return value < n ? value : n - 1;
}
