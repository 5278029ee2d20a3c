/*
 * Shuts down connections that stay too long in one phase, from a thread of its own. Workers report
 * phase changes through headersRead and answered, which restart a peer's clock; the thread
 * compares these marks with the limits about once a second. The marks are shared under mutex_, and
 * the thread also adds one for a connection nobody has reported yet.
 */
#include "server/slow_clients.h"

#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

// The local port and the peer of a connected TCP socket; none for anything else.
bool connectionOf(int fd, int& localPort, std::pair<std::string, int>& peer) {
    // Sockets of other families fail the family check, and a listening socket fails at
    // getpeername, as it has no peer.
    sockaddr_storage local{}, remote{};
    socklen_t localSize = sizeof local, remoteSize = sizeof remote;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) return false;
    if (local.ss_family != AF_INET && local.ss_family != AF_INET6) return false;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteSize) != 0) return false;
    char host[NI_MAXHOST], service[NI_MAXSERV], localService[NI_MAXSERV];
    // Numeric forms only, so no name lookup can hold the watcher up. The host text is half of the
    // key in marks_, so it must be spelled as the callers of headersRead and answered spell it.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&remote), remoteSize, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&local), localSize, nullptr, 0, localService, sizeof localService,
                    NI_NUMERICSERV) != 0)
        return false;
    localPort = std::atoi(localService);
    peer = {host, std::atoi(service)};
    return true;
}

std::vector<int> openDescriptors() {
    std::vector<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return fds;
    // The digit test skips "." and "..". The list also holds the descriptor of this listing,
    // closed on return; connectionOf turns such entries away.
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') fds.push_back(std::atoi(entry->d_name));
    closedir(dir);
    return fds;
}

}  // namespace

// thread_ is the last member declared, so the mutex, the marks and the limits are all built before
// watch runs.
SlowClientGuard::SlowClientGuard(int port, std::chrono::seconds headerLimit, std::chrono::seconds requestLimit)
    : port_(port), headerLimit_(headerLimit), requestLimit_(requestLimit), thread_([this] { watch(); }) {}

// The flag is set under the lock, then the thread is woken and joined, so it cannot outlive the
// members it uses.
SlowClientGuard::~SlowClientGuard() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SlowClientGuard::headersRead(const std::string& address, int port) {
    std::lock_guard lock(mutex_);
    marks_[{address, port}] = {Clock::now(), true};
}

void SlowClientGuard::answered(const std::string& address, int port) {
    std::lock_guard lock(mutex_);
    marks_[{address, port}] = {Clock::now(), false};
}

void SlowClientGuard::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::seconds(1));
        if (stopping_) break;
        // Released because cutLate takes the same mutex, which cannot be locked twice by one
        // thread, and so that workers are not held up during the scan.
        lock.unlock();
        cutLate(Clock::now());
        lock.lock();
    }
}

void SlowClientGuard::cutLate(Clock::time_point now) {
    std::set<Peer> present;
    for (const int fd : openDescriptors()) {
        int localPort = 0;
        Peer peer;
        if (!connectionOf(fd, localPort, peer) || localPort != port_) continue;
        present.insert(peer);
        bool late = false;
        {
            std::lock_guard lock(mutex_);
            // A connection seen for the first time starts its header limit now, not at its true
            // start; a known one keeps its mark. late is worked out before the erase, which ends
            // the mark's life.
            const auto [it, added] = marks_.try_emplace(peer, Mark{now, false});
            const Mark& mark = it->second;
            late = now - mark.since > (mark.inRequest ? requestLimit_ : headerLimit_);
            if (late) marks_.erase(it);
        }
        // The descriptor is still that connection: its peer is checked again just before.
        Peer again;
        // A worker may have closed the descriptor meanwhile and its number may now belong to
        // another connection, which must not be cut. shutdown leaves the descriptor open for the
        // worker to close.
        if (late && connectionOf(fd, localPort, again) && again == peer && localPort == port_)
            shutdown(fd, SHUT_RDWR);
    }
    std::lock_guard lock(mutex_);
    // Marks of closed connections go, so that a later client with the same address and port does
    // not inherit an old clock.
    std::erase_if(marks_, [&present](const auto& entry) { return !present.contains(entry.first); });
}
