#include "platform/locked_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>
#include <thread>

namespace {

// A FIFO is opened without waiting for a reader; the O_NONBLOCK stays without effect on a
// regular file.
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// How often a file replaced or removed by another program while this one waited for its lock
// is opened again.
constexpr int kMostOpens = 5;

std::string errorText(int error) {
    return std::generic_category().message(error);
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why a file of the folder cannot be made there, or "" when it can: the folder's permission
// bits are respected also by a user whom the system would let write anyway.
std::string folderRefusal(const std::string& directory) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) return errorText(errno);
    if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, directory.c_str(), W_OK, AT_EACCESS) != 0)
        return "the folder is read-only";
    return "";
}

// Whether the file's permission bits keep this user from writing it: none grants a write, or
// it is the user's own and the owner's bit grants none.
bool readOnlyFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0222) == 0 || (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0);
}

std::string openFailure(const std::string& path, int error) {
    if (error == ELOOP) return "it is a symbolic link, which is not written through";
    if (error == ENXIO || error == EISDIR) return "it is not a regular file";
    if (error == EACCES && readOnlyFile(path)) return "the file is read-only";
    return errorText(error);
}

struct Opened {
    int fd = -1;
    std::string reason;
};

Opened openForAppend(const std::string& path, unsigned newFileMode) {
    int fd = ::open(path.c_str(), kOpenFlags);
    if (fd < 0 && errno == ENOENT) {
        if (std::string refusal = folderRefusal(directoryOf(path)); !refusal.empty()) return {-1, refusal};
        fd = ::open(path.c_str(), kOpenFlags | O_CREAT, static_cast<mode_t>(newFileMode & 0777));
    }
    if (fd < 0) return {-1, openFailure(path, errno)};
    struct stat st {};
    std::string refusal;
    if (::fstat(fd, &st) != 0) refusal = errorText(errno);
    else if (!S_ISREG(st.st_mode)) refusal = "it is not a regular file";
    else if ((st.st_mode & 0222) == 0) refusal = "the file is read-only";
    if (refusal.empty()) return {fd, ""};
    ::close(fd);
    return {-1, refusal};
}

struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
};

enum class LockTry { Held, Busy, Failed };

// One try of the exclusive lock of the whole file. The lock belongs to the open file (not to
// the process), so two programs of one process exclude each other too; a kernel without such
// locks gets the process's record lock.
LockTry tryLock(int fd, int& command, int& error) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, command, &lock) == 0) return LockTry::Held;
        error = errno;
        if (error == EINTR) continue;
        if (error == EINVAL && command == F_OFD_SETLK) {
            command = F_SETLK;
            continue;
        }
        return error == EACCES || error == EAGAIN ? LockTry::Busy : LockTry::Failed;
    }
}

void unlock(int fd, int command) {
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, command, &lock);
}

// Waits up to wait.lock_s for the lock, trying it again every few milliseconds (at times of
// this program's own, so that programs that wait together do not try in step).
std::string takeLock(int fd, int& command, const AppendWait& wait) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait.lock_s));
    std::minstd_rand chance(static_cast<unsigned>(::getpid()) * 2654435761u + static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    for (;;) {
        int error = 0;
        switch (tryLock(fd, command, error)) {
            case LockTry::Held: return "";
            case LockTry::Failed: return "it cannot be locked: " + errorText(error);
            case LockTry::Busy: break;
        }
        if (Clock::now() >= deadline) {
            char text[80];
            std::snprintf(text, sizeof text, "another program held its lock for more than %g s", wait.lock_s);
            return text;
        }
        if (wait.whileWaiting) wait.whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + chance() % 10));
    }
}

bool writeAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Whether path still names the file that fd holds open (it was not replaced or removed while
// this program waited for the lock).
bool stillThere(const std::string& path, int fd) {
    struct stat held {}, there {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

enum class Outcome { Written, Failed, Again };

// Under the lock: the header when the file is empty, the record, the sync; a failure takes
// back what was written.
Outcome appendHeld(const std::string& path, int fd, std::string_view header, std::string_view record,
                   std::string& reason) {
    if (!stillThere(path, fd)) return Outcome::Again;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = errorText(errno);
        return Outcome::Failed;
    }
    std::string bytes;
    if (st.st_size == 0) bytes = header;
    bytes += record;
    const bool written = writeAll(fd, bytes);
    if (written && (::fsync(fd) == 0 || errno == EINVAL)) return Outcome::Written;
    reason = errorText(errno);
    if (::ftruncate(fd, st.st_size) != 0) reason += " (and part of the record may be left in the file)";
    return Outcome::Failed;
}

}  // namespace

AppendResult appendLocked(const std::string& path, std::string_view header, std::string_view record,
                          const AppendWait& wait, unsigned newFileMode) {
    for (int opens = 0; opens < kMostOpens; ++opens) {
        const Opened file = openForAppend(path, newFileMode);
        if (file.fd < 0) return {false, file.reason};
        const Closer closer{file.fd};  // also when whileWaiting throws; closing lets go of the lock
        int command = F_OFD_SETLK;
        std::string reason = takeLock(file.fd, command, wait);
        Outcome outcome = Outcome::Failed;
        if (reason.empty()) {
            outcome = appendHeld(path, file.fd, header, record, reason);
            unlock(file.fd, command);
        }
        if (outcome != Outcome::Again) return {outcome == Outcome::Written, reason};
    }
    return {false, "other programs kept replacing it"};
}
