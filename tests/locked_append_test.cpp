#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "platform/locked_append.h"
#include "platform/wall_clock.h"
#include "teacher_support.h"

namespace {

// The service itself, on a file that another program locks.
struct LockedFile {
    LockedFile() {
        writeFileText(path(), "old\r\n");
        fd = ::open(path().c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        locked = ::fcntl(fd, F_SETLK, &lock) == 0;
    }
    ~LockedFile() {
        if (fd >= 0) ::close(fd);
    }
    std::string path() const { return dir.file("R.CSV"); }
    TempDir dir;
    int fd = -1;
    bool locked = false;
};

TEST(LockedAppend, WaitsForTheLockAndKeepsTheScreenGoing) {
    LockedFile file;
    ASSERT_TRUE(file.locked);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(file.fd);  // the other program ends
        file.fd = -1;
    });
    int waits = 0;
    const AppendResult r = appendLocked(file.path(), "H\r\n", "R\r\n", {3.0, [&] { ++waits; }});
    letGo.join();
    EXPECT_TRUE(r.written) << r.reason;
    EXPECT_GT(waits, 0);
    EXPECT_EQ(readFileText(file.path()), "old\r\nR\r\n");
}

TEST(LockedAppend, GivesUpAfterTheWait) {
    LockedFile file;
    ASSERT_TRUE(file.locked);
    int waits = 0;
    const AppendResult r = appendLocked(file.path(), "H\r\n", "R\r\n", {0.3, [&] { ++waits; }});
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.reason, "another program held its lock for more than 0.3 s");
    EXPECT_GT(waits, 0);
    EXPECT_EQ(readFileText(file.path()), "old\r\n");
}

// Another machine writes the first record while this one waits for the lock: this one must not
// write a second header, so whether the file is empty is decided under the lock.
TEST(LockedAppend, TheHeaderIsDecidedUnderTheLock) {
    LockedFile file;
    ASSERT_TRUE(file.locked);
    ASSERT_EQ(::ftruncate(file.fd, 0), 0);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string first = "H\r\nA\r\n";
        EXPECT_EQ(::write(file.fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        ::close(file.fd);
        file.fd = -1;
    });
    const AppendResult r = appendLocked(file.path(), "H\r\n", "B\r\n", {3.0, {}});
    other.join();
    EXPECT_TRUE(r.written) << r.reason;
    EXPECT_EQ(readFileText(file.path()), "H\r\nA\r\nB\r\n");
}

// A file replaced while this program waited for its lock (the teacher moved the results away,
// another program wrote a new file over it): the record goes to the file now there, not to the
// one that was replaced.
TEST(LockedAppend, AFileReplacedMeanwhileGetsTheRecord) {
    LockedFile file;
    ASSERT_TRUE(file.locked);
    std::thread replace([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        writeFileText(file.dir.file("new"), "");
        std::filesystem::rename(file.dir.file("R.CSV"), file.dir.file("kept.csv"));
        std::filesystem::rename(file.dir.file("new"), file.dir.file("R.CSV"));
        ::close(file.fd);
        file.fd = -1;
    });
    const AppendResult r = appendLocked(file.path(), "H\r\n", "R\r\n", {3.0, {}});
    replace.join();
    EXPECT_TRUE(r.written) << r.reason;
    EXPECT_EQ(readFileText(file.path()), "H\r\nR\r\n");
    EXPECT_EQ(readFileText(file.dir.file("kept.csv")), "old\r\n");
}

TEST(LockedAppend, ANewFileTakesTheModeLessTheUmask) {
    TempDir dir;
    const mode_t old = ::umask(022);
    const AppendResult r = appendLocked(dir.file("N.CSV"), "H\r\n", "R\r\n", {}, 0666);
    ::umask(old);
    EXPECT_TRUE(r.written) << r.reason;
    EXPECT_EQ(permissionBits(dir.file("N.CSV")), 0644u);
    EXPECT_EQ(readFileText(dir.file("N.CSV")), "H\r\nR\r\n");
}

struct TailCase {
    const char* name;
    std::string before;  // the file as a writer left it
    std::string after;   // once the record "R" is appended
};

void PrintTo(const TailCase& c, std::ostream* out) {
    *out << c.name;
}

class TornTailTest : public testing::TestWithParam<TailCase> {};

// A record of a writer killed part-way is cut back to the last line end of this program's
// records; a file whose last line another program wrote gets a line end instead, so that no
// byte of it is lost.
TEST_P(TornTailTest, TheRecordStartsALineOfItsOwn) {
    TempDir dir;
    writeFileText(dir.file("R.CSV"), GetParam().before);
    const AppendResult r = appendLocked(dir.file("R.CSV"), "H\r\n", "R\r\n", {1.0, {}});
    EXPECT_TRUE(r.written) << r.reason;
    EXPECT_EQ(readFileText(dir.file("R.CSV")), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Tails, TornTailTest,
                         testing::Values(TailCase{"whole", "H\r\nA\r\n", "H\r\nA\r\nR\r\n"},
                                         TailCase{"torn_in_a_quoted_name", "H\r\nA\r\nD,\"Zo\xc3", "H\r\nA\r\nR\r\n"},
                                         TailCase{"torn_after_the_header", "H\r\nD,Zo", "H\r\nR\r\n"},
                                         TailCase{"torn_before_its_line_feed", "H\r\nA\r\nB,1\r",
                                                  "H\r\nA\r\nB,1\r\nR\r\n"},
                                         TailCase{"one_line_without_its_end", "Date,Pupil", "Date,Pupil\r\nR\r\n"},
                                         TailCase{"lines_of_another_program", "H\nA\nB", "H\nA\nB\r\nR\r\n"},
                                         TailCase{"ended_by_another_program", "H\nA\n", "H\nA\nR\r\n"},
                                         TailCase{"a_bare_carriage_return", "H\r\nA\rB", "H\r\nA\rB\r\nR\r\n"}),
                         [](const testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

// A writer whose file-size limit cuts its record (SIGXFSZ, then EFBIG) is not ended by the
// signal mid-record: it takes back what it wrote, and says why. In a child process, which
// exits with 0 when the file is as it was.
void appendBeyondTheLimit(const TempDir& dir) {
    const std::string path = dir.file("R.CSV");
    writeFileText(path, "H\r\nA\r\n");
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t was = limit.rlim_cur;
    limit.rlim_cur = 10;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const AppendResult r = appendLocked(path, "H\r\n", std::string(100, 'x') + "\r\n", {1.0, {}});
    limit.rlim_cur = was;  // the test's own report goes to a file too
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::fprintf(stderr, "reason: %s\n", r.reason.c_str());
    std::exit(!r.written && readFileText(path) == "H\r\nA\r\n" ? 0 : 1);
}

TEST(LockedAppendDeathTest, AFileSizeLimitDoesNotEndTheWriterMidRecord) {
    TempDir dir;
    EXPECT_EXIT(appendBeyondTheLimit(dir), testing::ExitedWithCode(0), "reason: File too large\n");
}

// Appends as a pupil, in a child process: root there becomes an ordinary user first (owning
// the folder and the file), since the system lets root write any file. Prints the reason and
// exits with 0 when nothing was written.
void appendAsThePupil(const TempDir& dir, mode_t mode) {
    const std::string path = dir.file("R.CSV");
    writeFileText(path, "old\r\n");
    if (::geteuid() == 0) {
        constexpr uid_t kPupil = 65534;
        if (::chown(dir.path().c_str(), kPupil, kPupil) != 0 || ::chown(path.c_str(), kPupil, kPupil) != 0 ||
            ::setgid(kPupil) != 0 || ::setuid(kPupil) != 0)
            std::exit(2);
    }
    ::chmod(path.c_str(), mode);
    const AppendResult r = appendLocked(path, "H\r\n", "R\r\n", {0.2, {}});
    std::fprintf(stderr, "reason: %s\n", r.reason.c_str());
    std::exit(!r.written && readFileText(path) == "old\r\n" ? 0 : 1);
}

class ReadOnlyOwnFileTest : public testing::TestWithParam<mode_t> {};

TEST_P(ReadOnlyOwnFileTest, IsToldAsReadOnly) {
    TempDir dir;
    EXPECT_EXIT(appendAsThePupil(dir, GetParam()), testing::ExitedWithCode(0), "reason: the file is read-only\n");
}

INSTANTIATE_TEST_SUITE_P(LockedAppendDeathTest, ReadOnlyOwnFileTest, testing::Values(0444, 0400, 0464));

struct DateCase {
    LocalTime time;
    const char* text;
};

class DateTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTest, Iso8601) {
    EXPECT_EQ(iso8601(GetParam().time), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Offsets, DateTest,
                         testing::Values(DateCase{{2025, 3, 14, 9, 5, 7, 60}, "2025-03-14T09:05:07+01:00"},
                                         DateCase{{2024, 12, 31, 23, 59, 59, 0}, "2024-12-31T23:59:59+00:00"},
                                         DateCase{{2025, 7, 1, 18, 0, 0, -210}, "2025-07-01T18:00:00-03:30"},
                                         DateCase{{2025, 1, 2, 3, 4, 5, 345}, "2025-01-02T03:04:05+05:45"},
                                         DateCase{{2025, 6, 30, 8, 0, 0, -600}, "2025-06-30T08:00:00-10:00"}));

// The local time of the process's time zone (a zone given by its rule, so that no zone files
// are needed).
TEST(WallClock, LocalTimeWithItsOffset) {
    const char* was = std::getenv("TZ");
    const std::string saved = was ? was : "";
    ::setenv("TZ", "XST+03:30", 1);
    ::tzset();
    const LocalTime t = localTimeAt(1741943107);  // 2025-03-14 09:05:07 UTC
    if (was) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(iso8601(t), "2025-03-14T05:35:07-03:30");
}

}  // namespace
