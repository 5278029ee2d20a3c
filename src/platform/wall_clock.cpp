/*
 * Breaks a time into local date, clock and UTC offset, and writes such a LocalTime as ISO 8601
 * text.
 */
#include "platform/wall_clock.h"

#include <cstdio>
#include <cstdlib>

LocalTime localTimeAt(std::time_t t) {
    std::tm tm{};
    // When the conversion fails, the caller gets LocalTime's defaults: midnight on 1 January 1970
    // with offset 0.
    if (!localtime_r(&t, &tm)) return {};
    // tm counts years from 1900 and months from 0, and tm_gmtoff is in seconds east of UTC: 3600
    // becomes 60 minutes.
    return {tm.tm_year + 1900,
            tm.tm_mon + 1,
            tm.tm_mday,
            tm.tm_hour,
            tm.tm_min,
            tm.tm_sec,
            static_cast<int>(tm.tm_gmtoff / 60)};
}

LocalTime systemLocalTime() {
    return localTimeAt(std::time(nullptr));
}

std::string iso8601(const LocalTime& t) {
    // The sign is written separately, so hours and minutes come from the absolute value: -210
    // gives '-', 210 / 60 = 3 and 210 % 60 = 30, that is "-03:30".
    const int offset = std::abs(t.utcOffset_min);
    char text[100];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.utcOffset_min < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
    return text;
}
