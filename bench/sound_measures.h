#pragma once
// Measures of 16-bit sound shared by the sound tests and the benchmarks: its frequency content and how
// clean a steady tone is (its strongest component that is not a harmonic of it, against its
// fundamental, and what is left once its harmonics are fitted and taken out); where its tones
// begin, and how far those onsets stray from a straight line.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound_measures {

inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * M_PI / static_cast<double>(len);
        for (size_t j = 0; j < len / 2; ++j) {
            const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(j));
            for (size_t i = 0; i < n; i += len) {
                const auto u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
            }
        }
    }
}

struct Cleanliness {
    double worst_db = -INFINITY;  // strongest non-harmonic component against the fundamental
    double worstAt_hz = 0;
    double fundamental = 0;  // power of the fundamental's peak bin (0: none found)
};

// kSize samples from `from` on, under a four-term Blackman-Harris window (its side lobes lie
// below -92 dB). Bins within 8 of a multiple of frequency_hz count as the tone's own; every
// other bin from 20 Hz up to below_hz (half the rate when 0) is a fault.
inline Cleanliness measureCleanliness(const int16_t* samples, size_t count, int rate_hz, double frequency_hz,
                                      double below_hz = 0) {
    constexpr size_t kSize = 65536;
    Cleanliness c;
    if (count < kSize) return c;
    std::vector<std::complex<double>> a(kSize);
    const size_t from = (count - kSize) / 2;
    for (size_t i = 0; i < kSize; ++i) {
        const double x = 2 * M_PI * static_cast<double>(i) / (kSize - 1);
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        a[i] = w * samples[from + i];
    }
    fft(a);
    const double binHz = static_cast<double>(rate_hz) / kSize;
    const double top_hz = below_hz > 0 ? below_hz : rate_hz / 2.0;
    double strongest = 0;
    for (size_t k = 1; k < kSize / 2; ++k) {
        const double hz = static_cast<double>(k) * binHz, power = std::norm(a[k]);
        const double harmonic = std::round(hz / frequency_hz);
        const bool own = harmonic >= 1 && std::fabs(hz - harmonic * frequency_hz) < 8 * binHz;
        if (own && harmonic == 1) c.fundamental = std::max(c.fundamental, power);
        if (!own && hz > 20 && hz < top_hz && power > strongest) {
            strongest = power;
            c.worstAt_hz = hz;
        }
    }
    if (c.fundamental > 0) c.worst_db = strongest > 0 ? 10 * std::log10(strongest / c.fundamental) : -300.0;
    return c;
}

// Onsets: the first sound after at least 5 ms of silence (the synthesiser is exactly silent
// between tones and its first sample of a tone is already nonzero).
inline std::vector<int64_t> onsets(const std::vector<int16_t>& s, int rate_hz) {
    std::vector<int64_t> found;
    int64_t zeros = rate_hz;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != 0) {
            if (zeros >= rate_hz / 200) found.push_back(static_cast<int64_t>(i));
            zeros = 0;
        } else {
            ++zeros;
        }
    }
    return found;
}

// The largest distance, in samples, of onsets [first, first + count) from the straight line
// fitted to them against the times asked for (anything with a start_s).
template <typename Asked>
double largestOffLine(const std::vector<int64_t>& found, const std::vector<Asked>& asked, size_t first,
                      size_t count) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double t0 = asked[first].start_s;
    for (size_t i = first; i < first + count; ++i) {
        const double x = asked[i].start_s - t0, y = static_cast<double>(found[i] - found[first]);
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double n = static_cast<double>(count);
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), intercept = (sy - slope * sx) / n;
    double largest = 0;
    for (size_t i = first; i < first + count; ++i) {
        const double x = asked[i].start_s - t0, y = static_cast<double>(found[i] - found[first]);
        largest = std::max(largest, std::fabs(y - (intercept + slope * x)));
    }
    return largest;
}

// How clean a steady tone is once its own harmonics are taken out: the odd harmonics of the
// ideal square (and a constant) fitted to the samples by least squares and subtracted, so
// that what is left is only what the tone should not hold, and no window's leakage of the
// harmonics themselves sets the floor. The fit runs over a whole number of the tone's periods
// that is also a whole number of samples (rate / gcd(frequency, rate) samples, as many times
// as fit into count), where the harmonics are exactly orthogonal and their least-squares fit
// is their projection. The residual's strongest component (under a four-term Blackman-Harris
// window, from 20 Hz up) and its whole power are given against the fitted fundamental, and so
// is each fitted harmonic: the tone's own shape.
struct Residual {
    double strongest_db = NAN;  // the residual's strongest component against the fundamental
    double strongestAt_hz = 0;
    double total_db = NAN;            // the residual's whole power against the fundamental's
    size_t span = 0;                  // the samples fitted
    std::vector<double> harmonic_db;  // odd harmonic k at [(k - 1) / 2], against the fundamental
};

template <typename Sample>
Residual residualAfterHarmonics(const Sample* samples, size_t count, int rate_hz, int frequency_hz) {
    Residual r;
    if (frequency_hz <= 0 || rate_hz <= 0) return r;
    int a = rate_hz, b = frequency_hz;
    while (b != 0) a %= b, std::swap(a, b);
    const size_t period = static_cast<size_t>(rate_hz / a);  // samples of a whole number of periods
    const size_t n = count / period * period;
    if (n == 0) return r;
    r.span = n;
    const size_t from = (count - n) / 2;
    std::vector<double> x(n);
    double mean = 0;
    for (size_t i = 0; i < n; ++i) mean += x[i] = static_cast<double>(samples[from + i]);
    mean /= static_cast<double>(n);
    for (double& v : x) v -= mean;
    double fundamental = 0;
    std::vector<double> amplitudes;
    std::vector<double> fit(n, 0.0);
    for (int k = 1; static_cast<double>(k) * frequency_hz < rate_hz / 2.0; k += 2) {
        double c = 0, s = 0;
        for (size_t i = 0; i < n; ++i) {
            // The phase reduced exactly: k f i / rate in whole turns dropped.
            const double turns = std::fmod(static_cast<double>(k) * frequency_hz * static_cast<double>(i), rate_hz);
            c += x[i] * std::cos(2 * M_PI * turns / rate_hz);
            s += x[i] * std::sin(2 * M_PI * turns / rate_hz);
        }
        c *= 2.0 / static_cast<double>(n);
        s *= 2.0 / static_cast<double>(n);
        if (k == 1) fundamental = std::hypot(c, s);
        amplitudes.push_back(std::hypot(c, s));
        for (size_t i = 0; i < n; ++i) {
            const double turns = std::fmod(static_cast<double>(k) * frequency_hz * static_cast<double>(i), rate_hz);
            fit[i] += c * std::cos(2 * M_PI * turns / rate_hz) + s * std::sin(2 * M_PI * turns / rate_hz);
        }
    }
    if (!(fundamental > 0)) return r;
    for (double amplitude : amplitudes)
        r.harmonic_db.push_back(amplitude > 0 ? 20 * std::log10(amplitude / fundamental) : -400.0);
    double residualPower = 0;
    for (size_t i = 0; i < n; ++i) {
        x[i] -= fit[i];
        residualPower += x[i] * x[i];
    }
    r.total_db = 10 * std::log10(residualPower / static_cast<double>(n) / (fundamental * fundamental / 2));
    size_t size = 1;
    while (size < n) size <<= 1;
    std::vector<std::complex<double>> spectrum(size);
    double windowSum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        spectrum[i] = w * x[i];
        windowSum += w;
    }
    fft(spectrum);
    const double binHz = static_cast<double>(rate_hz) / static_cast<double>(size);
    double strongest = 0;
    for (size_t k = 1; k < size / 2; ++k) {
        const double hz = static_cast<double>(k) * binHz;
        const double amplitude = 2 * std::abs(spectrum[k]) / windowSum;
        if (hz > 20 && amplitude > strongest) {
            strongest = amplitude;
            r.strongestAt_hz = hz;
        }
    }
    r.strongest_db = strongest > 0 ? 20 * std::log10(strongest / fundamental) : -400.0;
    return r;
}

}  // namespace sound_measures
