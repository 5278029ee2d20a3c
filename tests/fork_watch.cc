// Preloaded into korvex by the desktop smoke test (LD_PRELOAD): for each fork() the process
// makes, writes a line to the file $KORVEX_FORK_LOG with the number of threads the process had
// started by then. A child forked while another thread held a lock (the allocator's, say) waits
// on that lock for ever if it takes it before it execs, as D-Bus's child does.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> threadsStarted{0};

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create create = next<Create>("pthread_create");
    const int result = create(thread, attr, start, arg);
    if (result == 0) ++threadsStarted;
    return result;
}

extern "C" pid_t fork() {
    using Fork = pid_t (*)();
    static const Fork realFork = next<Fork>("fork");
    if (const char* log = std::getenv("KORVEX_FORK_LOG")) {
        const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            dprintf(fd, "fork after %d threads started\n", threadsStarted.load());
            close(fd);
        }
    }
    return realFork();
}
