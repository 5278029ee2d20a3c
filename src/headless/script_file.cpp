/*
 * Opens a path once, notes whether it is a regular file, and hands out a function that reads from
 * the descriptor's current offset, so rewind() also affects functions handed out earlier.
 */
#include "headless/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ScriptFile::ScriptFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) regular_ = S_ISREG(st.st_mode);
    if (fd_ >= 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
    }
}

ScriptFile::~ScriptFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ScriptFile::rewind() {
    return regular_ && ::lseek(fd_, 0, SEEK_SET) == 0;
}

ScriptPieces ScriptFile::pieces() {
    // The function keeps only the descriptor's number, so it must not be called once this
    // ScriptFile is destroyed.
    const int fd = fd_;
    return [fd](char* into, size_t most) -> size_t {
        for (;;) {
            const ssize_t n = ::read(fd, into, most);
            if (n >= 0) return static_cast<size_t>(n);
            if (errno != EINTR) throw ScriptReadError(std::string("cannot read the script: ") + std::strerror(errno));
        }
    };
}
