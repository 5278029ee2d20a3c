#pragma once
// The random generator: xoshiro256**, seeded from a real number.

#include "platform/context.h"

void seedRandom(Context& ctx, double seed);
// An integer 0..n-1, each equally likely: floor(uniform [0, 1) * n). n < 1 gives 0.
int randomBelow(Context& ctx, int n);
