// The class server's stores, SQLite and PostgreSQL, alike: passes kept once, sessions, sign-in
// failures, the schema's version and its upgrade, moving the data from one to the other; and
// what is each one's own (SQLite's file and backups, PostgreSQL's connections).

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "postgres_cluster.h"
#include "server/app.h"
#include "server/postgres_store.h"
#include "server/secrets.h"
#include "server/signin_limiter.h"
#include "server/sqlite_store.h"
#include "server/store_transfer.h"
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

int64_t sqliteCount(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &s, nullptr);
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

enum class Database { SQLite, PostgreSQL };

void PrintTo(Database d, std::ostream* out) {
    *out << (d == Database::SQLite ? "SQLite" : "PostgreSQL");
}

// The same tests on each database; PostgreSQL's are skipped only where it is not installed
// (and fail then when KORVEX_REQUIRE_POSTGRESQL=1).
struct StoreTest : ::testing::TestWithParam<Database> {
    TempDir dir;
    std::string path = dir.file("k.db");
    std::string database;  // PostgreSQL's
    std::unique_ptr<Store> store;

    void SetUp() override {
        if (GetParam() == Database::PostgreSQL) {
            if (!testCluster()) {
                if (postgresRequired()) FAIL() << "no PostgreSQL cluster, and KORVEX_REQUIRE_POSTGRESQL=1";
                GTEST_SKIP() << "no PostgreSQL installed";
            }
            database = newTestDatabase(*testCluster());
        }
        store = opened();
    }

    std::unique_ptr<Store> opened() {
        if (GetParam() == Database::SQLite) return openSqliteStore(path);
        return openPostgresStore(databaseUrl(*testCluster(), database));
    }

    // One statement on the database under the store, as another program would run it.
    void sql(const std::string& statement) {
        if (GetParam() == Database::PostgreSQL) {
            ASSERT_TRUE(psql(*testCluster(), database, statement)) << statement;
            return;
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
        sqlite3_close(db);
    }

    // The school of the tests' teachers, made once.
    int64_t school() {
        if (!store->schoolNamed("Nord")) {
            EXPECT_TRUE(store->addSchool("Nord"));
        }
        return store->schoolNamed("Nord")->id;
    }

    // The database's schema as version 2 left it, before schools, with the same teachers.
    void backToVersion2() {
        if (GetParam() == Database::PostgreSQL) {
            sql("ALTER TABLE teachers DROP COLUMN role; ALTER TABLE teachers DROP COLUMN school_id; DROP TABLE "
                "schools");
        } else {
            sql("CREATE TABLE old(id INTEGER PRIMARY KEY, login TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL);"
                "INSERT INTO old SELECT id, login, password_hash FROM teachers; DROP TABLE teachers;"
                "ALTER TABLE old RENAME TO teachers; DROP TABLE schools");
        }
        sql(GetParam() == Database::SQLite ? "PRAGMA user_version = 2" : "UPDATE korvex_schema SET version = 2");
    }

    // The rows of a table, counted in the database under the store.
    int64_t rows(const std::string& table) {
        if (GetParam() == Database::SQLite) return sqliteCount(path, table);
        const std::optional<std::string> n = psql(*testCluster(), database, "SELECT count(*) FROM " + table);
        return n ? std::stoll(*n) : -1;
    }

    Assignment assignment() {
        EXPECT_TRUE(store->addTeacher("alice", "$argon2id$x", school(), Role::Teacher));
        const int64_t teacher = store->teacherByLogin("alice")->id;
        EXPECT_TRUE(store->addClass({"class-0001", teacher, "4e B", "K7MQ2X", 1}));
        TestPlan plan;
        plan.rows[0] = {1, 1, 10, 2};
        const Assignment a{"assign-0001", "class-0001", "Rythmes", plan, 2};
        store->addAssignment(a);
        return a;
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(Database::SQLite, Database::PostgreSQL),
                         [](const ::testing::TestParamInfo<Database>& info) {
                             return info.param == Database::SQLite ? "SQLite" : "PostgreSQL";
                         });

// SQLite's own: its file.
struct StoreFixture : ::testing::Test {
    TempDir dir;
    std::string path = dir.file("k.db");
    std::unique_ptr<Store> store = openSqliteStore(path);
};
TEST_F(StoreFixture, TheFileIsInWalModeAtTheCurrentSchema) {
    EXPECT_EQ(pragma(*store, path, "journal_mode"), "wal");
    EXPECT_EQ(userVersion(path), kSchemaVersion);
}

TEST_P(StoreTest, APassIdIsRecordedOnce) {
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
    // What was committed is in the database for another reader at once.
    EXPECT_EQ(opened()->passesOf(a.id).size(), 1u);
}

TEST_P(StoreTest, PassesPostedAtOnceAreEachRecordedOnce) {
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

TEST_P(StoreTest, TextsGoInAsData) {
    const Assignment a = assignment();
    const std::string name = "x'); DROP TABLE passes; --";
    EXPECT_EQ(store->pupilNamed(a.classId, name, "pupil-0003").name, name);
    EXPECT_EQ(store->pupilsOf(a.classId).at(0).name, name);
    EXPECT_FALSE(store->teacherByLogin("' OR '1'='1"));
}

TEST_P(StoreTest, SessionsEndAfterTheirIdleTime) {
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
TEST_P(StoreTest, ExpiredSessionsAreRemovedWithoutBeingUsed) {
    const Assignment a = assignment();
    const int64_t teacher = store->teacherByLogin("alice")->id;
    const Pupil pupil = store->pupilNamed(a.classId, "Zoe", "pupil-0001");
    const int64_t now = 1'800'000'000, hour = 3600, day = 24 * hour;
    store->addSession("teacher-old", Session{teacher, "", now - 12 * hour - 1});
    store->addSession("teacher-new", Session{teacher, "", now - 12 * hour + 60});
    store->addSession("pupil-old", Session{0, pupil.id, now - 180 * day - 1});
    store->addSession("pupil-new", Session{0, pupil.id, now - 13 * hour});
    store->removeExpiredSessions(now, 12 * hour, 180 * day);
    EXPECT_EQ(rows("sessions"), 2);
    EXPECT_TRUE(store->findSession("teacher-new", now, 12 * hour));
    EXPECT_TRUE(store->findSession("pupil-new", now, 180 * day));
}

TEST_P(StoreTest, ASignInSweepsTheExpiredSessions) {
    ASSERT_TRUE(startSecrets());
    ASSERT_TRUE(store->addTeacher("bob", passwordHash("bob's password"), school(), Role::Teacher));
    const int64_t bob = store->teacherByLogin("bob")->id;
    App app{*store};
    const int64_t now = 1'800'000'000;
    app.now_s = [&] { return now; };
    store->addSession("forgotten", Session{bob, "", now - kTeacherIdle_s - 1});
    EXPECT_FALSE(trySignIn(app, httplib::Request{}, "bob", "bob's password").token.empty());
    EXPECT_EQ(rows("sessions"), 1);  // the new one
    EXPECT_FALSE(store->findSession("forgotten", now - kTeacherIdle_s, kTeacherIdle_s));
}

TEST_P(StoreTest, RemovingATeacherRemovesTheirClassesAndSessions) {
    const Assignment a = assignment();
    store->addSession("hash-2", Session{store->teacherByLogin("alice")->id, "", 1});
    EXPECT_TRUE(store->removeTeacher("alice"));
    EXPECT_FALSE(store->findClass(a.classId));
    EXPECT_FALSE(store->findSession("hash-2", 1, 100));
    EXPECT_FALSE(store->removeTeacher("alice"));
}

TEST_F(StoreFixture, ABackupIsACompleteDatabase) {
    ASSERT_TRUE(store->addSchool("Nord"));
    ASSERT_TRUE(store->addTeacher("alice", "$argon2id$x", store->schoolNamed("Nord")->id, Role::Teacher));
    ASSERT_TRUE(store->addClass({"class-0001", store->teacherByLogin("alice")->id, "4e B", "K7MQ2X", 1}));
    TestPlan plan;
    plan.rows[0] = {1, 1, 10, 2};
    const Assignment a{"assign-0001", "class-0001", "Rythmes", plan, 2};
    store->addAssignment(a);
    store->backup(dir.file("copy.db"));
    const std::unique_ptr<Store> copy = openSqliteStore(dir.file("copy.db"));
    EXPECT_EQ(copy->findAssignment(a.id)->plan.rows[0].questionCount, 10);
    EXPECT_EQ(copy->teacherLogins(), std::vector<std::string>{"alice"});
}

TEST_P(StoreTest, SigninFailuresAreCountedPerKeyAndForgottenWhenQuiet) {
    // Two limiters on one database: two server processes count the same failures.
    SigninLimiter one(*store);
    const std::unique_ptr<Store> other = opened();
    SigninLimiter two(*other);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ((n % 2 ? one : two).waitFor("login alice", 100), 0);
        (n % 2 ? two : one).failed("login alice", 100);
    }
    EXPECT_EQ(one.waitFor("login alice", 100), 1);
    EXPECT_EQ(two.waitFor("login alice", 100), 1);
    EXPECT_EQ(two.waitFor("login alice", 101), 0);
    EXPECT_EQ(one.waitFor("login bob", 100), 0);
    one.failed("login alice", 101);
    EXPECT_EQ(two.waitFor("login alice", 101), 2);
    two.succeeded("login alice");
    EXPECT_EQ(one.waitFor("login alice", 101), 0);
    // A key quiet for a quarter of an hour starts afresh once another fails.
    for (int n = 0; n < 7; ++n) one.failed("address 10.0.0.9", 1000);
    EXPECT_EQ(one.waitFor("address 10.0.0.9", 1000), 4);
    one.failed("login carol", 1000 + kFailuresKept_s + 1);
    EXPECT_EQ(store->signinFailures("address 10.0.0.9").count, 0);
    EXPECT_EQ(store->signinFailures("login carol").count, 1);
}

// A key's failures are forgotten a quarter of an hour after its last one: its next failure
// counts from one again, and anyone's next sign-in removes the count of a key that never
// tries again.
TEST_P(StoreTest, QuietFailureCountsAreForgottenAtTheNextSignIn) {
    ASSERT_TRUE(startSecrets());
    const int64_t quarter = 15 * 60;
    int64_t now = 1'800'000'000;
    App app{*store};
    app.now_s = [&] { return now; };
    for (int n = 0; n < 5; ++n) app.limiter.failed("login alice", now);
    app.limiter.failed("address 10.0.0.1", now + quarter - 1);
    EXPECT_EQ(store->signinFailures("login alice").count, 5);
    app.limiter.failed("login alice", now + quarter + 1);  // a sixth failure would make her wait
    EXPECT_EQ(store->signinFailures("login alice").count, 1);
    EXPECT_EQ(app.limiter.waitFor("login alice", now + quarter + 1), 0);

    now += 2 * quarter;
    for (int n = 0; n < 7; ++n) app.limiter.failed("login bob", now);
    EXPECT_EQ(app.limiter.waitFor("login bob", now), 4);
    now += quarter + 1;
    EXPECT_TRUE(trySignIn(app, httplib::Request{}, "carol", "a wrong password").token.empty());
    EXPECT_EQ(store->signinFailures("login bob").count, 0);
    EXPECT_EQ(store->signinFailures("login alice").count, 0);
    EXPECT_EQ(store->signinFailures("login carol").count, 1);
}

TEST_P(StoreTest, AnOlderSchemaIsBroughtUpToDate) {
    const Assignment a = assignment();
    store.reset();
    // The schema of version 1 had no sign-in failures (nor schools).
    backToVersion2();
    sql("DROP TABLE signin_failures");
    sql(GetParam() == Database::SQLite ? "PRAGMA user_version = 1" : "UPDATE korvex_schema SET version = 1");
    store = opened();
    store->signinFailed("login alice", 100, 0);
    EXPECT_EQ(store->signinFailures("login alice").count, 1);
    EXPECT_EQ(store->findAssignment(a.id)->name, "Rythmes");
    EXPECT_EQ(opened()->signinFailures("login alice").count, 1);
}

// Version 2 had no schools: its teachers go into one, "school", and keep their classes.
TEST_P(StoreTest, TeachersOfASchemaWithoutSchoolsGoIntoOneSchool) {
    const Assignment a = assignment();
    ASSERT_TRUE(store->addTeacher("bob", "$argon2id$y", school(), Role::Teacher));
    store.reset();
    backToVersion2();
    store = opened();
    ASSERT_EQ(store->schools().size(), 1u);
    const School only = store->schools()[0];
    EXPECT_EQ(only.name, "school");
    for (const char* login : {"alice", "bob"}) {
        EXPECT_EQ(store->teacherByLogin(login)->schoolId, only.id) << login;
        EXPECT_EQ(store->teacherByLogin(login)->role, Role::Teacher) << login;
    }
    EXPECT_EQ(store->teachersOf(only.id).size(), 2u);
    EXPECT_EQ(store->classesOf(store->teacherByLogin("alice")->id).at(0).id, a.classId);
}

TEST_P(StoreTest, EveryAccountBelongsToAKnownSchool) {
    ASSERT_TRUE(store->addSchool("Nord"));
    ASSERT_TRUE(store->addSchool("Sud"));
    EXPECT_FALSE(store->addSchool("Nord"));
    const int64_t nord = store->schoolNamed("Nord")->id, sud = store->schoolNamed("Sud")->id;
    EXPECT_TRUE(store->addTeacher("zoe", "$h", nord, Role::Teacher));
    EXPECT_TRUE(store->addTeacher("amy", "$h", nord, Role::Administrator));
    EXPECT_TRUE(store->addTeacher("bob", "$h", sud, Role::Teacher));
    EXPECT_FALSE(store->addTeacher("zoe", "$h", sud, Role::Teacher));             // one login across the service
    EXPECT_FALSE(store->addTeacher("eve", "$h", nord + sud + 7, Role::Teacher));  // no such school
    EXPECT_FALSE(store->teacherByLogin("eve"));
    std::vector<std::string> logins;
    for (const Teacher& t : store->teachersOf(nord)) logins.push_back(t.login);
    EXPECT_EQ(logins, (std::vector<std::string>{"amy", "zoe"}));
    EXPECT_EQ(store->teacherById(store->teacherByLogin("amy")->id)->role, Role::Administrator);
    std::vector<std::string> names;
    for (const School& school : store->schools()) names.push_back(school.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Nord", "Sud"}));
}

TEST_P(StoreTest, ADatabaseOfANewerSchemaIsRefusedAndNotTouched) {
    assignment();
    store.reset();
    const std::string newer = std::to_string(kSchemaVersion + 1);
    sql(GetParam() == Database::SQLite ? "PRAGMA user_version = " + newer
                                       : "UPDATE korvex_schema SET version = " + newer);
    EXPECT_THROW(opened(), StoreUnavailable);
    if (GetParam() == Database::PostgreSQL)
        EXPECT_EQ(psql(*testCluster(), database, "SELECT version FROM korvex_schema"), newer);
    else EXPECT_EQ(userVersion(path), kSchemaVersion + 1);
}

// Everything of one store into a new one of the other kind and back: the same counts and the
// same passes, in the same order, with the same pupils' names.
TEST_P(StoreTest, TheWholeDataMovesToAnotherDatabaseAndBack) {
    const Assignment a = assignment();
    ASSERT_TRUE(store->addSchool("Sud"));
    ASSERT_TRUE(store->addTeacher("bob", "$argon2id$y", store->schoolNamed("Sud")->id, Role::Administrator));
    ASSERT_TRUE(store->addClass({"class-0002", store->teacherByLogin("bob")->id, "5e \"A\" <b>", "Q2XK7M", 3}));
    for (int n = 0; n < 30; ++n) {
        const Pupil pupil = store->pupilNamed(a.classId, n % 3 ? "Léa " + std::to_string(n % 7) : "O'Brien; --",
                                              "p-" + std::to_string(n));
        Pass p;
        p.id = "s-" + std::to_string(n);
        p.passId = "page-" + std::to_string(n);
        p.assignmentId = a.id;
        p.pupilId = pupil.id;
        p.finishedAt = "2027-01-03T10:" + std::to_string(10 + n) + ":00+01:00";
        p.rows[0] = {2 * (n % 11), 20};
        p.points = p.rows[0].points, p.possible = 20;
        if (n % 4) p.grade = n % 20;
        p.received = 1000 + n / 3;  // some passes arrive in the same second
        ASSERT_EQ(store->addPass(p), PassStored::Created);
    }
    const StoreCounts counts{2, 2, 8, 1, 30};
    EXPECT_EQ(countStore(*store), counts);
    std::stringstream file;
    EXPECT_EQ(exportStore(*store, file), counts);

    // The other kind of database, when there is one here.
    std::unique_ptr<Store> other;
    if (GetParam() == Database::PostgreSQL) other = openSqliteStore(dir.file("other.db"));
    else if (testCluster()) other = openPostgresStore(databaseUrl(*testCluster(), newTestDatabase(*testCluster())));
    else other = openSqliteStore(dir.file("other.db"));
    EXPECT_EQ(importStore(file, *other), counts);
    const std::vector<Pass> before = store->passesOf(a.id), after = other->passesOf(a.id);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].pupilName, before[i].pupilName);
        EXPECT_EQ(after[i].finishedAt, before[i].finishedAt);
        EXPECT_EQ(after[i].rows[0].points, before[i].rows[0].points);
        EXPECT_EQ(after[i].grade, before[i].grade);
        EXPECT_EQ(after[i].received, before[i].received);
    }
    EXPECT_EQ(other->classesOf(other->teacherByLogin("bob")->id).at(0).name, "5e \"A\" <b>");
    EXPECT_EQ(other->teacherByLogin("bob")->passwordHash, "$argon2id$y");
    EXPECT_EQ(other->teacherByLogin("bob")->role, Role::Administrator);
    EXPECT_EQ(other->teacherByLogin("bob")->schoolId, other->schoolNamed("Sud")->id);
    EXPECT_EQ(other->teacherByLogin("alice")->schoolId, other->schoolNamed("Nord")->id);
    // A resent pass is still recognised there.
    Pass again = before[5];
    again.id = "s-new";
    EXPECT_EQ(other->addPass(again), PassStored::Repeated);

    // Back again, into a store that is not empty: refused, nothing added.
    std::stringstream second;
    exportStore(*other, second);
    EXPECT_THROW(importStore(second, *store), TransferRefused);
    EXPECT_EQ(countStore(*store), counts);
}

// A file exported before schools: its teachers go into one school, as the schema's upgrade does.
TEST(ServerStoreTransfer, AFileWithoutSchoolsPutsItsTeachersIntoOne) {
    TempDir dir;
    std::stringstream file(
        "{\"korvex-server export\":1,\"schema\":2}\n"
        "{\"teacher\":{\"login\":\"alice\",\"password_hash\":\"$argon2id$x\"}}\n"
        "{\"class\":{\"id\":\"class-0001\",\"teacher\":\"alice\",\"name\":\"4e "
        "B\",\"code\":\"K7MQ2X\",\"created\":1}}\n"
        "{\"teacher\":{\"login\":\"bob\",\"password_hash\":\"$argon2id$y\"}}\n"
        "{\"end\":{\"teachers\":2,\"classes\":1,\"pupils\":0,\"assignments\":0,\"passes\":0}}\n");
    const std::unique_ptr<Store> to = openSqliteStore(dir.file("to.db"));
    EXPECT_EQ(importStore(file, *to), (StoreCounts{2, 1, 0, 0, 0}));
    ASSERT_EQ(to->schools().size(), 1u);
    const School only = to->schools()[0];
    EXPECT_EQ(only.name, "school");
    for (const char* login : {"alice", "bob"}) {
        EXPECT_EQ(to->teacherByLogin(login)->schoolId, only.id) << login;
        EXPECT_EQ(to->teacherByLogin(login)->role, Role::Teacher) << login;
    }
}

TEST(ServerStoreTransfer, AFileCutShortOrWrongIsRefused) {
    TempDir dir;
    const std::unique_ptr<Store> from = openSqliteStore(dir.file("from.db"));
    ASSERT_TRUE(from->addSchool("Nord"));
    ASSERT_TRUE(from->addTeacher("alice", "$argon2id$x", from->schoolNamed("Nord")->id, Role::Teacher));
    ASSERT_TRUE(from->addClass({"class-0001", from->teacherByLogin("alice")->id, "4e B", "K7MQ2X", 1}));
    std::stringstream file;
    exportStore(*from, file);
    const std::string whole = file.str();
    const std::string withoutEnd = whole.substr(0, whole.rfind("{\"end\""));
    const std::string cases[] = {
        withoutEnd,                                                              // cut short
        "",                                                                      // empty
        "not json\n",                                                            // not an export
        whole.substr(0, whole.find('\n') + 1) + "{\"class\":{\"id\":\"x\"}}\n",  // a class of nobody
        withoutEnd + "{\"end\":{\"teachers\":1,\"classes\":2,\"pupils\":0,\"assignments\":0,\"passes\":0}}\n",
        withoutEnd + "{\"pass\":{\"id\":3}}\n",  // wrong types
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::unique_ptr<Store> to = openSqliteStore(dir.file("to-" + std::to_string(i) + ".db"));
        std::stringstream in(cases[i]);
        EXPECT_THROW(importStore(in, *to), TransferRefused) << "case " << i;
    }
}

// PostgreSQL's own: its connections.
struct PostgresStoreTest : StoreTest {};

TEST_P(PostgresStoreTest, ACutConnectionFailsOneRequestAndIsMadeAgain) {
    const Assignment a = assignment();
    ASSERT_TRUE(psql(*testCluster(), database,
                     "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = "
                     "'korvex-server' AND datname = current_database()"));
    int failed = 0;
    for (int n = 0; n < 3; ++n) {
        try {
            EXPECT_EQ(store->findAssignment(a.id)->name, "Rythmes");
        } catch (const StoreUnavailable&) {
            ++failed;
        }
    }
    EXPECT_LE(failed, 1);
    EXPECT_EQ(store->findAssignment(a.id)->name, "Rythmes");
}

TEST_P(PostgresStoreTest, SeveralProcessesOpeningANewDatabaseAtOnceMakeItsSchemaOnce) {
    store.reset();
    std::vector<std::thread> threads;
    std::atomic<int> opened_{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            try {
                opened()->teacherLogins();
                ++opened_;
            } catch (const std::exception&) {}
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(opened_.load(), 6);
    EXPECT_EQ(psql(*testCluster(), database, "SELECT version FROM korvex_schema"), std::to_string(kSchemaVersion));
}

TEST_P(PostgresStoreTest, AnUnreachableDatabaseIsUnavailable) {
    const std::string gone = "postgresql://korvex@127.0.0.1:1/nothing";
    EXPECT_THROW(openPostgresStore(gone), StoreUnavailable);
}

INSTANTIATE_TEST_SUITE_P(Stores, PostgresStoreTest, ::testing::Values(Database::PostgreSQL),
                         [](const ::testing::TestParamInfo<Database>&) { return "PostgreSQL"; });

TEST(ServerStore, ADatabaseNameWithAPasswordIsRefused) {
    EXPECT_EQ(refusedDatabaseName("postgresql://korvex@db.school.example:5433/korvex"), "");
    EXPECT_EQ(refusedDatabaseName("host=/run/postgresql dbname=korvex user=korvex"), "");
    EXPECT_NE(refusedDatabaseName("postgresql://korvex:secret@db.school.example/korvex"), "");
    EXPECT_NE(refusedDatabaseName("host=db dbname=korvex password=secret"), "");
    EXPECT_NE(refusedDatabaseName("postgresql://korvex@db/korvex?password=secret"), "");
    EXPECT_NE(refusedDatabaseName("host='unclosed"), "");
}

// A database in memory has one connection, which also serves the reads.
TEST(ServerStore, ADatabaseInMemoryReadsWhatItWrote) {
    const std::unique_ptr<Store> store = openSqliteStore(":memory:");
    ASSERT_TRUE(store->addSchool("Nord"));
    ASSERT_TRUE(store->addTeacher("alice", "$argon2id$x", store->schoolNamed("Nord")->id, Role::Teacher));
    EXPECT_EQ(store->teacherLogins(), std::vector<std::string>{"alice"});
    ASSERT_TRUE(store->addClass({"class-0001", store->teacherByLogin("alice")->id, "4e B", "K7MQ2X", 1}));
    EXPECT_EQ(store->classByCode("K7MQ2X")->name, "4e B");
}

// Reads go on while the passes' commits are synced: each reader sees every pass acknowledged
// before it looked, whichever connection it reads on.
TEST_P(StoreTest, APassAcknowledgedIsSeenByEveryReaderAtOnce) {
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
