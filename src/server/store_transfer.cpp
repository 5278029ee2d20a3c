/*
 * Writes a whole store as JSON lines and reads such a file into an empty one. exportStore goes
 * through the schools, then from each teacher down through classes to pupils, assignments and
 * passes, so a parent's line comes before its children's. importStore relies on that order:
 * importRecord hands each record to the function of its kind, which looks parents up in one shared
 * Imported, adds to the store and keeps the tally. At the end the tally is compared twice, with
 * the counts on the file's last line and with what countStore finds in the store.
 */
#include "server/store_transfer.h"

#include <istream>
#include <map>
#include <ostream>
#include <set>

#include <nlohmann/json.hpp>

#include "server/stored_texts.h"

using nlohmann::json;

namespace {

constexpr const char* kFormatKey = "korvex-server export";
constexpr int kFormat = 1;

json planJson(const TestPlan& plan) {
    return json::parse(planText(plan));
}

// The member names must match those declaredCounts reads, or an export's own last line is refused.
json countsJson(const StoreCounts& n) {
    return {{"teachers", n.teachers},
            {"classes", n.classes},
            {"pupils", n.pupils},
            {"assignments", n.assignments},
            {"passes", n.passes}};
}

// What an import has met so far: the new store's teacher ids by login, and which class each
// pupil and assignment belongs to.
struct Imported {
    std::map<std::string, int64_t> teachers;
    std::set<std::string> classes;
    std::map<std::string, std::string> pupilClass, assignmentClass;
    StoreCounts counts;
    bool ended = false;
    StoreCounts declared;
};

// Checks before narrowing to 16 bits: 40000 cast straight away would become -25536. A value that
// is not a number throws json::exception, which importStore turns into a refusal with the line's
// number.
int16_t planNumber(const json& v) {
    const int n = v.get<int>();
    if (n < -32768 || n > 32767) throw TransferRefused("a plan's number is out of range");
    return static_cast<int16_t>(n);
}

// Reads the flat array in the order planText writes it, four numbers to a row: row 2 takes numbers
// 8 to 11. The size is checked first, as the indexing below does not check it.
TestPlan planFrom(const json& numbers) {
    if (!numbers.is_array() || numbers.size() != 4 * kTestRows) throw TransferRefused("a plan has 36 numbers");
    TestPlan plan;
    for (int r = 0; r < kTestRows; ++r) {
        TestRow& row = plan.rows[r];
        row.exercise = planNumber(numbers[static_cast<size_t>(4 * r)]);
        row.level = planNumber(numbers[static_cast<size_t>(4 * r + 1)]);
        row.questionCount = planNumber(numbers[static_cast<size_t>(4 * r + 2)]);
        row.coefficient = planNumber(numbers[static_cast<size_t>(4 * r + 3)]);
    }
    return plan;
}

std::array<PassRow, kTestRows> rowsFrom(const json& list) {
    if (!list.is_array() || list.size() != kTestRows) throw TransferRefused("a pass has nine rows");
    std::array<PassRow, kTestRows> rows{};
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!list[i].is_array() || list[i].size() != 2) throw TransferRefused("a pass's row has two numbers");
        rows[i] = {list[i][0].get<int>(), list[i][1].get<int>()};
    }
    return rows;
}

// A missing key or a value that is not a string throws json::exception, so the importers below
// need no check of their own.
std::string text(const json& record, const char* key) {
    return record.at(key).get<std::string>();
}

void importSchool(const json& s, Store& store) {
    const std::string name = text(s, "name");
    if (!store.addSchool(name)) throw TransferRefused("the school " + name + " is there twice");
}

// A file of a service before schools puts its teachers into one, as the schema's upgrade does.
int64_t schoolOf(const json& t, Store& store) {
    const std::string name = t.contains("school") ? text(t, "school") : "school";
    // The result is not looked at: from the second such teacher on the school is already there,
    // and the lookup below finds it.
    if (!t.contains("school")) store.addSchool(name);
    const std::optional<School> school = store.schoolNamed(name);
    if (!school) throw TransferRefused("a teacher of no school before it");
    return school->id;
}

void importTeacher(const json& t, Store& store, Imported& done) {
    const std::string login = text(t, "login");
    const Role role = t.contains("role") ? roleOf(text(t, "role")) : Role::Teacher;
    if (!store.addTeacher(login, text(t, "password_hash"), schoolOf(t, store), role))
        throw TransferRefused("the teacher " + login + " is there twice");
    // Reads the account back for the id the store gave it, which importClass needs to tie a class
    // to its teacher.
    const std::optional<Teacher> made = store.teacherByLogin(login);
    if (!made) throw TransferRefused("the teacher " + login + " vanished");
    done.teachers[login] = made->id;
    ++done.counts.teachers;
}

void importClass(const json& c, Store& store, Imported& done) {
    const auto teacher = done.teachers.find(text(c, "teacher"));
    if (teacher == done.teachers.end()) throw TransferRefused("a class of no teacher before it");
    const SchoolClass k{text(c, "id"), teacher->second, text(c, "name"), text(c, "code"),
                        c.at("created").get<int64_t>()};
    if (!store.addClass(k)) throw TransferRefused("the class " + k.id + " or its code is there twice");
    done.classes.insert(k.id);
    ++done.counts.classes;
}

void importPupil(const json& p, Store& store, Imported& done) {
    const std::string id = text(p, "id"), classId = text(p, "class");
    if (!done.classes.count(classId)) throw TransferRefused("a pupil of no class before it");
    // The id is looked up first, so a repeated one never reaches the store. pupilNamed then
    // answers with the pupil who bears that name in the class: if p1 and p2 share a name in one
    // class, the second call gives back p1, which is not p2, and the file is refused.
    if (done.pupilClass.count(id) || store.pupilNamed(classId, text(p, "name"), id).id != id)
        throw TransferRefused("the pupil " + id + " is there twice");
    done.pupilClass[id] = classId;
    ++done.counts.pupils;
}

void importAssignment(const json& a, Store& store, Imported& done) {
    const Assignment made{text(a, "id"), text(a, "class"), text(a, "name"), planFrom(a.at("plan")),
                          a.at("created").get<int64_t>()};
    if (!done.classes.count(made.classId)) throw TransferRefused("an assignment of no class before it");
    // The call below gives no result that is looked at, so a repeated id must be caught before it.
    if (done.assignmentClass.count(made.id)) throw TransferRefused("the assignment " + made.id + " is there twice");
    store.addAssignment(made);
    done.assignmentClass[made.id] = made.classId;
    ++done.counts.assignments;
}

void importPass(const json& q, Store& store, Imported& done) {
    Pass p;
    p.id = text(q, "id");
    p.passId = text(q, "pass_id");
    p.assignmentId = text(q, "assignment");
    p.pupilId = text(q, "pupil");
    p.finishedAt = text(q, "finished_at");
    p.rows = rowsFrom(q.at("rows"));
    p.points = q.at("points").get<int>();
    p.possible = q.at("possible").get<int>();
    if (!q.at("grade").is_null()) p.grade = q.at("grade").get<int>();
    p.received = q.at("received").get<int64_t>();
    const auto assignment = done.assignmentClass.find(p.assignmentId);
    const auto pupil = done.pupilClass.find(p.pupilId);
    // Both parents must be known and of the same class: a pupil of class A with a pass for an
    // assignment of class B is refused. The tests against end() come first, since the last one
    // dereferences both iterators.
    if (assignment == done.assignmentClass.end() || pupil == done.pupilClass.end() ||
        assignment->second != pupil->second)
        throw TransferRefused("a pass of no assignment or pupil of one class before it");
    if (store.addPass(p) != PassStored::Created) throw TransferRefused("the pass " + p.passId + " is there twice");
    ++done.counts.passes;
}

StoreCounts declaredCounts(const json& n) {
    return StoreCounts{n.at("teachers").get<size_t>(), n.at("classes").get<size_t>(), n.at("pupils").get<size_t>(),
                       n.at("assignments").get<size_t>(), n.at("passes").get<size_t>()};
}

void importRecord(const json& record, Store& store, Imported& done) {
    if (!record.is_object() || record.size() != 1) throw TransferRefused("a record is an object of one member");
    // Refuses a second end record too, because this test comes before the kind is read.
    if (done.ended) throw TransferRefused("a record after the end");
    const std::string kind = record.begin().key();
    const json& value = record.begin().value();
    if (!value.is_object()) throw TransferRefused("a record's value is an object");
    if (kind == "school") importSchool(value, store);
    else if (kind == "teacher") importTeacher(value, store, done);
    else if (kind == "class") importClass(value, store, done);
    else if (kind == "pupil") importPupil(value, store, done);
    else if (kind == "assignment") importAssignment(value, store, done);
    else if (kind == "pass") importPass(value, store, done);
    else if (kind == "end") done.ended = true, done.declared = declaredCounts(value);
    else throw TransferRefused("an unknown record " + kind);
}

}  // namespace

// Counts by walking down from the teachers through the store's own reads, so after an import it
// tells what can be reached there, not what was sent.
StoreCounts countStore(Store& store) {
    StoreCounts n;
    for (const std::string& login : store.teacherLogins()) {
        ++n.teachers;
        const std::optional<Teacher> t = store.teacherByLogin(login);
        if (!t) continue;
        for (const SchoolClass& c : store.classesOf(t->id)) {
            ++n.classes;
            n.pupils += store.pupilsOf(c.id).size();
            for (const Assignment& a : store.assignmentsOf(c.id)) {
                ++n.assignments;
                n.passes += store.passesOf(a.id).size();
            }
        }
    }
    return n;
}

std::string countsText(const StoreCounts& n) {
    return std::to_string(n.teachers) + " teachers, " + std::to_string(n.classes) + " classes, " +
           std::to_string(n.pupils) + " pupils, " + std::to_string(n.assignments) + " assignments, " +
           std::to_string(n.passes) + " passes";
}

StoreCounts exportStore(Store& store, std::ostream& out) {
    StoreCounts n;
    // Makes an object of one member, the shape importRecord demands. dump() without an indent
    // writes no line breaks and escapes those inside strings, so a record stays on one line.
    const auto line = [&out](const char* kind, const json& value) { out << json{{kind, value}}.dump() << '\n'; };
    out << json{{kFormatKey, kFormat}, {"schema", kSchemaVersion}}.dump() << '\n';
    std::map<int64_t, std::string> schoolNames;
    for (const School& school : store.schools()) {
        line("school", {{"name", school.name}});
        schoolNames[school.id] = school.name;
    }
    for (const std::string& login : store.teacherLogins()) {
        const std::optional<Teacher> t = store.teacherByLogin(login);
        // A login without an account is left out of both the lines and the counts, so the end
        // record still agrees with the file.
        if (!t) continue;
        line("teacher", {{"login", t->login},
                         {"password_hash", t->passwordHash},
                         {"school", schoolNames[t->schoolId]},
                         {"role", roleText(t->role)}});
        ++n.teachers;
        for (const SchoolClass& c : store.classesOf(t->id)) {
            line("class",
                 {{"id", c.id}, {"teacher", t->login}, {"name", c.name}, {"code", c.code}, {"created", c.created}});
            ++n.classes;
            // Pupils go out before the assignments, as importPass must already know both the pupil
            // and the assignment of a pass.
            for (const Pupil& p : store.pupilsOf(c.id)) {
                line("pupil", {{"id", p.id}, {"class", c.id}, {"name", p.name}});
                ++n.pupils;
            }
            for (const Assignment& a : store.assignmentsOf(c.id)) {
                line("assignment", {{"id", a.id},
                                    {"class", c.id},
                                    {"name", a.name},
                                    {"plan", planJson(a.plan)},
                                    {"created", a.created}});
                ++n.assignments;
                for (const Pass& p : store.passesOf(a.id)) {
                    line("pass", {{"id", p.id},
                                  {"pass_id", p.passId},
                                  {"assignment", a.id},
                                  {"pupil", p.pupilId},
                                  {"finished_at", p.finishedAt},
                                  {"rows", json::parse(rowsText(p.rows))},
                                  {"points", p.points},
                                  {"possible", p.possible},
                                  {"grade", p.grade ? json(*p.grade) : json(nullptr)},
                                  {"received", p.received}});
                    ++n.passes;
                }
            }
        }
    }
    line("end", countsJson(n));
    return n;
}

StoreCounts importStore(std::istream& in, Store& store) {
    if (!store.teacherLogins().empty() || !store.schools().empty())
        throw TransferRefused("the database is not empty: import goes into a new one");
    std::string text;
    size_t number = 0;
    Imported done;
    while (std::getline(in, text)) {
        ++number;
        try {
            const json record = json::parse(text);
            if (number == 1) {
                if (!record.is_object() || record.value(kFormatKey, 0) != kFormat)
                    throw TransferRefused("not a korvex-server export");
                // A header without a schema number reads as 0 and is let through, as is an older
                // schema; only a number above kSchemaVersion is refused.
                if (record.value("schema", 0) > kSchemaVersion)
                    throw TransferRefused("made by a newer korvex-server (schema " +
                                          std::to_string(record.value("schema", 0)) + ")");
                continue;
            }
            importRecord(record, store, done);
        } catch (const json::exception& e) {
            // The line number is added once: a refusal thrown from one handler is not caught by
            // the other handler of the same try.
            throw TransferRefused("line " + std::to_string(number) + ": " + e.what());
        } catch (const TransferRefused& e) {
            throw TransferRefused("line " + std::to_string(number) + ": " + e.what());
        }
    }
    // A cut in the middle of a line already fails in the parse above; this catches a cut between
    // two lines, and an empty file.
    if (!done.ended) throw TransferRefused("the file ends before its last line: it was cut short");
    // Finds lines lost from the middle: with 40 pupils declared and one pupil's line missing, 39
    // are counted. If that pupil had passes, importPass has refused the file earlier.
    if (!(done.declared == done.counts))
        throw TransferRefused("the file says " + countsText(done.declared) + " but holds " + countsText(done.counts));
    // Compares the store's own answer with the records read, so a write that did not take hold is
    // noticed.
    const StoreCounts stored = countStore(store);
    if (!(stored == done.counts))
        throw TransferRefused("the database holds " + countsText(stored) + " after importing " +
                              countsText(done.counts));
    return stored;
}
