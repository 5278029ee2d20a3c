#pragma once
#include <cmath>

// Nearest integer, halves to the even one; values far off the screen are held at +-1e6.
inline int nearest(double v) {
    if (!(v > -1e6)) return -1000000;  // NaN too
    if (v > 1e6) return 1000000;
    return static_cast<int>(std::nearbyint(v));
}
