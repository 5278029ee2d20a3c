#pragma once
// The compose table's cache. On X11 the window system's input method reads the compose table
// (dead keys and compose sequences: how a pupil types "ê" on a French keyboard) when the window
// opens. Parsed from its text, the table of a UTF-8 locale takes 15 ms or more, most of the time
// the window takes to open; read from the cache libX11 writes of it, it takes a fraction of a
// millisecond. libX11 keeps that cache only where a directory is given to it (or in
// ~/.compose-cache, if the user made one), so korvex gives it a directory of its own among the
// user's caches.

#include <string>

// What decides the compose table's cache: the environment and what is on disk.
struct ComposeCacheSetting {
    std::string composeCache;        // XCOMPOSECACHE, as the user's session set it
    std::string home;                // HOME
    std::string cacheHome;           // XDG_CACHE_HOME
    bool superuser = false;          // libX11 keeps no cache for root
    bool homeCacheExists = false;    // ~/.compose-cache, which libX11 uses by itself
    bool systemCacheExists = false;  // /var/cache/libx11/compose, made by the system's administrator
};

// The directory to give libX11 for its compose cache, or "" where it is to be left as it is.
std::string composeCacheDirectory(const ComposeCacheSetting& setting);

// Makes the directory and any of its parents that are missing, each one private to the user
// (0700); whether the directory is there now. An existing part is left as it is.
bool makePrivateDirectories(const std::string& path);

// Reads the setting from the environment and the disk and, where it should, makes the directory
// and names it to libX11 (XCOMPOSECACHE). Called before the window system is opened.
void offerComposeCache();
