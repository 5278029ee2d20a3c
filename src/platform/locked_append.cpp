#include "platform/locked_append.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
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
// regular file. The file is read too where its bits allow (its tail is looked at), else
// only written.
constexpr int kOpenFlags = O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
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
    int fd = ::open(path.c_str(), kOpenFlags | O_RDWR);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), kOpenFlags | O_WRONLY);  // a drop box
    if (fd < 0 && errno == ENOENT) {
        if (std::string refusal = folderRefusal(directoryOf(path)); !refusal.empty()) return {-1, refusal};
        fd = ::open(path.c_str(), kOpenFlags | O_RDWR | O_CREAT, static_cast<mode_t>(newFileMode & 0777));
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
    const auto deadline = Clock::now() +
                          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait.lock_s));
    std::minstd_rand chance(static_cast<unsigned>(::getpid()) * 2654435761u +
                            static_cast<unsigned>(Clock::now().time_since_epoch().count()));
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
    struct stat held {
    }, there{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

// The byte at offset, or -1 when it cannot be read (a file opened for writing only).
int byteAt(int fd, off_t offset) {
    unsigned char c = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, &c, 1, offset);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

// Where the last line of the file begins: just after its last line feed, 0 when it has none;
// -1 when the file cannot be read. Whether that line feed ends a CR LF, and whether the last
// line holds a carriage return before its last byte, go to the flags.
off_t lastLineStart(int fd, off_t size, bool& afterCrLf, bool& innerReturn) {
    afterCrLf = innerReturn = false;
    char buffer[4096];
    for (off_t end = size; end > 0;) {
        const off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
        const ssize_t n = ::pread(fd, buffer, static_cast<size_t>(end - start), start);
        if (n < 0 && errno == EINTR) continue;
        if (n != end - start) return -1;
        for (off_t i = end - 1; i >= start; --i) {
            const char c = buffer[i - start];
            if (c == '\n') {
                afterCrLf = i > 0 && byteAt(fd, i - 1) == '\r';
                return i + 1;
            }
            if (c == '\r' && i != size - 1) innerReturn = true;
        }
        end = start;
    }
    return 0;
}

// Makes the file end at a line end before the record goes on, and returns its size then.
// The tail of a record that a writer killed part-way left (no line feed, no carriage return
// but perhaps as its last byte, after a CR LF of the records) is cut back to that CR LF, so
// that no record is glued onto half of another; a record whole but for its line feed gets
// it. A last line of another program's (after a bare line feed, holding a carriage return,
// or the only line of the file) is kept whole and gets a CR LF. A file that cannot be read is
// left as it is.
off_t endAtALineEnd(int fd, off_t size, std::string& lineEnd) {
    if (size == 0 || byteAt(fd, size - 1) == '\n') return size;
    bool afterCrLf = false, innerReturn = false;
    const off_t start = lastLineStart(fd, size, afterCrLf, innerReturn);
    if (start < 0) return size;
    if (start > 0 && afterCrLf && !innerReturn) {
        if (byteAt(fd, size - 1) == '\r') {
            // GCC 12 warns of an overlap in this string copy that cannot be (GCC bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            lineEnd = "\n";
#pragma GCC diagnostic pop
            return size;
        }
        return ::ftruncate(fd, start) == 0 ? start : size;
    }
    lineEnd = byteAt(fd, size - 1) == '\r' ? "\n" : "\r\n";
    return size;
}

// Holds SIGXFSZ back while it lives, and drops one that a write beyond the file-size limit
// raised meanwhile: that write fails with EFBIG instead, and what was written is taken back.
class FileSizeSignalHold {
public:
    FileSizeSignalHold() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~FileSizeSignalHold() {
        const timespec now{0, 0};
        while (::sigtimedwait(&set_, nullptr, &now) == SIGXFSZ) {}
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    FileSizeSignalHold(const FileSizeSignalHold&) = delete;
    FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;

private:
    sigset_t set_, old_;
};

enum class Outcome { Written, Failed, Again };

// Under the lock: a torn tail mended, the header when the file is empty, the record, the
// sync; a failure takes back what was written.
Outcome appendHeld(const std::string& path, int fd, std::string_view header, std::string_view record,
                   std::string& reason) {
    if (!stillThere(path, fd)) return Outcome::Again;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = errorText(errno);
        return Outcome::Failed;
    }
    const FileSizeSignalHold hold;
    std::string bytes;
    const off_t size = endAtALineEnd(fd, st.st_size, bytes);
    if (size == 0) bytes = header;
    bytes += record;
    const bool written = writeAll(fd, bytes);
    if (written && (::fsync(fd) == 0 || errno == EINVAL)) return Outcome::Written;
    reason = errorText(errno);
    if (::ftruncate(fd, size) != 0) reason += " (and part of the record may be left in the file)";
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
