#pragma once
// SDL's disk audio driver writing into a pipe that a benchmark reads: the samples of each
// opening of the device, and when each chunk of them arrived. A pipe, not a file: the driver
// opens its file afresh (empty) each time the device starts again, and the front end stops the
// device in silence.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sound_pipe {

inline double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the driver wrote between one opening of the device and its closing.
struct Session {
    std::vector<int16_t> samples;
    std::vector<std::pair<double, size_t>> arrivals;  // (steady seconds, samples so far)
    // The steady time at which the driver handed over sample n. The driver writes through a
    // buffer of its own (4096 bytes), so its writes arrive in chunks; each arrival is the
    // moment the chunk's last sample was handed over, and the samples between two arrivals
    // were handed over evenly between them.
    double takenAt(int64_t n) const {
        for (size_t k = 0; k < arrivals.size(); ++k) {
            const auto [t, count] = arrivals[k];
            if (static_cast<int64_t>(count) <= n) continue;
            if (k == 0) {
                const double rate = arrivals.size() > 2 ? (arrivals[arrivals.size() - 2].second - count) /
                                                              (arrivals[arrivals.size() - 2].first - t)
                                                        : 48000.0;
                return t - (static_cast<double>(count) - 1 - n) / rate;
            }
            const auto [t0, count0] = arrivals[k - 1];
            return t0 + (t - t0) * (static_cast<double>(n + 1 - static_cast<int64_t>(count0)) / (count - count0));
        }
        return NAN;
    }
};

// Reads the pipe the disk driver writes to, one session per opening of the device.
class PipeReader {
public:
    explicit PipeReader(std::string path) : path_(std::move(path)), thread_([this] { read(); }) {}
    ~PipeReader() { stop(); }
    void stop() {
        if (!thread_.joinable()) return;
        done_ = true;
        // A reader waiting for the next writer is let go by a writer that opens and closes.
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        thread_.join();
    }
    std::vector<Session> sessions() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sessions_;
    }

private:
    void read() {
        while (!done_) {
            const int fd = open(path_.c_str(), O_RDONLY);
            if (fd < 0) return;
            Session s;
            char buffer[65536];
            size_t pending = 0;  // an odd byte carried over
            unsigned char odd = 0;
            for (;;) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0) break;
                const double now = steadySeconds();
                for (ssize_t i = 0; i < got; ++i) {
                    const auto byte = static_cast<unsigned char>(buffer[i]);
                    if (pending == 0) {
                        odd = byte;
                        pending = 1;
                    } else {
                        s.samples.push_back(static_cast<int16_t>(odd | (byte << 8)));
                        pending = 0;
                    }
                }
                s.arrivals.emplace_back(now, s.samples.size());
            }
            close(fd);
            if (!s.samples.empty()) {
                std::lock_guard<std::mutex> lock(mutex_);
                sessions_.push_back(std::move(s));
            }
        }
    }
    std::string path_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::vector<Session> sessions_;
    std::thread thread_;
};

}  // namespace sound_pipe
