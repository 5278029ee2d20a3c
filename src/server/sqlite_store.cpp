/*
 * Stores schools, accounts, sessions, classes, pupils, assignments and passes in one SQLite
 * database. Changes go through a single writing connection under a mutex, while reads borrow a
 * connection from a small pool, or share the writer when the database is in memory. Passes take a
 * longer way: their callers queue them and sleep until a background thread has committed a whole
 * batch. Each call builds a short-lived Statement over a cached prepared one, binds values in the
 * order of the question marks, steps it and copies the columns out. The schema is brought up to
 * date in the constructor, before any other call can run.
 */
#include "server/sqlite_store.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include <sqlite3.h>

#include "server/stored_texts.h"

namespace {

// Each schema version's step from the one before; user_version tells how far a file has come.
constexpr std::string_view kMigrations[] = {
    R"(CREATE TABLE teachers(id INTEGER PRIMARY KEY, login TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL);
       CREATE TABLE classes(id TEXT PRIMARY KEY, teacher_id INTEGER NOT NULL REFERENCES teachers(id) ON DELETE CASCADE,
                            name TEXT NOT NULL, code TEXT NOT NULL UNIQUE, created INTEGER NOT NULL);
       CREATE INDEX classes_by_teacher ON classes(teacher_id);
       CREATE TABLE pupils(id TEXT PRIMARY KEY, class_id TEXT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
                           name TEXT NOT NULL, UNIQUE(class_id, name));
       CREATE TABLE sessions(token_hash TEXT PRIMARY KEY,
                             teacher_id INTEGER REFERENCES teachers(id) ON DELETE CASCADE,
                             pupil_id TEXT REFERENCES pupils(id) ON DELETE CASCADE, last_seen INTEGER NOT NULL);
       CREATE TABLE assignments(id TEXT PRIMARY KEY, class_id TEXT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
                                name TEXT NOT NULL, plan TEXT NOT NULL, created INTEGER NOT NULL);
       CREATE INDEX assignments_by_class ON assignments(class_id);
       CREATE TABLE passes(id TEXT PRIMARY KEY, pass_id TEXT NOT NULL UNIQUE,
                           assignment_id TEXT NOT NULL REFERENCES assignments(id) ON DELETE CASCADE,
                           pupil_id TEXT NOT NULL REFERENCES pupils(id) ON DELETE CASCADE,
                           finished_at TEXT NOT NULL, rows TEXT NOT NULL, points INTEGER NOT NULL,
                           possible INTEGER NOT NULL, grade INTEGER, received INTEGER NOT NULL);
       CREATE INDEX passes_by_assignment ON passes(assignment_id, received);)",
    R"(CREATE TABLE signin_failures(key TEXT PRIMARY KEY, count INTEGER NOT NULL, last_s INTEGER NOT NULL);
       CREATE INDEX signin_failures_by_time ON signin_failures(last_s);)",
    // Schools above the teachers: the teachers there were go into one school, "school".
    R"(CREATE TABLE schools(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
       INSERT INTO schools(name) SELECT 'school' WHERE EXISTS (SELECT 1 FROM teachers);
       ALTER TABLE teachers ADD COLUMN school_id INTEGER REFERENCES schools(id) ON DELETE CASCADE;
       ALTER TABLE teachers ADD COLUMN role TEXT NOT NULL DEFAULT 'teacher' CHECK(role IN ('teacher', 'admin'));
       UPDATE teachers SET school_id = (SELECT id FROM schools WHERE name = 'school');
       CREATE INDEX teachers_by_school ON teachers(school_id);)",
};
// Entry v takes a file from version v to v + 1, so a new step is appended at the end and
// kSchemaVersion raised with it. Files already in use have run the earlier steps and will not run
// them again, so editing one of those would leave old and new databases with different schemas.
static_assert(std::size(kMigrations) == kSchemaVersion);

// The text comes from the connection's latest error, so this must be called before anything else
// is done on that connection.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StoreUnavailable(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One connection to the database, with each of its statements prepared once and kept.
class Connection {
public:
    // NOMUTEX leaves out SQLite's own locking of the connection, so callers must see to it that
    // one thread at a time uses it: the writer is guarded by mutex_, a reader by being lent to one
    // caller. NOFOLLOW refuses a path that is a symbolic link.
    Connection(const std::string& path, int flags) {
        if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            // A failed open can still leave a handle that holds the message and has to be closed.
            // The text is copied first because it goes with the handle, and the closing is done
            // here because the destructor does not run when a constructor throws.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreUnavailable("cannot open " + path + ": " + why);
        }
        // Another connection's lock is waited for up to five seconds; after that the call fails as
        // busy and ends up as StoreUnavailable.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Connection() {
        // Statements go before the connection: sqlite3_close refuses to close while one of them is
        // still there.
        for (const auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }
    // The SQL text is the key, so values belong in bound parameters; text with values written into
    // it would add an entry for each value, and entries stay until the connection closes. The same
    // text gives the same statement object, so two live Statements with equal SQL on one
    // connection would disturb each other's bindings and rows.
    sqlite3_stmt* prepared(std::string_view sql) {
        if (const auto it = statements_.find(sql); it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK)
            fail(db_, "prepare");
        statements_.emplace(std::string(sql), stmt);
        return stmt;
    }
    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw StoreUnavailable(why);
        }
    }

private:
    sqlite3* db_ = nullptr;
    // The transparent comparison lets prepared() look up a string_view without building a string
    // for each call.
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

// One of a connection's prepared statements with its parameters bound in order; reset and
// unbound when it goes, which also ends the read it made.
class Statement {
public:
    Statement(Connection& c, std::string_view sql) : db_(c.db()), stmt_(c.prepared(sql)) {}
    // Reset alone would keep the old values bound for the next user of this cached statement, so
    // both calls are needed. The result of the reset only repeats an error that step() has already
    // reported, and a destructor must not throw.
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(std::string_view text) {
        // SQLite counts parameters from 1, hence the increment before use: the first bind fills
        // the first question mark. SQLITE_TRANSIENT makes SQLite take its own copy, so the text
        // need not outlive this call.
        check(sqlite3_bind_text(stmt_, ++next_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int64_t value) {
        check(sqlite3_bind_int64(stmt_, ++next_, value));
        return *this;
    }
    // An empty optional writes NULL, which is also how addSession fills a column that does not
    // apply.
    Statement& bind(std::optional<int> value) {
        check(value ? sqlite3_bind_int64(stmt_, ++next_, *value) : sqlite3_bind_null(stmt_, ++next_));
        return *this;
    }
    // True while there is a row; false at the end.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // This compares with the primary result code, so extended result codes must stay off on
        // the connection. With them on, a taken name would come back as SQLITE_CONSTRAINT_UNIQUE,
        // miss this test and be reported as a store failure.
        if (rc == SQLITE_CONSTRAINT) throw ConstraintFailed();
        fail(db_, "step");
    }
    std::string text(int column) const {
        // The text is asked for before its length, since fetching it may convert the value and
        // change the byte count. It is copied because SQLite's pointer holds only until the next
        // step or reset. NULL reads as an empty string.
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, column)) : "";
    }
    // NULL reads as 0, which is how a pupil's session comes back with teacherId 0; where 0 and
    // NULL differ, as for a grade, ask null() first.
    int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

    // Kept apart from StoreUnavailable because it speaks of the data, not the database. insert()
    // turns it into false; from methods that do not use insert() it reaches the caller.
    struct ConstraintFailed : std::runtime_error {
        ConstraintFailed() : std::runtime_error("constraint failed") {}
    };

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, "bind");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    int next_ = 0;
};

// The connections that only read, at most kReaders of them, opened when first needed: reads go
// on while the writer waits for its commit to reach the disk, each with a small cache of its own
// (the file's pages are in the system's cache anyway).
constexpr size_t kReaders = 8;

// Three mutexes split the state: mutex_ covers the writer, batchMutex_ the queue of passes with
// its flags, readersMutex_ the pool. No path holds two of them at once, which rules out deadlock
// between them; keep it so when adding methods.
class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path)
        : path_(path), memory_(path == ":memory:"), writer_(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        writer_.exec("PRAGMA journal_mode=WAL");
        writer_.exec("PRAGMA synchronous=FULL");
        writer_.exec("PRAGMA foreign_keys=ON");
        upgrade();
    }
    // The flag is set under the lock so that the committer cannot check it, miss the change and
    // then sleep through the notification. The lock is released before the join, since the
    // committer needs it to finish the passes still queued. Without any pass there was no thread
    // and nothing to join.
    ~SqliteStore() override {
        {
            std::lock_guard lock(batchMutex_);
            stopping_ = true;
        }
        batchReady_.notify_one();
        if (committer_.joinable()) committer_.join();
    }

    bool addSchool(const std::string& name) override {
        std::lock_guard lock(mutex_);
        // The temporary Statement lives until the end of the full expression, so it is still there
        // while insert() steps it. A taken name breaks the UNIQUE constraint and gives false.
        return insert(Statement(writer_, "INSERT INTO schools(name) VALUES(?)").bind(name));
    }
    std::vector<School> schools() override {
        return reading([&](Connection& c) {
            Statement s(c, "SELECT id, name FROM schools ORDER BY name");
            std::vector<School> list;
            while (s.step()) list.push_back(School{s.integer(0), s.text(1)});
            return list;
        });
    }
    std::optional<School> schoolNamed(const std::string& name) override {
        return reading([&](Connection& c) -> std::optional<School> {
            Statement s(c, "SELECT id, name FROM schools WHERE name = ?");
            s.bind(name);
            if (!s.step()) return std::nullopt;
            return School{s.integer(0), s.text(1)};
        });
    }

    // A taken login and an unknown school both break a constraint, so the caller gets false for
    // either and cannot tell them apart.
    bool addTeacher(const std::string& login, const std::string& hash, int64_t schoolId, Role role) override {
        std::lock_guard lock(mutex_);
        return insert(
            Statement(writer_, "INSERT INTO teachers(login, password_hash, school_id, role) VALUES(?, ?, ?, ?)")
                .bind(login)
                .bind(hash)
                .bind(schoolId)
                .bind(roleText(role)));
    }
    bool setPasswordHash(const std::string& login, const std::string& hash) override {
        std::lock_guard lock(mutex_);
        Statement(writer_, "UPDATE teachers SET password_hash = ? WHERE login = ?").bind(hash).bind(login).step();
        // Read before the next statement overwrites the count, and under the same lock so that no
        // other write comes between. Matched rows are counted, so setting the same hash again also
        // gives true.
        const bool changed = sqlite3_changes(writer_.db()) > 0;
        if (changed) {  // the old password's sessions end with it
            Statement(writer_, "DELETE FROM sessions WHERE teacher_id = (SELECT id FROM teachers WHERE login = ?)")
                .bind(login)
                .step();
        }
        return changed;
    }
    bool removeTeacher(const std::string& login) override {
        std::lock_guard lock(mutex_);
        // The cascades take the teacher's sessions and classes along, and with the classes their
        // pupils, assignments and passes. Rows deleted by a cascade are not in sqlite3_changes, so
        // the count below is about the teacher's own row.
        Statement(writer_, "DELETE FROM teachers WHERE login = ?").bind(login).step();
        return sqlite3_changes(writer_.db()) > 0;
    }
    std::vector<std::string> teacherLogins() override {
        return reading([&](Connection& c) {
            Statement s(c, "SELECT login FROM teachers ORDER BY login");
            std::vector<std::string> logins;
            while (s.step()) logins.push_back(s.text(0));
            return logins;
        });
    }
    std::optional<Teacher> teacherByLogin(const std::string& login) override {
        return reading([&](Connection& c) -> std::optional<Teacher> {
            Statement s(c, "SELECT id, login, password_hash, school_id, role FROM teachers WHERE login = ?");
            s.bind(login);
            if (!s.step()) return std::nullopt;
            return teacherRow(s);
        });
    }
    std::optional<Teacher> teacherById(int64_t id) override {
        return reading([&](Connection& c) -> std::optional<Teacher> {
            Statement s(c, "SELECT id, login, password_hash, school_id, role FROM teachers WHERE id = ?");
            s.bind(id);
            if (!s.step()) return std::nullopt;
            return teacherRow(s);
        });
    }
    std::vector<Teacher> teachersOf(int64_t schoolId) override {
        return reading([&](Connection& c) {
            Statement s(
                c,
                "SELECT id, login, password_hash, school_id, role FROM teachers WHERE school_id = ? ORDER BY login");
            s.bind(schoolId);
            std::vector<Teacher> list;
            while (s.step()) list.push_back(teacherRow(s));
            return list;
        });
    }

    void addSession(const std::string& tokenHash, const Session& session) override {
        std::lock_guard lock(mutex_);
        Statement s(writer_, "INSERT INTO sessions(token_hash, teacher_id, pupil_id, last_seen) VALUES(?, ?, ?, ?)");
        s.bind(tokenHash);
        // An id of 0 or an empty pupil id is stored as NULL, which a foreign key accepts; 0 or an
        // empty text would have to name an existing row. removeExpiredSessions also relies on it,
        // telling pupils by a NULL teacher_id.
        if (session.teacherId) s.bind(session.teacherId);
        else s.bind(std::optional<int>());
        if (!session.pupilId.empty()) s.bind(session.pupilId);
        else s.bind(std::optional<int>());
        s.bind(session.lastSeen).step();
    }
    std::optional<Session> findSession(const std::string& tokenHash, int64_t now, int64_t maxIdle_s) override {
        // The read is finished before anything is written: for a database in memory reading()
        // holds mutex_, and taking it again inside the lambda would deadlock.
        const std::optional<Session> session = reading([&](Connection& c) -> std::optional<Session> {
            Statement s(c, "SELECT teacher_id, pupil_id, last_seen FROM sessions WHERE token_hash = ?");
            s.bind(tokenHash);
            if (!s.step()) return std::nullopt;
            return Session{s.integer(0), s.text(1), s.integer(2)};
        });
        if (!session) return std::nullopt;
        // The limit itself still counts as alive. With maxIdle_s 3600 and lastSeen 1000, a request
        // at 4600 finds the session and one at 4601 removes it.
        if (now - session->lastSeen > maxIdle_s) {
            removeSession(tokenHash);
            return std::nullopt;
        }
        // Marked at most once a minute, so that reading pages costs no write each time.
        if (now - session->lastSeen >= 60) {
            // An UPDATE cannot bring back a session that another request removed since the read;
            // it then changes no row. The session returned below still carries the earlier
            // lastSeen, not now.
            std::lock_guard lock(mutex_);
            Statement(writer_, "UPDATE sessions SET last_seen = ? WHERE token_hash = ?")
                .bind(now)
                .bind(tokenHash)
                .step();
        }
        return session;
    }
    void removeSession(const std::string& tokenHash) override {
        std::lock_guard lock(mutex_);
        Statement(writer_, "DELETE FROM sessions WHERE token_hash = ?").bind(tokenHash).step();
    }
    void removeExpiredSessions(int64_t now, int64_t teacherIdle_s, int64_t pupilIdle_s) override {
        std::lock_guard lock(mutex_);
        // The same strict limit as in findSession: last_seen < now - idle means now - last_seen >
        // idle. The pupils' limit is bound before the teachers' because the CASE names the NULL
        // teacher_id first.
        Statement(writer_,
                  "DELETE FROM sessions WHERE last_seen < ? - (CASE WHEN teacher_id IS NULL THEN ? ELSE ? END)")
            .bind(now)
            .bind(pupilIdle_s)
            .bind(teacherIdle_s)
            .step();
    }

    SigninFailures signinFailures(const std::string& key) override {
        return reading([&](Connection& c) -> SigninFailures {
            Statement s(c, "SELECT count, last_s FROM signin_failures WHERE key = ?");
            s.bind(key);
            // A key without a row has no failures: count 0 and last_s 0.
            if (!s.step()) return {};
            return SigninFailures{static_cast<int>(s.integer(0)), s.integer(1)};
        });
    }
    void signinFailed(const std::string& key, int64_t now_s, int64_t forgetBefore_s) override {
        std::lock_guard lock(mutex_);
        // Forgetting comes first so that an old count is not carried on. With forgetBefore_s 1500,
        // a key last seen at 1000 with count 4 is deleted and starts again at 1, while one last
        // seen at 1600 goes from 4 to 5.
        Statement(writer_, "DELETE FROM signin_failures WHERE last_s < ?").bind(forgetBefore_s).step();
        Statement(writer_,
                  "INSERT INTO signin_failures(key, count, last_s) VALUES(?, 1, ?) "
                  "ON CONFLICT(key) DO UPDATE SET count = count + 1, last_s = excluded.last_s")
            .bind(key)
            .bind(now_s)
            .step();
    }
    void signinSucceeded(const std::string& key) override {
        std::lock_guard lock(mutex_);
        Statement(writer_, "DELETE FROM signin_failures WHERE key = ?").bind(key).step();
    }
    void forgetSigninFailures(int64_t before_s) override {
        std::lock_guard lock(mutex_);
        Statement(writer_, "DELETE FROM signin_failures WHERE last_s < ?").bind(before_s).step();
    }

    bool addClass(const SchoolClass& c) override {
        std::lock_guard lock(mutex_);
        // An unknown teacherId breaks the foreign key and gives false too, like a taken id or
        // code.
        return insert(
            Statement(writer_, "INSERT INTO classes(id, teacher_id, name, code, created) VALUES(?, ?, ?, ?, ?)")
                .bind(c.id)
                .bind(c.teacherId)
                .bind(c.name)
                .bind(c.code)
                .bind(c.created));
    }
    std::vector<SchoolClass> classesOf(int64_t teacherId) override {
        return reading([&](Connection& c) {
            // The rowid settles the order of classes with the same created value, so the list does
            // not change from one call to the next.
            Statement s(c,
                        "SELECT id, teacher_id, name, code, created FROM classes WHERE teacher_id = ? ORDER BY "
                        "created, rowid");
            s.bind(teacherId);
            std::vector<SchoolClass> classes;
            while (s.step()) classes.push_back(classRow(s));
            return classes;
        });
    }
    std::optional<SchoolClass> findClass(const std::string& id) override {
        return oneClass("SELECT id, teacher_id, name, code, created FROM classes WHERE id = ?", id);
    }
    std::optional<SchoolClass> classByCode(const std::string& code) override {
        return oneClass("SELECT id, teacher_id, name, code, created FROM classes WHERE code = ?", code);
    }

    Pupil pupilNamed(const std::string& classId, const std::string& name, const std::string& newId) override {
        std::lock_guard lock(mutex_);
        // Trying the insert first makes two joins under one name end with the same pupil; newId is
        // used only when the row is new. Only a clash of class and name is passed over: an unknown
        // class or an id already taken by another pupil throws ConstraintFailed.
        Statement(writer_,
                  "INSERT INTO pupils(id, class_id, name) VALUES(?, ?, ?) ON CONFLICT(class_id, name) DO NOTHING")
            .bind(newId)
            .bind(classId)
            .bind(name)
            .step();
        // Read back because the pupil may be an older one with another id. The lock is still held,
        // so no other call on this store can remove the row in between.
        Statement s(writer_, "SELECT id, class_id, name FROM pupils WHERE class_id = ? AND name = ?");
        s.bind(classId).bind(name);
        if (!s.step()) throw StoreUnavailable("pupil vanished");
        return Pupil{s.text(0), s.text(1), s.text(2)};
    }
    std::optional<Pupil> findPupil(const std::string& id) override {
        return reading([&](Connection& c) -> std::optional<Pupil> {
            Statement s(c, "SELECT id, class_id, name FROM pupils WHERE id = ?");
            s.bind(id);
            if (!s.step()) return std::nullopt;
            return Pupil{s.text(0), s.text(1), s.text(2)};
        });
    }
    std::vector<Pupil> pupilsOf(const std::string& classId) override {
        return reading([&](Connection& c) {
            Statement s(c, "SELECT id, class_id, name FROM pupils WHERE class_id = ? ORDER BY name");
            s.bind(classId);
            std::vector<Pupil> pupils;
            while (s.step()) pupils.push_back(Pupil{s.text(0), s.text(1), s.text(2)});
            return pupils;
        });
    }

    bool renamePupil(const std::string& id, const std::string& name) override {
        std::lock_guard lock(mutex_);
        Statement s(writer_, "UPDATE pupils SET name = ? WHERE id = ?");
        s.bind(name).bind(id);
        // insert() serves this UPDATE as well, since all it does is turn a broken constraint into
        // false. An unknown id matches no row, breaks nothing and gives true.
        return insert(s);
    }
    void mergePupils(const std::string& fromId, const std::string& intoId) override {
        std::lock_guard lock(mutex_);
        // Outside the try, because a BEGIN that fails leaves no transaction to roll back.
        // IMMEDIATE takes the write lock at once instead of at the first change.
        writer_.exec("BEGIN IMMEDIATE");
        try {
            Statement(writer_, "UPDATE passes SET pupil_id = ? WHERE pupil_id = ?").bind(intoId).bind(fromId).step();
            Statement(writer_, "UPDATE sessions SET pupil_id = ? WHERE pupil_id = ?")
                .bind(intoId)
                .bind(fromId)
                .step();
            // Last on purpose: passes and sessions still pointing at this pupil would be deleted
            // by the cascade.
            Statement(writer_, "DELETE FROM pupils WHERE id = ?").bind(fromId).step();
            writer_.exec("COMMIT");
        } catch (...) {
            // Called directly rather than through exec(), which would throw when the rollback
            // fails and hide the first error. SQLite may already have rolled back by itself, for
            // example on a full disk, and then this call reports an error that does not matter.
            sqlite3_exec(writer_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void addAssignment(const Assignment& a) override {
        std::lock_guard lock(mutex_);
        // A taken id or an unknown class throws ConstraintFailed to the caller. The plan is kept
        // as the text that planOf reads back in assignmentRow.
        Statement(writer_, "INSERT INTO assignments(id, class_id, name, plan, created) VALUES(?, ?, ?, ?, ?)")
            .bind(a.id)
            .bind(a.classId)
            .bind(a.name)
            .bind(planText(a.plan))
            .bind(a.created)
            .step();
    }
    std::vector<Assignment> assignmentsOf(const std::string& classId) override {
        return reading([&](Connection& c) {
            Statement s(c,
                        "SELECT id, class_id, name, plan, created FROM assignments WHERE class_id = ? ORDER BY "
                        "created, rowid");
            s.bind(classId);
            std::vector<Assignment> list;
            while (s.step()) list.push_back(assignmentRow(s));
            return list;
        });
    }
    std::optional<Assignment> findAssignment(const std::string& id) override {
        return reading([&](Connection& c) -> std::optional<Assignment> {
            Statement s(c, "SELECT id, class_id, name, plan, created FROM assignments WHERE id = ?");
            s.bind(id);
            if (!s.step()) return std::nullopt;
            return assignmentRow(s);
        });
    }

    // Passes that arrive while one commit is being synced wait and go into the next one
    // together: each is acknowledged once its commit is durable, and a class posting at once
    // costs a few syncs rather than one a pupil. The committer wakes each pass's caller alone.
    PassStored addPass(Pass& p) override {
        // Lives on this caller's stack while the queue and the committer hold a pointer to it.
        // That holds because the method does not return before the committer has set done.
        PendingPass mine{&p};
        std::unique_lock lock(batchMutex_);
        // Started under batchMutex_, so two first passes cannot start two threads. If starting it
        // throws, nothing has been queued yet.
        if (!committer_.joinable()) committer_ = std::thread([this] { commitLoop(); });
        pending_.push_back(&mine);
        batchReady_.notify_one();
        // Waiting releases batchMutex_, which lets the committer and other callers in. The check
        // of done guards against spurious wakeups.
        mine.finished.wait(lock, [&] { return mine.done; });
        // Throws the committer's error in the thread of the request that has to answer for it.
        if (mine.error) std::rethrow_exception(mine.error);
        return mine.result;
    }
    std::vector<Pass> passesOf(const std::string& assignmentId) override {
        return reading([&](Connection& c) {
            Statement s(
                c,
                "SELECT p.id, p.pass_id, p.assignment_id, p.pupil_id, u.name, p.finished_at, p.rows, p.points, "
                "p.possible, p.grade, p.received FROM passes p JOIN pupils u ON u.id = p.pupil_id "
                "WHERE p.assignment_id = ? ORDER BY p.received, p.id");
            s.bind(assignmentId);
            std::vector<Pass> passes;
            while (s.step()) {
                Pass p;
                p.id = s.text(0);
                p.passId = s.text(1);
                p.assignmentId = s.text(2);
                p.pupilId = s.text(3);
                p.pupilName = s.text(4);
                p.finishedAt = s.text(5);
                p.rows = rowsOf(s.text(6));
                p.points = static_cast<int>(s.integer(7));
                p.possible = static_cast<int>(s.integer(8));
                // Without the null test a pass that has no grade would read as grade 0.
                if (!s.null(9)) p.grade = static_cast<int>(s.integer(9));
                p.received = s.integer(10);
                passes.push_back(std::move(p));
            }
            return passes;
        });
    }
    bool removePass(const std::string& assignmentId, const std::string& id) override {
        std::lock_guard lock(mutex_);
        // Both ids must match, so a pass of another assignment is left alone and the answer is
        // false.
        Statement(writer_, "DELETE FROM passes WHERE assignment_id = ? AND id = ?")
            .bind(assignmentId)
            .bind(id)
            .step();
        return sqlite3_changes(writer_.db()) > 0;
    }

    void backup(const std::string& path) override {
        sqlite3* copy = nullptr;
        if (sqlite3_open_v2(path.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK) {
            const std::string why = copy ? sqlite3_errmsg(copy) : "out of memory";
            sqlite3_close(copy);
            throw StoreUnavailable("cannot create " + path + ": " + why);
        }
        std::unique_lock lock(mutex_);
        // The copy is read through the writer's own connection, so changes made between the steps
        // are carried into it. Changes from a different connection would make the backup start
        // over.
        sqlite3_backup* b = sqlite3_backup_init(copy, "main", writer_.db(), "main");
        int rc = SQLITE_OK;
        if (b) {
            // A few pages at a time, so that the server goes on writing between the steps.
            while ((rc = sqlite3_backup_step(b, 64)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                // The writer is free only in this gap. A database of 1000 pages takes 16 steps,
                // fifteen of 64 pages and one of 40, with a gap after each step but the last; when
                // the database is busy the wait is 20 ms.
                lock.unlock();
                sqlite3_sleep(rc == SQLITE_OK ? 0 : 20);
                lock.lock();
            }
            sqlite3_backup_finish(b);
        }
        // Errors of a backup are kept on the target connection, so the message is copied before
        // that is closed.
        const std::string why = sqlite3_errmsg(copy);
        sqlite3_close(copy);
        // When the backup could not even start, rc is still SQLITE_OK, hence the separate test of
        // b. SQLITE_DONE is the one code that means the copy is complete.
        if (!b || rc != SQLITE_DONE) throw StoreUnavailable("backup to " + path + " failed: " + why);
    }

private:
    // Shared between a waiting caller and the committer. done is read and written under
    // batchMutex_; result and error are set before it and read only after it. The condition
    // variable makes the struct immovable, so the queue holds pointers.
    struct PendingPass {
        Pass* pass;
        PassStored result = PassStored::Created;
        std::exception_ptr error{};
        bool done = false;
        std::condition_variable finished{};
    };

    // The committer: takes every pass waiting, commits them in one transaction, tells each.
    void commitLoop() {
        std::unique_lock lock(batchMutex_);
        for (;;) {
            batchReady_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) return;  // stopping, and every pass answered
            std::vector<PendingPass*> batch;
            // Takes the whole queue and leaves an empty one for those who arrive during the
            // commit. If one pass is being committed while 25 more come in, those 25 share the
            // next commit: two syncs instead of 26.
            batch.swap(pending_);
            // Callers must be able to queue while the disk is syncing; holding the lock here would
            // bring back one commit for each pass.
            lock.unlock();
            commitPasses(batch);
            lock.lock();
            for (PendingPass* pending : batch) {
                pending->done = true;
                // Notified with the lock held: once it is released, a caller that sees done may
                // return and destroy its PendingPass, condition variable included. Nothing in the
                // batch may be touched after this loop.
                pending->finished.notify_one();
            }
        }
    }

    // Runs read(connection) on a reading connection: one of the readers, or the writer for a
    // database in memory, which other connections would not see.
    template <class Read>
    std::invoke_result_t<Read, Connection&> reading(Read read) {
        if (memory_) {
            std::lock_guard lock(mutex_);
            return read(writer_);
        }
        Connection& c = takeReader();
        // Gives the connection back even when read throws. By then the Statement inside read is
        // gone, so the connection returns without an open read that would hold on to an old
        // snapshot.
        struct GiveBack {
            SqliteStore& store;
            Connection& c;
            ~GiveBack() { store.giveReader(c); }
        } giveBack{*this, c};
        return read(c);
    }
    Connection& takeReader() {
        std::unique_lock lock(readersMutex_);
        // Goes on when a reader is idle or there is room to open another; with all eight lent out
        // the caller waits for giveReader.
        readerFree_.wait(lock, [&] { return !idleReaders_.empty() || readers_.size() < kReaders; });
        if (!idleReaders_.empty()) {
            Connection& c = *idleReaders_.back();
            idleReaders_.pop_back();
            return c;
        }
        // Opened without the CREATE flag, so a file that has gone is an error and not a new empty
        // database; query_only then makes the connection refuse changes. It joins readers_ only
        // once it is fully set up, so a failure here takes up no place in the pool.
        auto c = std::make_unique<Connection>(path_, SQLITE_OPEN_READWRITE);
        c->exec("PRAGMA query_only=ON");
        // A negative size is in KiB: 512 for each reader, so about 4 MiB for all eight.
        c->exec("PRAGMA cache_size=-512");
        readers_.push_back(std::move(c));
        return *readers_.back();
    }
    void giveReader(Connection& c) {
        {
            std::lock_guard lock(readersMutex_);
            idleReaders_.push_back(&c);
        }
        readerFree_.notify_one();
    }

    // One pass of a batch, within its transaction.
    PassStored insertPass(Pass& p) {
        // Made once for both the insert and the comparison below, which compares texts: the same
        // rows have to give the same text on a resend.
        const std::string rows = rowsText(p.rows);
        Statement(
            writer_,
            "INSERT INTO passes(id, pass_id, assignment_id, pupil_id, finished_at, rows, points, possible, grade, "
            "received) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(pass_id) DO NOTHING")
            .bind(p.id)
            .bind(p.passId)
            .bind(p.assignmentId)
            .bind(p.pupilId)
            .bind(p.finishedAt)
            .bind(rows)
            .bind(int64_t{p.points})
            .bind(int64_t{p.possible})
            .bind(p.grade)
            .bind(p.received)
            .step();
        // A passId that is already there makes the insert change nothing, and the count is 0.
        // Other clashes, such as an unknown assignment or pupil, throw instead.
        if (sqlite3_changes(writer_.db()) > 0) return PassStored::Created;
        Statement s(writer_, "SELECT id, assignment_id, pupil_id, finished_at, rows FROM passes WHERE pass_id = ?");
        s.bind(p.passId);
        if (!s.step()) throw StoreUnavailable("pass vanished");
        // These four fields decide whether it is the same pass. The received time is not among
        // them, so a later resend still counts as a repeat.
        if (s.text(1) != p.assignmentId || s.text(2) != p.pupilId || s.text(3) != p.finishedAt || s.text(4) != rows)
            return PassStored::Conflict;
        p.id = s.text(0);
        return PassStored::Repeated;
    }

    // The batch in one transaction: all of it is committed, or every pass of it fails.
    void commitPasses(const std::vector<PendingPass*>& batch) {
        std::lock_guard lock(mutex_);
        std::exception_ptr error;
        try {
            // Inside the outer try but before the inner one: a BEGIN that fails is reported to the
            // batch without a rollback.
            writer_.exec("BEGIN IMMEDIATE");
            try {
                for (PendingPass* pending : batch) {
                    const std::string id = pending->pass->id;
                    // A pass sent twice within one batch works too: the second insert meets the
                    // first one's row in the same transaction and gives Repeated with the first
                    // one's id.
                    pending->result = insertPass(*pending->pass);
                    if (pending->result == PassStored::Conflict) pending->pass->id = id;
                }
                writer_.exec("COMMIT");
            } catch (...) {
                sqlite3_exec(writer_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        } catch (...) {
            // Kept rather than thrown on, because this runs on the committer's thread, where an
            // escaping exception would end the process. On success it stays null and addPass
            // returns the result.
            error = std::current_exception();
        }
        for (PendingPass* pending : batch) pending->error = error;
    }

    void upgrade() {
        // The write lock is taken before the version is read. When two processes open the same old
        // file, the second waits and then reads the new version instead of running the steps
        // again.
        writer_.exec("BEGIN IMMEDIATE");
        try {
            int64_t version = 0;
            {
                Statement s(writer_, "PRAGMA user_version");
                s.step();
                version = s.integer(0);
            }
            // Refused before anything is changed; the constructor then throws and the file stays
            // as it was.
            if (version > kSchemaVersion)
                throw StoreUnavailable("the database was made by a newer korvex-server (schema " +
                                       std::to_string(version) + ")");
            // A new file has user_version 0 and runs all three steps; a file at version 2 runs
            // kMigrations[2] alone. The number is written in the same transaction, so a step that
            // fails leaves both the old schema and the old version.
            for (int64_t v = version; v < kSchemaVersion; ++v) writer_.exec(std::string(kMigrations[v]));
            if (version < kSchemaVersion) writer_.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
            writer_.exec("COMMIT");
        } catch (...) {
            sqlite3_exec(writer_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Steps a bound statement and tells whether the constraints let it through. Only
    // ConstraintFailed becomes false; a StoreUnavailable goes on to the caller.
    static bool insert(Statement& s) {
        try {
            s.step();
            return true;
        } catch (const Statement::ConstraintFailed&) {
            return false;
        }
    }

    // Columns are read by position, so each SELECT that ends here must list id, login,
    // password_hash, school_id and role in this order. The same goes for classRow and
    // assignmentRow with their own columns.
    static Teacher teacherRow(const Statement& s) {
        return Teacher{s.integer(0), s.text(1), s.text(2), s.integer(3), roleOf(s.text(4))};
    }
    static SchoolClass classRow(const Statement& s) {
        return SchoolClass{s.text(0), s.integer(1), s.text(2), s.text(3), s.integer(4)};
    }
    // The SQL must have a single parameter, the key, and select the columns in classRow's order.
    std::optional<SchoolClass> oneClass(std::string_view sql, const std::string& key) {
        return reading([&](Connection& c) -> std::optional<SchoolClass> {
            Statement s(c, sql);
            s.bind(key);
            if (!s.step()) return std::nullopt;
            return classRow(s);
        });
    }
    static Assignment assignmentRow(const Statement& s) {
        return Assignment{s.text(0), s.text(1), s.text(2), planOf(s.text(3)), s.integer(4)};
    }

    const std::string path_;
    const bool memory_;  // a database in memory, seen by its one connection only
    Connection writer_;
    std::mutex mutex_;  // the writer, used by one request at a time
    std::mutex batchMutex_;
    std::condition_variable batchReady_;
    std::vector<PendingPass*> pending_;  // passes waiting for the next commit
    // Set once, by the destructor, and read by the committer, both under batchMutex_.
    bool stopping_ = false;
    std::thread committer_;  // started by the first pass
    std::mutex readersMutex_;
    std::condition_variable readerFree_;
    // Owns the readers until the store goes. They are held by pointer so that a connection lent
    // out keeps its address when the vector grows.
    std::vector<std::unique_ptr<Connection>> readers_;
    // The readers not lent out at the moment, the last one returned being the next to go out.
    std::vector<Connection*> idleReaders_;
};

}  // namespace

// The constructor opens the file and upgrades the schema, so what it throws comes straight out of
// here, with the writing connection closed again. Readers and the committer thread start later, on
// first use.
std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}
