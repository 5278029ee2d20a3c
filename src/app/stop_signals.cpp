#include "app/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe the handler writes to; -1 while no StopSignals lives.
std::atomic<int> signalPipe{-1};

void onStopSignal(int) {
    const int saved = errno;
    const int fd = signalPipe.load();
    const char byte = 1;
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // The pipe is full: a signal is already waiting there.
    }
    errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot catch signals: no pipe");
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    ::fcntl(writeEnd_, F_SETFL, O_NONBLOCK);  // the handler never blocks
    int none = -1;
    if (!signalPipe.compare_exchange_strong(none, writeEnd_)) {
        ::close(readEnd_);
        ::close(writeEnd_);
        throw std::logic_error("signals are already caught");
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESTART;  // what the program was doing goes on undisturbed
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
    for (size_t i = 0; i < kStopSignals.size(); ++i) {
        if (sigaction(kStopSignals[i], nullptr, &old_[i]) != 0 || old_[i].sa_handler == SIG_IGN) continue;
        installed_[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
    }
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < kStopSignals.size(); ++i)
        if (installed_[i]) sigaction(kStopSignals[i], &old_[i], nullptr);
    signalPipe.store(-1);
    ::close(writeEnd_);  // the catcher's read ends: its thread returns
    if (thread_.joinable()) thread_.join();
    ::close(readEnd_);
}

void StopSignals::passTo(std::function<void()> onSignal) {
    std::lock_guard<std::mutex> lock(mutex_);
    onSignal_ = std::move(onSignal);
    if (caught_ && onSignal_) onSignal_();
    if (onSignal_ && !thread_.joinable()) thread_ = std::thread([this] { watch(); });
}

void StopSignals::watch() {
    for (;;) {
        char byte;
        const ssize_t n = ::read(readEnd_, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        caught_ = true;
        if (onSignal_) onSignal_();
    }
}
