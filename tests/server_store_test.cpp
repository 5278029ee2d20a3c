// The class server's SQLite store: its file, its schema's version, passes kept once, backups.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "server/app.h"
#include "server/secrets.h"
#include "server/sqlite_store.h"
#include "server/teaching.h"
#include "test_support.h"

namespace {

int64_t userVersion(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    sqlite3_step(s);
    const int64_t v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

int64_t sessionRows(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sessions", -1, &s, nullptr);
    sqlite3_step(s);
    const int64_t n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

std::string pragma(Store&, const std::string& path, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("PRAGMA ") + name).c_str(), -1, &s, nullptr);
    sqlite3_step(s);
    const std::string v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

struct StoreFixture : ::testing::Test {
    TempDir dir;
    std::string path = dir.file("k.db");
    std::unique_ptr<Store> store = openSqliteStore(path);

    Assignment assignment() {
        EXPECT_TRUE(store->addTeacher("alice", "$argon2id$x"));
        const int64_t teacher = store->teacherByLogin("alice")->id;
        EXPECT_TRUE(store->addClass({"class-0001", teacher, "4e B", "K7MQ2X", 1}));
        TestPlan plan;
        plan.rows[0] = {1, 1, 10, 2};
        const Assignment a{"assign-0001", "class-0001", "Rythmes", plan, 2};
        store->addAssignment(a);
        return a;
    }
};

TEST_F(StoreFixture, TheFileIsInWalModeAtTheCurrentSchema) {
    EXPECT_EQ(pragma(*store, path, "journal_mode"), "wal");
    EXPECT_EQ(userVersion(path), kSchemaVersion);
}

TEST_F(StoreFixture, AFileOfANewerSchemaIsNotTouched) {
    store.reset();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion + 1)).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(openSqliteStore(path), StoreUnavailable);
    EXPECT_EQ(userVersion(path), kSchemaVersion + 1);
}

TEST_F(StoreFixture, APassIdIsRecordedOnce) {
    const Assignment a = assignment();
    const Pupil pupil = store->pupilNamed(a.classId, "Léa", "pupil-0001");
    EXPECT_EQ(store->pupilNamed(a.classId, "Léa", "pupil-0002").id, "pupil-0001");
    Pass p;
    p.id = "pass-server-1";
    p.passId = "page-made-0001";
    p.assignmentId = a.id;
    p.pupilId = pupil.id;
    p.finishedAt = "2027-01-03T10:15:00+01:00";
    p.rows[0] = {14, 20};
    p.points = 14, p.possible = 20, p.grade = 14;
    EXPECT_EQ(store->addPass(p), PassStored::Created);
    Pass again = p;
    again.id = "pass-server-2";
    EXPECT_EQ(store->addPass(again), PassStored::Repeated);
    EXPECT_EQ(again.id, "pass-server-1");
    Pass other = p;
    other.id = "pass-server-3";
    other.rows[0] = {16, 20};
    EXPECT_EQ(store->addPass(other), PassStored::Conflict);
    const std::vector<Pass> passes = store->passesOf(a.id);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].pupilName, "Léa");
    EXPECT_EQ(passes[0].rows[0].points, 14);
    EXPECT_EQ(passes[0].grade, 14);
    // What was committed is in the file for another reader at once.
    store.reset();
    EXPECT_EQ(openSqliteStore(path)->passesOf(a.id).size(), 1u);
}

TEST_F(StoreFixture, PassesPostedAtOnceAreEachRecordedOnce) {
    const Assignment a = assignment();
    const Pupil pupil = store->pupilNamed(a.classId, "Léa", "pupil-0001");
    // 40 threads post 10 passes each, every pass twice: a commit takes the passes that came
    // while the one before was synced.
    std::vector<std::thread> threads;
    std::atomic<int> created{0}, repeated{0};
    for (int t = 0; t < 40; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 20; ++n) {
                Pass p;
                p.id = "server-" + std::to_string(t) + "-" + std::to_string(n);
                p.passId = "page-" + std::to_string((t * 10 + n / 2) % 400);
                p.assignmentId = a.id;
                p.pupilId = pupil.id;
                p.finishedAt = "2027-01-03T10:15:00+01:00";
                const PassStored stored = store->addPass(p);
                (stored == PassStored::Created ? created : repeated)++;
                EXPECT_NE(stored, PassStored::Conflict);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(created.load(), 400);
    EXPECT_EQ(repeated.load(), 400);
    EXPECT_EQ(store->passesOf(a.id).size(), 400u);
}

TEST_F(StoreFixture, TextsGoInAsData) {
    const Assignment a = assignment();
    const std::string name = "x'); DROP TABLE passes; --";
    EXPECT_EQ(store->pupilNamed(a.classId, name, "pupil-0003").name, name);
    EXPECT_EQ(store->pupilsOf(a.classId).at(0).name, name);
    EXPECT_FALSE(store->teacherByLogin("' OR '1'='1"));
}

TEST_F(StoreFixture, SessionsEndAfterTheirIdleTime) {
    assignment();
    const int64_t teacher = store->teacherByLogin("alice")->id;
    store->addSession("hash-1", Session{teacher, "", 1000});
    EXPECT_TRUE(store->findSession("hash-1", 1000 + 12 * 3600, 12 * 3600));
    EXPECT_TRUE(store->findSession("hash-1", 1000 + 24 * 3600, 12 * 3600));  // used at +12 h
    EXPECT_FALSE(store->findSession("hash-1", 1000 + 36 * 3600 + 1, 12 * 3600));
    EXPECT_FALSE(store->findSession("hash-1", 1000, 12 * 3600));  // gone for good
}

// Nobody comes back with an expired cookie to delete its row: the sweep does, whatever the
// kind of session, and leaves the sessions still in use.
TEST_F(StoreFixture, ExpiredSessionsAreRemovedWithoutBeingUsed) {
    const Assignment a = assignment();
    const int64_t teacher = store->teacherByLogin("alice")->id;
    const Pupil pupil = store->pupilNamed(a.classId, "Zoe", "pupil-0001");
    const int64_t now = 1'800'000'000, hour = 3600, day = 24 * hour;
    store->addSession("teacher-old", Session{teacher, "", now - 12 * hour - 1});
    store->addSession("teacher-new", Session{teacher, "", now - 12 * hour + 60});
    store->addSession("pupil-old", Session{0, pupil.id, now - 180 * day - 1});
    store->addSession("pupil-new", Session{0, pupil.id, now - 13 * hour});
    store->removeExpiredSessions(now, 12 * hour, 180 * day);
    EXPECT_EQ(sessionRows(path), 2);
    EXPECT_TRUE(store->findSession("teacher-new", now, 12 * hour));
    EXPECT_TRUE(store->findSession("pupil-new", now, 180 * day));
}

TEST_F(StoreFixture, ASignInSweepsTheExpiredSessions) {
    ASSERT_TRUE(startSecrets());
    ASSERT_TRUE(store->addTeacher("bob", passwordHash("bob's password")));
    const int64_t bob = store->teacherByLogin("bob")->id;
    App app{*store};
    const int64_t now = 1'800'000'000;
    app.now_s = [&] { return now; };
    store->addSession("forgotten", Session{bob, "", now - kTeacherIdle_s - 1});
    EXPECT_FALSE(trySignIn(app, httplib::Request{}, "bob", "bob's password").token.empty());
    EXPECT_EQ(sessionRows(path), 1);  // the new one
    EXPECT_FALSE(store->findSession("forgotten", now - kTeacherIdle_s, kTeacherIdle_s));
}

TEST_F(StoreFixture, RemovingATeacherRemovesTheirClassesAndSessions) {
    const Assignment a = assignment();
    store->addSession("hash-2", Session{store->teacherByLogin("alice")->id, "", 1});
    EXPECT_TRUE(store->removeTeacher("alice"));
    EXPECT_FALSE(store->findClass(a.classId));
    EXPECT_FALSE(store->findSession("hash-2", 1, 100));
    EXPECT_FALSE(store->removeTeacher("alice"));
}

TEST_F(StoreFixture, ABackupIsACompleteDatabase) {
    const Assignment a = assignment();
    store->backup(dir.file("copy.db"));
    const std::unique_ptr<Store> copy = openSqliteStore(dir.file("copy.db"));
    EXPECT_EQ(copy->findAssignment(a.id)->plan.rows[0].questionCount, 10);
    EXPECT_EQ(copy->teacherLogins(), std::vector<std::string>{"alice"});
}

// A database in memory has one connection, which also serves the reads.
TEST(ServerStore, ADatabaseInMemoryReadsWhatItWrote) {
    const std::unique_ptr<Store> store = openSqliteStore(":memory:");
    ASSERT_TRUE(store->addTeacher("alice", "$argon2id$x"));
    EXPECT_EQ(store->teacherLogins(), std::vector<std::string>{"alice"});
    ASSERT_TRUE(store->addClass({"class-0001", store->teacherByLogin("alice")->id, "4e B", "K7MQ2X", 1}));
    EXPECT_EQ(store->classByCode("K7MQ2X")->name, "4e B");
}

// Reads go on while the passes' commits are synced: each reader sees every pass acknowledged
// before it looked, whichever connection it reads on.
TEST_F(StoreFixture, APassAcknowledgedIsSeenByEveryReaderAtOnce) {
    const Assignment a = assignment();
    const Pupil pupil = store->pupilNamed(a.classId, "Zoe", "pupil-0001");
    std::vector<std::thread> posters;
    std::atomic<int> unseen{0};
    for (int t = 0; t < 16; ++t) {
        posters.emplace_back([&, t] {
            for (int n = 0; n < 10; ++n) {
                Pass p;
                p.id = "pass-" + std::to_string(t) + "-" + std::to_string(n);
                p.passId = "page-" + std::to_string(t) + "-" + std::to_string(n);
                p.assignmentId = a.id;
                p.pupilId = pupil.id;
                p.finishedAt = "2027-01-03T10:15:00+01:00";
                ASSERT_EQ(store->addPass(p), PassStored::Created);
                const std::vector<Pass> seen = store->passesOf(a.id);
                if (std::none_of(seen.begin(), seen.end(), [&](const Pass& s) { return s.id == p.id; })) ++unseen;
            }
        });
    }
    for (std::thread& t : posters) t.join();
    EXPECT_EQ(unseen, 0);
    EXPECT_EQ(store->passesOf(a.id).size(), 160u);
}

TEST(ServerStore, AFolderThatCannotBeWrittenIsUnavailable) {
    EXPECT_THROW(openSqliteStore("/proc/korvex-no-such-folder/k.db"), StoreUnavailable);
}

}  // namespace
