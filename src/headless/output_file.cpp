#include "headless/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// The file a path names: itself, or the file its symbolic link points to.
struct Target {
    std::string path;
    bool exists = false;
    mode_t mode = 0;  // the existing file's permission bits
    std::string problem;
};

std::string errorText(int error) {
    return std::strerror(error);
}

Target resolve(const std::string& path) {
    Target t;
    t.path = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) t.problem = errorText(errno);
        return t;  // a new file (a missing directory shows when the file is created)
    }
    if (S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) {
            t.problem = errno == ENOENT ? "a symbolic link to nothing" : errorText(errno);
            return t;
        }
        t.path = real;
        std::free(real);
        if (::stat(t.path.c_str(), &st) != 0) {
            t.problem = errorText(errno);
            return t;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        t.problem = "not a regular file";
    } else if ((st.st_mode & 0222) == 0) {
        t.problem = "the file is read-only";
    } else if (::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) {
        t.problem = errorText(errno);
    } else {
        t.exists = true;
        t.mode = st.st_mode & 0777;
    }
    return t;
}

// Creates a new file of a unique name in the target's directory; -1 with errno on failure.
int createTemporary(const std::string& target, std::string& name) {
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 40);
    std::random_device chance;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint64_t unique = (static_cast<uint64_t>(chance()) << 32) | chance();
        name = directory + "/." + base + "." + std::to_string(unique) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::string outputFileProblem(const std::string& path) {
    const Target target = resolve(path);
    if (!target.problem.empty()) return target.problem;
    std::string probe;
    const int fd = createTemporary(target.path, probe);
    if (fd < 0) return errorText(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

std::string writeOutputFile(const std::string& path, std::string_view bytes) {
    const Target target = resolve(path);
    if (!target.problem.empty()) return target.problem;
    std::string temporary;
    const int fd = createTemporary(target.path, temporary);
    if (fd < 0) return errorText(errno);
    bool ok = writeAll(fd, bytes) && (!target.exists || ::fchmod(fd, target.mode) == 0);
    int error = errno;
    if (::close(fd) != 0 && ok) ok = false, error = errno;
    if (ok && ::rename(temporary.c_str(), target.path.c_str()) != 0) ok = false, error = errno;
    if (ok) return "";
    ::unlink(temporary.c_str());
    return errorText(error);
}
