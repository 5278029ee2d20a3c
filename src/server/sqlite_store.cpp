#include "server/sqlite_store.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>
#include <string_view>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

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
};
static_assert(std::size(kMigrations) == kSchemaVersion);

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw StoreUnavailable(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement with its parameters bound in order; finalized when it goes.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
            fail(db, "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(std::string_view text) {
        check(sqlite3_bind_text(stmt_, ++next_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int64_t value) {
        check(sqlite3_bind_int64(stmt_, ++next_, value));
        return *this;
    }
    Statement& bind(std::optional<int> value) {
        check(value ? sqlite3_bind_int64(stmt_, ++next_, *value) : sqlite3_bind_null(stmt_, ++next_));
        return *this;
    }
    // True while there is a row; false at the end.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        if (rc == SQLITE_CONSTRAINT) throw ConstraintFailed();
        fail(db_, "step");
    }
    std::string text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, column)) : "";
    }
    int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

    struct ConstraintFailed : std::runtime_error {
        ConstraintFailed() : std::runtime_error("constraint failed") {}
    };

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, "bind");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 0;
};

std::string planText(const TestPlan& plan) {
    nlohmann::json numbers = nlohmann::json::array();
    for (const TestRow& r : plan.rows)
        for (int v : {r.exercise, r.level, r.questionCount, r.coefficient}) numbers.push_back(v);
    return numbers.dump();
}

TestPlan planOf(const std::string& text) {
    const nlohmann::json numbers = nlohmann::json::parse(text, nullptr, false);
    TestPlan plan;
    if (!numbers.is_array() || numbers.size() != 4 * kTestRows) return plan;
    for (int r = 0; r < kTestRows; ++r) {
        TestRow& row = plan.rows[r];
        for (int16_t* field : {&row.exercise, &row.level, &row.questionCount, &row.coefficient}) {
            const nlohmann::json& v = numbers[static_cast<size_t>(r * 4 + (field - &row.exercise))];
            *field = v.is_number_integer() ? static_cast<int16_t>(v.get<int>()) : 0;
        }
    }
    return plan;
}

std::string rowsText(const std::array<PassRow, kTestRows>& rows) {
    nlohmann::json list = nlohmann::json::array();
    for (const PassRow& r : rows) list.push_back({r.points, r.possible});
    return list.dump();
}

std::array<PassRow, kTestRows> rowsOf(const std::string& text) {
    std::array<PassRow, kTestRows> rows{};
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    if (!list.is_array() || list.size() != rows.size()) return rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!list[i].is_array() || list[i].size() != 2) continue;
        rows[i] = {list[i][0].get<int>(), list[i][1].get<int>()};
    }
    return rows;
}

class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreUnavailable("cannot open " + path + ": " + why);
        }
        // A constructor that throws runs no destructor: the connection is closed here then.
        try {
            sqlite3_busy_timeout(db_, 5000);
            exec("PRAGMA journal_mode=WAL");
            exec("PRAGMA synchronous=FULL");
            exec("PRAGMA foreign_keys=ON");
            upgrade();
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }
    ~SqliteStore() override { sqlite3_close(db_); }

    bool addTeacher(const std::string& login, const std::string& hash) override {
        std::lock_guard lock(mutex_);
        return insert(Statement(db_, "INSERT INTO teachers(login, password_hash) VALUES(?, ?)").bind(login).bind(hash));
    }
    bool setPasswordHash(const std::string& login, const std::string& hash) override {
        std::lock_guard lock(mutex_);
        Statement(db_, "UPDATE teachers SET password_hash = ? WHERE login = ?").bind(hash).bind(login).step();
        const bool changed = sqlite3_changes(db_) > 0;
        if (changed) {  // the old password's sessions end with it
            Statement(db_, "DELETE FROM sessions WHERE teacher_id = (SELECT id FROM teachers WHERE login = ?)")
                .bind(login).step();
        }
        return changed;
    }
    bool removeTeacher(const std::string& login) override {
        std::lock_guard lock(mutex_);
        Statement(db_, "DELETE FROM teachers WHERE login = ?").bind(login).step();
        return sqlite3_changes(db_) > 0;
    }
    std::vector<std::string> teacherLogins() override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT login FROM teachers ORDER BY login");
        std::vector<std::string> logins;
        while (s.step()) logins.push_back(s.text(0));
        return logins;
    }
    std::optional<Teacher> teacherByLogin(const std::string& login) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT id, login, password_hash FROM teachers WHERE login = ?");
        s.bind(login);
        if (!s.step()) return std::nullopt;
        return Teacher{s.integer(0), s.text(1), s.text(2)};
    }

    void addSession(const std::string& tokenHash, const Session& session) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "INSERT INTO sessions(token_hash, teacher_id, pupil_id, last_seen) VALUES(?, ?, ?, ?)");
        s.bind(tokenHash);
        if (session.teacherId) s.bind(session.teacherId); else s.bind(std::optional<int>());
        if (!session.pupilId.empty()) s.bind(session.pupilId); else s.bind(std::optional<int>());
        s.bind(session.lastSeen).step();
    }
    std::optional<Session> findSession(const std::string& tokenHash, int64_t now, int64_t maxIdle_s) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT teacher_id, pupil_id, last_seen FROM sessions WHERE token_hash = ?");
        s.bind(tokenHash);
        if (!s.step()) return std::nullopt;
        Session session{s.integer(0), s.text(1), s.integer(2)};
        if (now - session.lastSeen > maxIdle_s) {
            Statement(db_, "DELETE FROM sessions WHERE token_hash = ?").bind(tokenHash).step();
            return std::nullopt;
        }
        // Marked at most once a minute, so that reading pages costs no write each time.
        if (now - session.lastSeen >= 60)
            Statement(db_, "UPDATE sessions SET last_seen = ? WHERE token_hash = ?").bind(now).bind(tokenHash).step();
        return session;
    }
    void removeSession(const std::string& tokenHash) override {
        std::lock_guard lock(mutex_);
        Statement(db_, "DELETE FROM sessions WHERE token_hash = ?").bind(tokenHash).step();
    }
    void removeExpiredSessions(int64_t now, int64_t teacherIdle_s, int64_t pupilIdle_s) override {
        std::lock_guard lock(mutex_);
        Statement(db_, "DELETE FROM sessions WHERE last_seen < ? - (CASE WHEN teacher_id IS NULL THEN ? ELSE ? END)")
            .bind(now).bind(pupilIdle_s).bind(teacherIdle_s).step();
    }

    bool addClass(const SchoolClass& c) override {
        std::lock_guard lock(mutex_);
        return insert(Statement(db_, "INSERT INTO classes(id, teacher_id, name, code, created) VALUES(?, ?, ?, ?, ?)")
                          .bind(c.id).bind(c.teacherId).bind(c.name).bind(c.code).bind(c.created));
    }
    std::vector<SchoolClass> classesOf(int64_t teacherId) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT id, teacher_id, name, code, created FROM classes WHERE teacher_id = ? ORDER BY created, rowid");
        s.bind(teacherId);
        std::vector<SchoolClass> classes;
        while (s.step()) classes.push_back(classRow(s));
        return classes;
    }
    std::optional<SchoolClass> findClass(const std::string& id) override {
        return oneClass("SELECT id, teacher_id, name, code, created FROM classes WHERE id = ?", id);
    }
    std::optional<SchoolClass> classByCode(const std::string& code) override {
        return oneClass("SELECT id, teacher_id, name, code, created FROM classes WHERE code = ?", code);
    }

    Pupil pupilNamed(const std::string& classId, const std::string& name, const std::string& newId) override {
        std::lock_guard lock(mutex_);
        Statement(db_, "INSERT INTO pupils(id, class_id, name) VALUES(?, ?, ?) ON CONFLICT(class_id, name) DO NOTHING")
            .bind(newId).bind(classId).bind(name).step();
        Statement s(db_, "SELECT id, class_id, name FROM pupils WHERE class_id = ? AND name = ?");
        s.bind(classId).bind(name);
        if (!s.step()) throw StoreUnavailable("pupil vanished");
        return Pupil{s.text(0), s.text(1), s.text(2)};
    }
    std::optional<Pupil> findPupil(const std::string& id) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT id, class_id, name FROM pupils WHERE id = ?");
        s.bind(id);
        if (!s.step()) return std::nullopt;
        return Pupil{s.text(0), s.text(1), s.text(2)};
    }
    std::vector<Pupil> pupilsOf(const std::string& classId) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT id, class_id, name FROM pupils WHERE class_id = ? ORDER BY name");
        s.bind(classId);
        std::vector<Pupil> pupils;
        while (s.step()) pupils.push_back(Pupil{s.text(0), s.text(1), s.text(2)});
        return pupils;
    }

    bool renamePupil(const std::string& id, const std::string& name) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "UPDATE pupils SET name = ? WHERE id = ?");
        s.bind(name).bind(id);
        return insert(s);
    }
    void mergePupils(const std::string& fromId, const std::string& intoId) override {
        std::lock_guard lock(mutex_);
        exec("BEGIN IMMEDIATE");
        try {
            Statement(db_, "UPDATE passes SET pupil_id = ? WHERE pupil_id = ?").bind(intoId).bind(fromId).step();
            Statement(db_, "UPDATE sessions SET pupil_id = ? WHERE pupil_id = ?").bind(intoId).bind(fromId).step();
            Statement(db_, "DELETE FROM pupils WHERE id = ?").bind(fromId).step();
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void addAssignment(const Assignment& a) override {
        std::lock_guard lock(mutex_);
        Statement(db_, "INSERT INTO assignments(id, class_id, name, plan, created) VALUES(?, ?, ?, ?, ?)")
            .bind(a.id).bind(a.classId).bind(a.name).bind(planText(a.plan)).bind(a.created).step();
    }
    std::vector<Assignment> assignmentsOf(const std::string& classId) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT id, class_id, name, plan, created FROM assignments WHERE class_id = ? ORDER BY created, rowid");
        s.bind(classId);
        std::vector<Assignment> list;
        while (s.step()) list.push_back(assignmentRow(s));
        return list;
    }
    std::optional<Assignment> findAssignment(const std::string& id) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT id, class_id, name, plan, created FROM assignments WHERE id = ?");
        s.bind(id);
        if (!s.step()) return std::nullopt;
        return assignmentRow(s);
    }

    // Passes that arrive while one commit is being synced wait and go into the next one
    // together: each is acknowledged once its commit is durable, and a class posting at once
    // costs a few syncs rather than one a pupil.
    PassStored addPass(Pass& p) override {
        PendingPass mine{&p};
        std::unique_lock lock(batchMutex_);
        pending_.push_back(&mine);
        while (!mine.done) {
            if (committing_) {
                batchDone_.wait(lock);
                continue;
            }
            committing_ = true;
            std::vector<PendingPass*> batch;
            batch.swap(pending_);
            lock.unlock();
            commitPasses(batch);
            lock.lock();
            committing_ = false;
            batchDone_.notify_all();
        }
        if (mine.error) std::rethrow_exception(mine.error);
        return mine.result;
    }
    std::vector<Pass> passesOf(const std::string& assignmentId) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT p.id, p.pass_id, p.assignment_id, p.pupil_id, u.name, p.finished_at, p.rows, p.points, "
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
            if (!s.null(9)) p.grade = static_cast<int>(s.integer(9));
            p.received = s.integer(10);
            passes.push_back(std::move(p));
        }
        return passes;
    }
    bool removePass(const std::string& assignmentId, const std::string& id) override {
        std::lock_guard lock(mutex_);
        Statement(db_, "DELETE FROM passes WHERE assignment_id = ? AND id = ?").bind(assignmentId).bind(id).step();
        return sqlite3_changes(db_) > 0;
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
        sqlite3_backup* b = sqlite3_backup_init(copy, "main", db_, "main");
        int rc = SQLITE_OK;
        if (b) {
            // A few pages at a time, so that the server goes on writing between the steps.
            while ((rc = sqlite3_backup_step(b, 64)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                lock.unlock();
                sqlite3_sleep(rc == SQLITE_OK ? 0 : 20);
                lock.lock();
            }
            sqlite3_backup_finish(b);
        }
        const std::string why = sqlite3_errmsg(copy);
        sqlite3_close(copy);
        if (!b || rc != SQLITE_DONE) throw StoreUnavailable("backup to " + path + " failed: " + why);
    }

private:
    struct PendingPass {
        Pass* pass;
        PassStored result = PassStored::Created;
        std::exception_ptr error{};
        bool done = false;
    };

    // One pass of a batch, within its transaction.
    PassStored insertPass(Pass& p) {
        const std::string rows = rowsText(p.rows);
        Statement(db_, "INSERT INTO passes(id, pass_id, assignment_id, pupil_id, finished_at, rows, points, possible, grade, "
                       "received) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(pass_id) DO NOTHING")
            .bind(p.id).bind(p.passId).bind(p.assignmentId).bind(p.pupilId).bind(p.finishedAt).bind(rows)
            .bind(int64_t{p.points}).bind(int64_t{p.possible}).bind(p.grade).bind(p.received).step();
        if (sqlite3_changes(db_) > 0) return PassStored::Created;
        Statement s(db_, "SELECT id, assignment_id, pupil_id, finished_at, rows FROM passes WHERE pass_id = ?");
        s.bind(p.passId);
        if (!s.step()) throw StoreUnavailable("pass vanished");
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
            exec("BEGIN IMMEDIATE");
            try {
                for (PendingPass* pending : batch) {
                    const std::string id = pending->pass->id;
                    pending->result = insertPass(*pending->pass);
                    if (pending->result == PassStored::Conflict) pending->pass->id = id;
                }
                exec("COMMIT");
            } catch (...) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        } catch (...) {
            error = std::current_exception();
        }
        for (PendingPass* pending : batch) {
            pending->error = error;
            pending->done = true;
        }
    }

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw StoreUnavailable(why);
        }
    }

    void upgrade() {
        exec("BEGIN IMMEDIATE");
        try {
            Statement s(db_, "PRAGMA user_version");
            s.step();
            const int64_t version = s.integer(0);
            if (version > kSchemaVersion)
                throw StoreUnavailable("the database was made by a newer korvex-server (schema " +
                                       std::to_string(version) + ")");
            for (int64_t v = version; v < kSchemaVersion; ++v) exec(std::string(kMigrations[v]));
            if (version < kSchemaVersion) exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    static bool insert(Statement& s) {
        try {
            s.step();
            return true;
        } catch (const Statement::ConstraintFailed&) {
            return false;
        }
    }

    static SchoolClass classRow(const Statement& s) {
        return SchoolClass{s.text(0), s.integer(1), s.text(2), s.text(3), s.integer(4)};
    }
    std::optional<SchoolClass> oneClass(std::string_view sql, const std::string& key) {
        std::lock_guard lock(mutex_);
        Statement s(db_, sql);
        s.bind(key);
        if (!s.step()) return std::nullopt;
        return classRow(s);
    }
    static Assignment assignmentRow(const Statement& s) {
        return Assignment{s.text(0), s.text(1), s.text(2), planOf(s.text(3)), s.integer(4)};
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;  // one connection, used by one request at a time
    std::mutex batchMutex_;
    std::condition_variable batchDone_;
    std::vector<PendingPass*> pending_;  // passes waiting for the next commit
    bool committing_ = false;            // a caller is committing a batch
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}
