/*
 * Checks a plan's rows against fixed ranges, checks a reported pass against its plan, and turns a
 * pass into totals, a grade and a results record. possiblePoints supplies the figure passProblem
 * compares with, and resultsOf feeds both gradePass and passRecord. passProblem divides by a row's
 * coefficient, so it needs a plan that planProblem has accepted; gradePass takes the points as
 * reported, so passProblem belongs before it.
 */
#include "server/pass_rules.h"

#include <cstdio>

namespace {

bool within(int value, int least, int most) {
    return value >= least && value <= most;
}

std::string rowName(int r) {
    return "row " + std::to_string(r + 1);
}

// Rows that do not run are left out, so an index into the result is not a row number. Points fit
// the 16-bit cast once passProblem has bounded them by INT16_MAX.
std::vector<TestResult> resultsOf(const TestPlan& plan, const std::array<PassRow, kTestRows>& rows) {
    std::vector<TestResult> results;
    for (int r = 0; r < kTestRows; ++r)
        if (rowRuns(plan.rows[r]))
            results.push_back({"", static_cast<int16_t>(rows[r].points), static_cast<int16_t>(rows[r].possible)});
    return results;
}

}  // namespace

int possiblePoints(const TestRow& row) {
    // The count may be negative: on a row that runs, -9 questions at coefficient 3 give -27, and
    // passProblem wants that same figure reported.
    return rowRuns(row) ? row.coefficient * row.questionCount : 0;
}

std::optional<std::string> planProblem(const TestPlan& plan) {
    bool anyRuns = false;
    for (int r = 0; r < kTestRows; ++r) {
        const TestRow& row = plan.rows[r];
        if (!within(row.exercise, 0, kLastExercise)) return rowName(r) + ": exercise outside 0..7";
        if (!within(row.level, kMinLevel, kMaxLevel)) return rowName(r) + ": level outside 1..10";
        if (!within(row.questionCount, kMinQuestionCount, kMaxQuestionCount))
            return rowName(r) + ": questions outside -9..99";
        if (!within(row.coefficient, kMinCoefficient, kMaxCoefficient))
            return rowName(r) + ": coefficient outside 1..3";
        anyRuns = anyRuns || rowRuns(row);
    }
    if (!anyRuns) return "no row has an exercise";
    return std::nullopt;
}

std::optional<std::string> passProblem(const TestPlan& plan, const std::array<PassRow, kTestRows>& rows) {
    for (int r = 0; r < kTestRows; ++r) {
        const TestRow& row = plan.rows[r];
        const PassRow& got = rows[r];
        if (got.possible != possiblePoints(row)) return rowName(r) + ": possible points are not the plan's";
        if (!rowRuns(row)) {
            if (got.points != 0) return rowName(r) + ": points on a row without exercise";
            continue;
        }
        // A row of 0 or fewer questions goes on until the pupil leaves it: any count of answers.
        const int most = row.questionCount > 0 ? got.possible : INT16_MAX;
        // The remainder rejects points that fall between two answers: with coefficient 3 and 10
        // questions, 27 is accepted, while 28 and 33 are not.
        if (!within(got.points, 0, most) || got.points % row.coefficient != 0)
            return rowName(r) + ": points that no count of right answers gives";
    }
    return std::nullopt;
}

void gradePass(const TestPlan& plan, Pass& pass) {
    const TestTotals totals = resultTotals(resultsOf(plan, pass.rows));
    pass.points = totals.points;
    pass.possible = totals.maxPoints;
    pass.grade = testGrade(totals.points, totals.maxPoints);
}

std::optional<LocalTime> finishedTime(const std::string& text) {
    LocalTime t;
    int consumed = 0;
    // %n stores the characters read without counting towards the 6, and 19 is the length of
    // "2025-03-14T09:05:07", so an unpadded month such as "2025-3-14T09:05:07" is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &consumed) != 6 ||
        consumed != 19)
        return std::nullopt;
    size_t at = static_cast<size_t>(consumed);
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == digits || at - digits > 9) return std::nullopt;
    }
    const std::string zone = text.substr(at);
    int hours = 0, minutes = 0;
    if (zone == "Z") {
        t.utcOffset_min = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' &&
               std::sscanf(zone.c_str() + 1, "%2d:%2d", &hours, &minutes) == 2 && within(hours, 0, 14) &&
               within(minutes, 0, 59)) {
        // The sign covers the minutes too: "-03:30" gives -(3 * 60 + 30) = -210.
        t.utcOffset_min = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    } else {
        return std::nullopt;
    }
    if (!within(t.year, 2000, 9999) || !within(t.month, 1, 12) || !within(t.day, 1, 31) || !within(t.hour, 0, 23) ||
        !within(t.minute, 0, 59) || !within(t.second, 0, 60))
        return std::nullopt;
    return t;
}

PassRecord passRecord(const Assignment& assignment, const Pass& pass) {
    PassRecord record;
    // An unreadable time leaves a default LocalTime rather than dropping the record; sendCsv
    // relies on this when it passes an empty Pass.
    record.when = finishedTime(pass.finishedAt).value_or(LocalTime{});
    record.pupil = pass.pupilName;
    const std::string mas = masFileName(assignment.name);
    record.planName = mas.empty() ? assignment.name : mas;
    record.plan = assignment.plan;
    record.results = resultsOf(assignment.plan, pass.rows);
    return record;
}
