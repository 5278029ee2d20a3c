/*
 * Turns an assignment's passes into pupil summaries, a JSON answer and a CSV download. Each of
 * them goes through byFinishingTime, which orders by finishedUtc, so passes reported with
 * different offsets line up on one clock. The CSV records come from passRecord, while the JSON
 * carries the stored points and grades; no grade is computed here.
 */
#include "server/results_view.h"

#include <algorithm>
#include <ctime>
#include <map>

#include <nlohmann/json.hpp>

#include "server/pass_rules.h"
#include "teacher/results_file.h"

namespace {

// A value of an extended header parameter: bytes other than RFC 5987's attr-char in %XX.
std::string attrChars(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, because a negative char would index before kHex: byte 0xC3 becomes "%C3".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

}  // namespace

int64_t finishedUtc(const Pass& pass) {
    const std::optional<LocalTime> t = finishedTime(pass.finishedAt);
    // A time that finishedTime refuses falls back to received, so the pass still has a place in
    // the order.
    if (!t) return pass.received;
    std::tm tm{};
    tm.tm_year = t->year - 1900;
    tm.tm_mon = t->month - 1;
    tm.tm_mday = t->day;
    tm.tm_hour = t->hour;
    tm.tm_min = t->minute;
    tm.tm_sec = t->second;
    // timegm reads the fields as UTC whatever the server's time zone, and the offset is then taken
    // off: 09:05:07+01:00 becomes 08:05:07 UTC.
    return static_cast<int64_t>(timegm(&tm)) - int64_t{t->utcOffset_min} * 60;
}

std::vector<Pass> byFinishingTime(std::vector<Pass> passes) {
    // Stable, since fractions of a second are dropped: passes finished in the same second keep the
    // order they came in.
    std::stable_sort(passes.begin(), passes.end(),
                     [](const Pass& a, const Pass& b) { return finishedUtc(a) < finishedUtc(b); });
    return passes;
}

std::vector<PupilSummary> pupilSummaries(const std::vector<Pass>& passes) {
    // Keyed by id, so two pupils of one name stay apart. The name is overwritten on each pass, so
    // the one from the latest finished pass is shown.
    std::map<std::string, PupilSummary> byId;
    for (const Pass& p : byFinishingTime(passes)) {
        PupilSummary& s = byId[p.pupilId];
        s.pupilId = p.pupilId;
        s.name = p.pupilName;
        ++s.passes;
        // An ungraded pass is counted but leaves the grades alone: none, 3, 5, 4 in finishing
        // order gives 4 passes, first 3, last 4, best 5.
        if (!p.grade) continue;
        if (!s.first) s.first = p.grade;
        s.last = p.grade;
        s.best = std::max(s.best.value_or(*p.grade), *p.grade);
    }
    std::vector<PupilSummary> list;
    for (auto& [id, s] : byId) list.push_back(std::move(s));
    std::sort(list.begin(), list.end(), [](const PupilSummary& a, const PupilSummary& b) { return a.name < b.name; });
    return list;
}

std::string resultsJson(const Assignment& assignment, const std::vector<Pass>& passes) {
    using nlohmann::json;
    const auto grade = [](const std::optional<int>& g) { return g ? json(*g) : json(nullptr); };
    json list = json::array();
    for (const Pass& p : byFinishingTime(passes)) {
        json rows = json::array();
        // Rows that do not run are sent too, so a position in the array is the row's index in the
        // plan.
        for (const PassRow& r : p.rows) rows.push_back({{"points", r.points}, {"possible", r.possible}});
        list.push_back({{"id", p.id},
                        {"pupil", p.pupilName},
                        {"pupil_id", p.pupilId},
                        {"finished_at", p.finishedAt},
                        {"rows", rows},
                        {"points", p.points},
                        {"possible", p.possible},
                        {"grade", grade(p.grade)}});
    }
    json pupils = json::array();
    for (const PupilSummary& s : pupilSummaries(passes))
        pupils.push_back({{"id", s.pupilId},
                          {"name", s.name},
                          {"passes", s.passes},
                          {"first", grade(s.first)},
                          {"last", grade(s.last)},
                          {"best", grade(s.best)}});
    return json{
        {"assignment", {{"id", assignment.id}, {"name", assignment.name}}}, {"passes", list}, {"pupils", pupils}}
        .dump();
}

std::string resultsCsv(const Assignment& assignment, const std::vector<Pass>& passes, Language language) {
    std::string csv = resultsHeader(language);
    for (const Pass& p : byFinishingTime(passes)) csv += resultsRecord(passRecord(assignment, p));
    return csv;
}

void sendCsv(httplib::Response& res, const Assignment& assignment, const std::vector<Pass>& passes,
             Language language) {
    // planName depends on the assignment alone, so an empty Pass will do.
    const std::string plan = passRecord(assignment, Pass{}).planName;
    std::string name = resultsFileName(plan);
    if (name.empty()) name = "RESULTS.CSV";
    // The name as a plain ASCII token, its UTF-8 form beside it (RFC 6266).
    std::string ascii;
    // Bytes outside printable ASCII, and those that could end or escape the quoted value, become
    // '_', one for each byte: "É" in UTF-8 gives "__".
    for (char c : name) ascii += (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != ';') ? c : '_';
    res.set_header("Content-Disposition",
                   "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + attrChars(name));
    res.set_header("Cache-Control", "no-store");
    res.status = 200;
    res.set_content(resultsCsv(assignment, passes, language), "text/csv; charset=utf-8");
}
