// Two builds of the desktop program compared at start: exec to the first frame shown, measured
// from outside as korvex_bench measures it (program_runs.h), the two started in turn so that
// the machine's load falls on both alike.
//
//   bench/run.sh --compare KORVEX-A KORVEX-B [PAIRS]   (starts Xvfb and a session bus, runs this)
//   korvex_start_compare KORVEX-A KORVEX-B [PAIRS]     (in an X session; 30 pairs by default)
//
// Each pair starts A and B once on a warm home (one home for each program, started in once
// before the runs, as an account starts the program again and again) and once each in a new
// account (an empty home); which of the two goes first alternates from pair to pair. Printed:
// min / median / max of each, and of the differences B - A within the pairs.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runs.h"

namespace {

Account gAccount;

void makeOwnDirectory(const std::string& path) {
    std::filesystem::create_directories(path);
    if (gAccount.other() && chown(path.c_str(), gAccount.uid, gAccount.gid) != 0)
        std::fprintf(stderr, "korvex_start_compare: cannot give %s to the account: %s\n", path.c_str(),
                     std::strerror(errno));
}

// Exec to the first frame of the program started with that home (made when missing) in a
// directory of its own; NaN if it showed none.
double firstFrame_ms(const std::string& program, const std::string& directory, const std::string& home) {
    makeOwnDirectory(directory);
    makeOwnDirectory(home);
    const std::vector<std::string> environment = {"SDL_AUDIODRIVER=disk",
                                                  "SDL_DISKAUDIOFILE=" + directory + "/sound.raw", "HOME=" + home};
    const WatchedRun run = startWatched({program}, directory, environment, gAccount, 10.0, 0.0);
    endProcess(run.pid);
    if (!run.ok) std::fprintf(stderr, "korvex_start_compare: %s: %s\n", program.c_str(), run.problem.c_str());
    return run.ok ? run.firstFrame_ms : NAN;
}

struct Figures {
    std::vector<double> warm, fresh;
};

void printRow(const char* what, const std::vector<double>& figures) {
    const Spread s = spreadOf(figures);
    if (s.empty) {
        std::printf("| %s | failed |\n", what);
        return;
    }
    std::printf("| %s | %.2f / %.2f / %.2f ms |\n", what, s.min, s.median, s.max);
}

std::vector<double> differences(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d.push_back(b[i] - a[i]);
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: korvex_start_compare KORVEX-A KORVEX-B [PAIRS]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "korvex_start_compare needs an X display; bench/run.sh --compare runs it under Xvfb\n");
        return 2;
    }
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;
    char pattern[] = "/tmp/korvex-start-compare.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 1;
    const std::string directory = dir;
    std::vector<std::string> programs = {std::filesystem::absolute(argv[1]).string(),
                                         std::filesystem::absolute(argv[2]).string()};
    const char* user = std::getenv("KORVEX_BENCH_USER");
    if (user && *user) {
        const passwd* account = getpwnam(user);
        if (!account) {
            std::fprintf(stderr, "korvex_start_compare: no account %s\n", user);
            return 2;
        }
        gAccount.uid = account->pw_uid;
        gAccount.gid = account->pw_gid;
        chmod(directory.c_str(), 0755);
        for (size_t k = 0; k < programs.size(); ++k) {
            programs[k] = copyOfProgram(programs[k], directory + "/program-" + "ab"[k]);
            if (programs[k].empty()) return 1;
        }
    }
    std::vector<std::string> homes;
    for (size_t k = 0; k < programs.size(); ++k) {
        homes.push_back(directory + "/warm-" + "ab"[k] + "/home");
        firstFrame_ms(programs[k], directory + "/warm-" + "ab"[k], homes[k]);
    }
    Figures figures[2];
    for (int i = 0; i < pairs; ++i) {
        for (size_t j = 0; j < 2; ++j) {
            const size_t k = (static_cast<size_t>(i) + j) % 2;
            const std::string run = directory + "/run" + std::to_string(i) + "ab"[k];
            figures[k].warm.push_back(firstFrame_ms(programs[k], run, homes[k]));
        }
        for (size_t j = 0; j < 2; ++j) {
            const size_t k = (static_cast<size_t>(i) + j) % 2;
            const std::string run = directory + "/new" + std::to_string(i) + "ab"[k];
            figures[k].fresh.push_back(firstFrame_ms(programs[k], run, run + "/home"));
        }
    }
    std::printf("exec to first frame shown, %d pairs, A = %s, B = %s\n\n", pairs, argv[1], argv[2]);
    std::printf("| measure | min / median / max |\n|---|---|\n");
    printRow("A, warm home", figures[0].warm);
    printRow("B, warm home", figures[1].warm);
    printRow("B - A within a pair, warm home", differences(figures[0].warm, figures[1].warm));
    printRow("A, the first start in a new account", figures[0].fresh);
    printRow("B, the first start in a new account", figures[1].fresh);
    printRow("B - A within a pair, first start", differences(figures[0].fresh, figures[1].fresh));
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
    return 0;
}
