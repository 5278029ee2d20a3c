#pragma once
// What the class server keeps: schools, their teachers and administrators, their sessions, classes with their pupils,
// the assignments handed to a class and the pupils' passes. One interface, so that the database behind it can change;
// every write is acknowledged only once it is durable.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "teacher/plan_file.h"

// The schema's version, the same in every database the store can live in; each brings an
// older schema up to it when opened.
constexpr int kSchemaVersion = 3;

// The database cannot be read or written (read-only folder, full disk, damaged file): the
// request fails with 503 and nothing that was acknowledged is lost.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One service holds many schools; every account belongs to one of them.
struct School {
    int64_t id = 0;
    std::string name;
};

// A teacher has classes of their own; a school's administrator manages its teachers and reads
// its classes' results.
enum class Role { Teacher, Administrator };

struct Teacher {
    int64_t id = 0;
    std::string login;
    std::string passwordHash;  // Argon2id, in libsodium's string form
    int64_t schoolId = 0;
    Role role = Role::Teacher;
};

// A signed-in teacher (teacherId) or a pupil who joined a class (pupilId).
struct Session {
    int64_t teacherId = 0;
    std::string pupilId;
    int64_t lastSeen = 0;  // seconds since the epoch
};

struct SchoolClass {
    std::string id;
    int64_t teacherId = 0;
    std::string name;
    std::string code;  // six letters and digits: "K7MQ2X"
    int64_t created = 0;
};

struct Pupil {
    std::string id;
    std::string classId;
    std::string name;
};

struct Assignment {
    std::string id;
    std::string classId;
    std::string name;
    TestPlan plan;
    int64_t created = 0;
};

struct PassRow {
    int points = 0, possible = 0;
};

struct Pass {
    std::string id;      // the server's own
    std::string passId;  // made by the pupil's page, the same at every resend
    std::string assignmentId;
    std::string pupilId;
    std::string pupilName;   // filled when read
    std::string finishedAt;  // ISO 8601 with the UTC offset
    std::array<PassRow, kTestRows> rows{};
    int points = 0, possible = 0;
    std::optional<int> grade;
    int64_t received = 0;
};

enum class PassStored { Created, Repeated, Conflict };

// The failed sign-ins of one key (a login or an address) since its last success.
struct SigninFailures {
    int count = 0;
    int64_t last_s = 0;  // the last one, in seconds since the epoch
};

class Store {
public:
    virtual ~Store() = default;

    // Schools, by name. False when the name is taken.
    virtual bool addSchool(const std::string& name) = 0;
    virtual std::vector<School> schools() = 0;
    virtual std::optional<School> schoolNamed(const std::string& name) = 0;

    // Teachers and administrators: one login each across the service. False when the login is
    // taken or the school unknown (add) or the login unknown (the others).
    virtual bool addTeacher(const std::string& login, const std::string& passwordHash, int64_t schoolId,
                            Role role) = 0;
    virtual bool setPasswordHash(const std::string& login, const std::string& passwordHash) = 0;
    virtual bool removeTeacher(const std::string& login) = 0;
    virtual std::vector<std::string> teacherLogins() = 0;
    virtual std::optional<Teacher> teacherByLogin(const std::string& login) = 0;
    virtual std::optional<Teacher> teacherById(int64_t id) = 0;
    // The school's accounts, by login.
    virtual std::vector<Teacher> teachersOf(int64_t schoolId) = 0;

    // Sessions, found by the hash of their token. A session unused for longer than maxIdle_s
    // is gone; one found is marked used at now.
    virtual void addSession(const std::string& tokenHash, const Session& session) = 0;
    virtual std::optional<Session> findSession(const std::string& tokenHash, int64_t now, int64_t maxIdle_s) = 0;
    virtual void removeSession(const std::string& tokenHash) = 0;
    // Removes every teacher's session unused for longer than teacherIdle_s and every pupil's
    // unused for longer than pupilIdle_s, whether or not their cookies ever come back.
    virtual void removeExpiredSessions(int64_t now, int64_t teacherIdle_s, int64_t pupilIdle_s) = 0;

    // Failed sign-ins, kept with the sessions so that every server process counts them alike.
    // A failure at now_s also forgets the keys whose last failure came before forgetBefore_s.
    virtual SigninFailures signinFailures(const std::string& key) = 0;
    virtual void signinFailed(const std::string& key, int64_t now_s, int64_t forgetBefore_s) = 0;
    virtual void signinSucceeded(const std::string& key) = 0;
    // Forgets every key whose last failure came before before_s.
    virtual void forgetSigninFailures(int64_t before_s) = 0;

    // Classes. False when the id or the code is taken.
    virtual bool addClass(const SchoolClass& schoolClass) = 0;
    virtual std::vector<SchoolClass> classesOf(int64_t teacherId) = 0;
    virtual std::optional<SchoolClass> findClass(const std::string& id) = 0;
    virtual std::optional<SchoolClass> classByCode(const std::string& code) = 0;

    // Pupils: the class's pupil of that name, made when there is none.
    virtual Pupil pupilNamed(const std::string& classId, const std::string& name, const std::string& newId) = 0;
    virtual std::optional<Pupil> findPupil(const std::string& id) = 0;
    virtual std::vector<Pupil> pupilsOf(const std::string& classId) = 0;
    // False when another pupil of the class has that name.
    virtual bool renamePupil(const std::string& id, const std::string& name) = 0;
    // The passes and sessions of one pupil become another's, of the same class, and the first
    // pupil is gone.
    virtual void mergePupils(const std::string& fromId, const std::string& intoId) = 0;

    virtual void addAssignment(const Assignment& assignment) = 0;
    virtual std::vector<Assignment> assignmentsOf(const std::string& classId) = 0;
    virtual std::optional<Assignment> findAssignment(const std::string& id) = 0;

    // Records a pass once: a pass whose passId is there already gives Repeated, with the
    // stored pass's id in pass.id, when it is the same pass, else Conflict.
    virtual PassStored addPass(Pass& pass) = 0;
    virtual std::vector<Pass> passesOf(const std::string& assignmentId) = 0;
    virtual bool removePass(const std::string& assignmentId, const std::string& id) = 0;

    // A consistent copy of the whole database in a new file, while others go on using it.
    virtual void backup(const std::string& path) = 0;
};
