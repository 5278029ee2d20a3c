#pragma once
// What a plan handed to a class may hold, and what a pupil's pass of it may report: the test
// runner's own counting and grade.

#include <optional>
#include <string>

#include "platform/wall_clock.h"
#include "server/store.h"
#include "teacher/results_file.h"

// The points a row can give, as the runner counts them: coefficient x questions for a row that
// runs, 0 for an empty row.
int possiblePoints(const TestRow& row);

// Why the plan cannot be handed out: a value outside the test editor's ranges, or no row that
// runs. None when it can.
std::optional<std::string> planProblem(const TestPlan& plan);

// Why the pass does not agree with the plan: a row's possible points other than the runner's,
// points that no count of right answers gives (below 0, above the possible points, not a
// multiple of the coefficient), points on an empty row. None when it agrees.
std::optional<std::string> passProblem(const TestPlan& plan, const std::array<PassRow, kTestRows>& rows);

// The pass's totals and grade, as the final screen works them out.
void gradePass(const TestPlan& plan, Pass& pass);

// An ISO 8601 date and time with its offset ("2025-03-14T09:05:07+01:00", "...Z", fractions
// of a second dropped), written back in the results file's form; none when it is no such time.
std::optional<LocalTime> finishedTime(const std::string& text);

// The pass as a record of the results file of the assignment's plan.
PassRecord passRecord(const Assignment& assignment, const Pass& pass);
