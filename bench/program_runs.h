#pragma once
// Runs of a program measured from outside it: its window watched on the X server, its CPU time
// and memory read from /proc. Used by the benchmark (desktop_bench.cpp).

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// A program started with its window watched.
struct WatchedRun {
    bool ok = false;
    std::string problem;
    pid_t pid = -1;
    unsigned long window = 0;  // its first window (an X window id)
    double firstMap_ms = 0;    // exec to the window's first mapping
    double firstFrame_ms = 0;  // exec to the first picture seen in it (not all one colour)
    int windowsMapped = 0;     // mappings of its windows within 2 s of the first one
};

// The account a program is started in: the benchmark's own (uid < 0), or another one.
struct Account {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    bool other() const { return uid != static_cast<uid_t>(-1); }
};

// Starts argv (argv[0] a path or a name found on PATH) in directory, in the account given, with
// the environment variables given (NAME=value) added, and waits up to timeout_s for its first
// window to show a picture; then counts the mappings of its windows for mappings_s more.
WatchedRun startWatched(const std::vector<std::string>& argv, const std::string& directory,
                        const std::vector<std::string>& environment, const Account& account, double timeout_s,
                        double mappings_s = 2.0);

// A copy of the program at korvex and of the data directory beside it (its pictures) in folder,
// readable by all, for an account that cannot reach the build; the copy's path, or "" if it
// could not be made (the reason printed).
std::string copyOfProgram(const std::string& korvex, const std::string& folder);

// CPU time of all threads of a process, seconds.
double processCpuSeconds(pid_t pid);
// CPU time of the process's main thread (the one the program's logic runs on), seconds.
double mainThreadCpuSeconds(pid_t pid);
// The CPU used over span_s seconds from now, in % of one core: by all threads, by the main one.
struct CpuUse {
    double all_percent = 0, main_percent = 0;
};
CpuUse cpuOver(pid_t pid, double span_s);
// Peak resident memory so far (VmHWM), MiB.
double peakResident_mib(pid_t pid);
// Threads of the process now.
int threadCount(pid_t pid);
// Whether one of the process's mapped files has one of the names in its path.
bool mapsAny(pid_t pid, const std::vector<std::string>& names);

// Clicks the left button at page pixel (x, y) of a window showing the 640x350 page in its
// largest 4:3 area (with xdotool).
bool clickPagePoint(unsigned long window, int x, int y);

// Ends the process (SIGTERM, then SIGKILL after 3 s) and returns its exit status.
int endProcess(pid_t pid);

double steadySeconds();
void sleepSeconds(double s);

// min, median and max of figures.
struct Spread {
    double min = 0, median = 0, max = 0;
    bool empty = true;
};
Spread spreadOf(std::vector<double> figures);
