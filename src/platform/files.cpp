#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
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

std::optional<std::string> findIn(const std::string& directory, std::string_view name) {
    if (!plainName(name)) return std::nullopt;
    const fs::path exact = fs::path(directory) / std::string(name);
    if (isRegularFile(exact)) return exact.string();
    std::error_code ec;
    const std::string wanted = lower(name);
    std::vector<std::string> matches;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (lower(entry) == wanted && isRegularFile(it->path())) matches.push_back(it->path().string());
    }
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());  // the same choice on every run
    return matches.front();
}

}  // namespace

std::optional<std::string> findFile(const PlatformState& platform, std::string_view name) {
    return findIn(platform.directory, name);
}

std::optional<std::string> findDataFile(const PlatformState& platform, std::string_view name) {
    if (auto here = findIn(platform.directory, name)) return here;
    for (const auto& dir : platform.dataDirectories)
        if (auto there = findIn(dir, name)) return there;
    return std::nullopt;
}

bool fileExists(const Context& ctx, std::string_view name) {
    return findFile(ctx.platform, name).has_value();
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > (64u << 20)) return std::nullopt;  // no file of ours is that large
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeWholeFile(const Context& ctx, std::string_view name, const std::vector<uint8_t>& bytes) {
    if (!plainName(name)) return false;
    const std::string target = findFile(ctx.platform, name).value_or((fs::path(ctx.platform.directory) / std::string(name)).string());
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) ok = (errno == EINTR);
        else written += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}
