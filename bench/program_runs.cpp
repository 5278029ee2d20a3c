/*
 * Measures another program from outside: it starts it as a child, polls its windows through an X
 * connection of its own, and takes CPU time, memory, threads and mapped files from /proc. A run
 * begins with startWatched, whose pid and window feed the other calls, and closes with endProcess,
 * which reaps the child. startWatched also installs an X error handler for the whole process, and
 * clickPagePoint's later connection falls under it too. The /proc readers hold no state, and
 * spreadOf condenses the figures of repeated runs.
 */
#include "program_runs.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/data_directories.h"

// The clock's zero is arbitrary, so only differences between two readings mean anything.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepSeconds(double s) {
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

namespace {

// Xlib's default handler would end the benchmark; with this one the failed call reports through
// its own result.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;  // a window may go away while it is looked at
}

pid_t windowPid(Display* d, Window w) {
    // True asks only for an atom that already exists, so None means no client has named this
    // property yet.
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None) return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// True when the window shows more than one colour (a picture, not a blank or black window),
// along nine rows spread over its height. Only those rows are fetched: the X server serves one
// client at a time, and fetching the whole window (3 to 4 ms for 960x720) would hold back the
// very picture that is being waited for.
bool showsPicture(Display* d, Window w) {
    XWindowAttributes a{};
    // XGetImage fails on a window that is not viewable, so this is checked first.
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 2 || a.height < 2) return false;
    bool haveFirst = false;
    unsigned long first = 0;
    for (int k = 1; k <= 9; ++k) {
        // For a height of 720 the rows are 72, 144 and so on to 648.
        XImage* row = XGetImage(d, w, 0, a.height * k / 10, static_cast<unsigned>(a.width), 1, AllPlanes, ZPixmap);
        if (!row) return false;
        bool more = false;
        for (int x = 0; x < a.width && !more; ++x) {
            const unsigned long pixel = XGetPixel(row, x, 0);
            // The first pixel is kept across rows, so two plain rows of different colours also
            // count as a picture.
            if (!haveFirst) {
                first = pixel;
                haveFirst = true;
            }
            more = pixel != first;
        }
        XDestroyImage(row);
        if (more) return true;
    }
    return false;
}

// The parent gets fork's result; the child never returns from here, but becomes the program or
// exits with 126 (setup failed) or 127 (exec failed).
pid_t spawn(const std::vector<std::string>& argv, const std::string& directory,
            const std::vector<std::string>& environment, const Account& account) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The groups go first and the user last, since after setuid the process may no longer change
    // its groups.
    if (account.other() && (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0))
        _exit(126);
    if (chdir(directory.c_str()) != 0) _exit(126);
    // putenv keeps the pointer itself, so each string is duplicated and left allocated until exec.
    for (const std::string& e : environment) putenv(strdup(e.c_str()));
    // Its output goes to files in the directory, so that it never blocks on a full pipe.
    std::freopen("stdout.txt", "a", stdout);
    std::freopen("stderr.txt", "a", stderr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers inherited from the benchmark, which would
    // otherwise run or be written twice.
    _exit(127);
}

}  // namespace

WatchedRun startWatched(const std::vector<std::string>& argv, const std::string& directory,
                        const std::vector<std::string>& environment, const Account& account, double timeout_s,
                        double mappings_s) {
    WatchedRun run;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        run.problem = "no X display";
        return run;
    }
    XSetErrorHandler(ignoreXErrors);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    // The server must have taken the event selection before the program starts, or its first
    // mapping could be missed.
    XSync(d, False);
    const double exec_s = steadySeconds();
    run.pid = spawn(argv, directory, environment, account);
    // NAN stands for no window mapped yet.
    double firstMap_s = NAN;
    while (steadySeconds() - exec_s < timeout_s) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != MapNotify || windowPid(d, e.xmap.window) != run.pid) continue;
            const double now = steadySeconds();
            if (std::isnan(firstMap_s)) {
                firstMap_s = now;
                run.window = e.xmap.window;
            }
            // The first mapping counts too, its distance being 0.
            if (now - firstMap_s <= mappings_s) ++run.windowsMapped;
        }
        if (run.window && run.firstFrame_ms == 0 && showsPicture(d, run.window)) {
            run.firstFrame_ms = (steadySeconds() - exec_s) * 1e3;
            // Set only together with the first picture, so a window that stays blank leaves both
            // times at 0.
            run.firstMap_ms = (firstMap_s - exec_s) * 1e3;
        }
        // Further mappings are counted for a while after the first.
        if (run.firstFrame_ms > 0 && steadySeconds() - firstMap_s > mappings_s) break;
        int status = 0;
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
            run.problem = "it ended at start";
            // waitpid has reaped the child, so its pid must not be signalled or waited for again.
            run.pid = -1;
            XCloseDisplay(d);
            return run;
        }
        // Before there is a window, wait up to 1 ms for an event; afterwards the loop runs without
        // a pause, so that no wait is added to the picture's time.
        if (!run.window) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 1);
        }
    }
    XCloseDisplay(d);
    // A timeout while further mappings are counted still leaves a good run. The program keeps
    // running either way, and the caller has to end it.
    run.ok = run.firstFrame_ms > 0;
    if (!run.ok) run.problem = run.window ? "its window showed no picture" : "no window";
    return run;
}

std::string copyOfProgram(const std::string& korvex, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string copy = folder + "/korvex";
    fs::copy_file(korvex, copy, fs::copy_options::overwrite_existing, ec);
    // Only the first data directory that exists is copied, and none once an earlier step has
    // failed.
    for (const std::string& data : dataDirectoriesBeside(korvex)) {
        if (ec || !fs::is_directory(data)) continue;
        fs::copy(data, folder + "/data", fs::copy_options::recursive, ec);
        break;
    }
    if (ec) {
        std::fprintf(stderr, "korvex benchmark: cannot copy the program into %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return "";
    }
    fs::permissions(folder, fs::perms(0755), ec);
    return copy;
}

// The first number in schedstat is the thread's time on a CPU in nanoseconds. Threads that have
// already ended are not in the sum.
double processCpuSeconds(pid_t pid) {
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        if (in >> ns) total += ns / 1e9;
    }
    return total;
}

// The main thread's id equals the process id. Gives NAN when the file cannot be read.
double mainThreadCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    return in >> ns ? ns / 1e9 : NAN;
}

namespace {

// The CPU time of each thread of the process, seconds, by thread id.
std::map<std::string, double> threadCpuSeconds(pid_t pid) {
    std::map<std::string, double> threads;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        // A thread that ended after being listed yields no number and is left out.
        if (in >> ns) threads[task.path().filename().string()] = ns / 1e9;
    }
    return threads;
}

}  // namespace

// The threads are read every 0.1 s, so that one that ends meanwhile (the audio thread when the
// sound device stops) still counts with its last reading instead of taking its time away.
CpuUse cpuOver(pid_t pid, double span_s) {
    const std::map<std::string, double> first = threadCpuSeconds(pid);
    std::map<std::string, double> last = first;
    const double main0 = mainThreadCpuSeconds(pid), t0 = steadySeconds();
    while (steadySeconds() - t0 < span_s) {
        // The last sleep is cut to what remains: a span of 0.25 s sleeps about 0.1, 0.1 and 0.05
        // s.
        sleepSeconds(std::min(0.1, span_s - (steadySeconds() - t0)));
        for (const auto& [id, seconds] : threadCpuSeconds(pid)) last[id] = seconds;
    }
    const double main1 = mainThreadCpuSeconds(pid), t1 = steadySeconds();
    double used = 0;
    for (const auto& [id, seconds] : last) {
        const auto before = first.find(id);
        // A thread that started during the span has no first reading, so all its time counts.
        used += seconds - (before == first.end() ? 0.0 : before->second);
    }
    // Divided by the time really elapsed, not span_s. Two threads busy for 1.5 s each over 2 s
    // give 150 %, so the first figure can pass 100.
    return {100.0 * used / (t1 - t0), 100.0 * (main1 - main0) / (t1 - t0)};
}

// The kernel gives the figure in kB, so 51200 becomes 50 MiB; NAN when there is no such line.
double peakResident_mib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return NAN;
}

int threadCount(pid_t pid) {
    int n = 0;
    std::error_code ec;
    for ([[maybe_unused]] const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        ++n;
    return n;
}

// Names match as plain substrings of a whole line; a process whose maps cannot be read gives
// false.
bool mapsAny(pid_t pid, const std::vector<std::string>& names) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(in, line))
        for (const std::string& n : names)
            if (line.find(n) != std::string::npos) return true;
    return false;
}

bool clickPagePoint(unsigned long window, int x, int y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a{};
    const bool got = XGetWindowAttributes(d, window, &a);
    XCloseDisplay(d);
    if (!got) return false;
    const int w = a.width, h = a.height;
    int pw = w, ph = h;
    // Picks the side that limits the 4:3 area and rounds the other to the nearest pixel: 1000x600
    // gives 800x600, and 600x800 gives 600x450.
    if (w * 3 >= h * 4) pw = (h * 4 + 1) / 3;
    else ph = (w * 3 + 2) / 4;
    std::ostringstream command;
    // The area is centred, and 2x + 1 over 1280 aims at the middle of a page pixel. In a 1000x600
    // window, page point (320, 175) becomes 100 + 641 * 800 / 1280 = 500 and 351 * 600 / 700 =
    // 300.
    command << "xdotool mousemove --window " << window << " " << (w - pw) / 2 + (2 * x + 1) * pw / 1280 << " "
            << (h - ph) / 2 + (2 * y + 1) * ph / 700 << " click 1";
    return std::system(command.str().c_str()) == 0;
}

int endProcess(pid_t pid) {
    // A run that ended at start has pid -1, and kill(-1) would signal every process the benchmark
    // may reach.
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        // Death by a signal is returned as 128 plus its number, so SIGTERM gives 143.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        sleepSeconds(0.01);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return 128 + SIGKILL;
}

Spread spreadOf(std::vector<double> figures) {
    Spread s;
    // NAN marks a failed reading, and it has to go before the sort, whose ordering it would break.
    figures.erase(std::remove_if(figures.begin(), figures.end(), [](double f) { return std::isnan(f); }),
                  figures.end());
    if (figures.empty()) return s;
    std::sort(figures.begin(), figures.end());
    s.min = figures.front();
    s.max = figures.back();
    const size_t n = figures.size();
    // An even count takes the mean of the middle two: 1, 2, 3, 4 gives 2.5.
    s.median = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
    s.empty = false;
    return s;
}
