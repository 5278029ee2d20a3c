#pragma once
// The date and time on the wall: local time with its offset from UTC, as the results of a
// teacher's test record it.

#include <ctime>
#include <string>

struct LocalTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    int utcOffset_min = 0;  // local time minus UTC: +60 for Paris in winter
};

// The local time of t in the process's time zone.
LocalTime localTimeAt(std::time_t t);
// The local time now.
LocalTime systemLocalTime();
// ISO 8601 with the offset: "2025-03-14T09:05:07+01:00", "2025-07-01T18:00:00-03:30".
std::string iso8601(const LocalTime& t);
