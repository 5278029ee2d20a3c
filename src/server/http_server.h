#pragma once
// The class server's HTTP side: the JSON API, the teacher's pages, the pupil's links and the
// korvex site, over cpp-httplib, with bounded connections, bodies and waits.

#include <string>

#include "server/store.h"

struct ServeSettings {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string siteDir;
    std::string tlsCert, tlsKey;    // both, or neither
    size_t workers = 256;           // connections served at once
    size_t waiting = 1024;          // accepted connections waiting for a worker; beyond, 503
    bool storeFailureTold = false;  // the store's failure was told already: requests tell it no more
};

// Whether the address is one of this machine's own (127.0.0.0/8, ::1, localhost).
bool loopbackAddress(const std::string& host);

// Serves until SIGTERM or SIGINT, then lets the requests under way end (for at most 5 s).
// The exit status: 0 after a stop, 1 when the address cannot be listened on or the TLS files
// cannot be read. The caller has blocked SIGTERM and SIGINT in every thread.
int serve(const ServeSettings& settings, Store& store);
