/*
 * Collects environment variables and disk checks into one setting, picks a cache directory from
 * that setting alone, then creates it and exports its name. An empty path means there is nothing
 * to offer, and a failed creation also ends the work before the environment is changed.
 */
#include "desktop/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts; any stat failure reads as
    // false.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool absolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

}  // namespace

std::string composeCacheDirectory(const ComposeCacheSetting& setting) {
    if (!setting.composeCache.empty() || setting.superuser) return "";
    if (setting.homeCacheExists || setting.systemCacheExists) return "";
    // The caches' place as the XDG base directories define it: a relative XDG_CACHE_HOME is
    // invalid and ignored.
    if (absolute(setting.cacheHome)) return setting.cacheHome + "/korvex/compose";
    if (absolute(setting.home) && setting.home != "/") return setting.home + "/.cache/korvex/compose";
    return "";
}

bool makePrivateDirectories(const std::string& path) {
    if (!absolute(path)) return false;
    // Starting at 1 skips the root slash: "/a/b" yields "/a", then the whole path once find
    // returns npos.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // A doubled or trailing slash yields a part such as "/a/", already handled as "/a", so it
        // is skipped.
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // EEXIST also covers a plain file, so the final path is checked here.
    return isDirectory(path);
}

void offerComposeCache() {
    ComposeCacheSetting setting;
    setting.composeCache = environmentValue("XCOMPOSECACHE");
    setting.home = environmentValue("HOME");
    setting.cacheHome = environmentValue("XDG_CACHE_HOME");
    setting.superuser = ::geteuid() == 0;
    // Without the absolute test, an empty HOME would probe "/.compose-cache".
    setting.homeCacheExists = absolute(setting.home) && isDirectory(setting.home + "/.compose-cache");
    setting.systemCacheExists = isDirectory("/var/cache/libx11/compose");
    const std::string directory = composeCacheDirectory(setting);
    if (directory.empty() || !makePrivateDirectories(directory)) return;
    ::setenv("XCOMPOSECACHE", directory.c_str(), 0);
}
