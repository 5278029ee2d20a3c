#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Whether two file names are the same but for the case of their ASCII letters.
bool sameButCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (y == 0) return false;
        const auto fold = [](unsigned char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
        };
        if (fold(x) != fold(y)) return false;
    }
    return b[i] == 0;
}

std::string joined(const std::string& directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    return directory.back() == '/' ? directory + std::string(name) : directory + "/" + std::string(name);
}

// A plain file name: no directory part, never leading out of the directory.
bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The file of that name in the directory, its name in any case. The directory is read once,
// entry by entry without building paths: a pupil's home directory may hold thousands of names,
// and start-up looks for every picture there.
std::optional<std::string> findIn(const std::string& directory, std::string_view name) {
    if (!plainName(name)) return std::nullopt;
    const std::string exact = joined(directory, name);
    if (isRegularFile(exact)) return exact;
    DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!listing) return std::nullopt;
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(listing)) {
        if (!sameButCase(name, entry->d_name)) continue;
        std::string path = joined(directory, entry->d_name);
        if (isRegularFile(path)) matches.push_back(std::move(path));
    }
    ::closedir(listing);
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());  // the same choice on every run
    return matches.front();
}

}  // namespace

std::optional<std::string> findFile(const ProgramOptions& options, std::string_view name) {
    return findIn(options.directory, name);
}

std::optional<std::string> findDataFile(const ProgramOptions& options, std::string_view name) {
    if (auto here = findIn(options.directory, name)) return here;
    for (const auto& dir : options.dataDirectories)
        if (auto there = findIn(dir, name)) return there;
    return std::nullopt;
}

bool fileExists(const Context& ctx, std::string_view name) {
    return findFile(ctx.options, name).has_value();
}

namespace {

constexpr size_t kLargestFile = 64u << 20;  // no file of ours is that large
constexpr int kMostLinks = 40;              // a longer chain of links is taken as a loop
constexpr int kTemporaryLetters = 6;

// SIGTERM, SIGINT and SIGHUP, the signals that ask the program to end.
sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// Holds the termination signals back in this thread while it lives; one that came meanwhile
// is delivered when it ends.
class SignalHold {
public:
    SignalHold() {
        const sigset_t set = terminationSignals();
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalHold() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t old_;
};

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string hostName() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "localhost";
    std::string name(host);
    std::replace(name.begin(), name.end(), '/', '_');
    return name.substr(0, 64);
}

// The prefix of every temporary file of this host for that file (its name cut so that the
// temporary name stays within the file system's limit).
std::string ownTemporaryPrefix(std::string_view fileName) {
    // Appended: GCC 12 takes "literal" + std::string for an overlapping copy (-Wrestrict).
    return std::string(".").append(fileName.substr(0, 100)).append(".").append(hostName()).append(".");
}

// The file that a replace of path writes, and the file there now; or why it is refused.
struct ReplaceTarget {
    std::string path;
    std::optional<struct stat> old;
    std::string problem;  // empty when the file may be replaced
};

ReplaceTarget refused(std::string problem) {
    return ReplaceTarget{"", std::nullopt, std::move(problem)};
}

std::string errorText(int error) {
    return std::strerror(error);
}

bool grantsWrite(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Links of the user's own (or of the system's) are followed; one that another user could
// have planted is not.
bool trustedLink(const struct stat& st) {
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

std::optional<std::string> linkTarget(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::nullopt;
    const std::string to(buffer.data(), static_cast<size_t>(n));
    return to.front() == '/' ? to : directoryOf(path) + "/" + to;
}

// Why no file can be made in the directory, or "" when one can: its permission bits are
// respected also by a user whom the system would let write anyway.
std::string folderProblem(const std::string& directory) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) return errorText(errno);
    if ((st.st_mode & 0222) == 0 || !grantsWrite(directory)) return "the folder is read-only";
    return "";
}

// The file found, with the folder that its replacement is made in checked.
ReplaceTarget inWritableFolder(ReplaceTarget target) {
    std::string problem = folderProblem(directoryOf(target.path));
    return problem.empty() ? target : refused(std::move(problem));
}

ReplaceTarget resolveTarget(std::string path) {
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            // Nothing there: a new file, unless a link led here (a dangling link is not
            // written through).
            if (errno == ENOENT && links == 0) return inWritableFolder(ReplaceTarget{path, std::nullopt, ""});
            return refused(errno == ENOENT ? "a symbolic link to nothing" : errorText(errno));
        }
        if (S_ISREG(st.st_mode)) {
            if ((st.st_mode & 0222) == 0) return refused("the file is read-only");
            if (!grantsWrite(path)) return refused(errorText(errno));
            return inWritableFolder(ReplaceTarget{path, st, ""});
        }
        if (!S_ISLNK(st.st_mode)) return refused("not a regular file");
        if (!trustedLink(st)) return refused("a symbolic link of another user");
        const auto next = linkTarget(path);
        if (!next) return refused("an unreadable symbolic link");
        path = *next;
    }
    return refused("too many levels of symbolic links");
}

// The process id in the rest of a temporary file's name after its prefix ("1234.Ab3dE9").
std::optional<pid_t> processOfTemporary(std::string_view rest) {
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9) return std::nullopt;
    if (rest.size() - dot - 1 != kTemporaryLetters) return std::nullopt;
    long pid = 0;
    for (char c : rest.substr(0, dot)) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(dot + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    if (pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Removes the temporary files of saves of fileName in directory that a process of this host
// left when it was killed: plain files of this user whose process no longer runs.
void removeOwnLeftovers(const std::string& directory, const std::string& fileName) {
    const std::string prefix = ownTemporaryPrefix(fileName);
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.substr(0, prefix.size()) != prefix) continue;
        const auto pid = processOfTemporary(name.substr(prefix.size()));
        if (!pid || ::kill(*pid, 0) == 0 || errno != ESRCH) continue;  // its process still runs
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates a temporary file of a new name beside the target; its path goes to temporary.
int createTemporary(const std::string& directory, const std::string& fileName, mode_t mode, std::string& temporary) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    const std::string prefix = directory + "/" + temporaryNamePrefix(fileName, ::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < kTemporaryLetters; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            temporary = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno != EINTR) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        if (n > 0) written += static_cast<size_t>(n);
    }
    return true;
}

// The new file takes the old one's permission bits, and its group where that can be kept.
bool takeOldPermissions(int fd, const struct stat& old) {
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // not a member of that group: the file takes the user's
    }
    return ::fchmod(fd, old.st_mode & 0777) == 0;
}

}  // namespace

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) <= kLargestFile;
    uint8_t buffer[4096];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) ok = errno == EINTR;
        else bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > kLargestFile) ok = false;
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return bytes;
}

std::optional<unsigned> permissionBits(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 0777;
}

std::string replaceProblem(const std::string& path) {
    const ReplaceTarget target = resolveTarget(path);
    if (!target.problem.empty()) return target.problem;
    // The directory must take a new file too: one is created and removed there.
    const SignalHold hold;
    std::string probe;
    const int fd = createTemporary(directoryOf(target.path), nameOf(target.path), 0600, probe);
    if (fd < 0) return errorText(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

FileReplacement::FileReplacement(const std::string& path, unsigned newFileMode, Durability durability)
    : durability_(durability) {
    const ReplaceTarget target = resolveTarget(path);
    if (!target.problem.empty()) {
        problem_ = target.problem;
        return;
    }
    target_ = target.path;
    const std::string directory = directoryOf(target_), fileName = nameOf(target_);
    const SignalHold hold;  // the temporary file's name is known once it exists
    removeOwnLeftovers(directory, fileName);
    fd_ = createTemporary(directory, fileName, target.old ? 0600 : (newFileMode & 0777), temporary_);
    if (fd_ < 0) {
        problem_ = errorText(errno);
        return;
    }
    if (target.old && !takeOldPermissions(fd_, *target.old)) fail(errno);
}

FileReplacement::~FileReplacement() {
    const SignalHold hold;
    discard();
}

void FileReplacement::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

void FileReplacement::fail(int error) {
    if (problem_.empty()) problem_ = errorText(error);
    const SignalHold hold;
    discard();
}

void FileReplacement::append(std::string_view bytes) {
    if (fd_ < 0) return;
    if (!writeAll(fd_, bytes)) fail(errno);
}

void FileReplacement::writeAt(uint64_t offset, std::string_view bytes) {
    if (fd_ < 0) return;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + written, bytes.size() - written,
                                   static_cast<off_t>(offset + written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n == 0 ? EIO : errno);
        written += static_cast<size_t>(n);
    }
}

std::string FileReplacement::commit() {
    if (fd_ < 0) return problem_;
    const SignalHold hold;  // until the temporary file is renamed or removed
    bool ok = durability_ == Durability::Regenerable || ::fsync(fd_) == 0;
    int error = errno;
    if (::close(fd_) != 0 && ok) ok = false, error = errno;
    fd_ = -1;
    if (ok && ::rename(temporary_.c_str(), target_.c_str()) != 0) ok = false, error = errno;
    if (ok) {
        temporary_.clear();
        return "";
    }
    fail(error);
    return problem_;
}

std::string replaceFileSaying(const std::string& path, const std::vector<uint8_t>& bytes, unsigned newFileMode,
                              Durability durability) {
    const SignalHold hold;  // from the temporary file's creation to its rename or removal
    FileReplacement file(path, newFileMode, durability);
    file.append({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return file.commit();
}

bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, unsigned newFileMode) {
    return replaceFileSaying(path, bytes, newFileMode, Durability::Synced).empty();
}

bool writeWholeFile(const Context& ctx, std::string_view name, const std::vector<uint8_t>& bytes,
                    unsigned newFileMode) {
    if (!plainName(name)) return false;
    const std::string target =
        findFile(ctx.options, name).value_or((fs::path(ctx.options.directory) / std::string(name)).string());
    if (!replaceFile(target, bytes, newFileMode)) return false;
    if (ctx.options.fileWritten) ctx.options.fileWritten(target);
    return true;
}

std::string temporaryNamePrefix(std::string_view fileName, long pid) {
    return ownTemporaryPrefix(fileName) + std::to_string(pid) + ".";
}

void blockTerminationSignals() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}
