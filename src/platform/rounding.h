#pragma once
#include <cmath>

// Nearest integer, halves to the even one.
inline int nearest(double v) {
    return static_cast<int>(std::nearbyint(v));
}
