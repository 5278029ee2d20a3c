#pragma once
// An assignment's results as the teacher reads them: each pass, each pupil's first, last and
// best grade, the JSON answer and the results file of the desktop's form.

#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "platform/texts.h"
#include "server/store.h"

struct PupilSummary {
    std::string pupilId, name;
    int passes = 0;
    std::optional<int> first, last, best;  // grades, by the time the passes were finished
};

// Seconds since the epoch of a pass's finishing time (its offset taken off).
int64_t finishedUtc(const Pass& pass);
// The passes ordered by the time they were finished.
std::vector<Pass> byFinishingTime(std::vector<Pass> passes);
// One summary a pupil who made a pass, by name.
std::vector<PupilSummary> pupilSummaries(const std::vector<Pass>& passes);

std::string resultsJson(const Assignment& assignment, const std::vector<Pass>& passes);
// The desktop's <NAME>.CSV: the header in the language, one record a pass in finishing order.
std::string resultsCsv(const Assignment& assignment, const std::vector<Pass>& passes, Language language);
// The CSV as a download named after the assignment.
void sendCsv(httplib::Response& res, const Assignment& assignment, const std::vector<Pass>& passes,
             Language language);
