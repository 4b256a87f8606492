// Times and periods of the record: instants read in the lottery's own zone, the start
// of a lottery day some days back, and the period k draws after a period.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/civil_time.h"
#include "draws/local_time.h"

namespace veltra {

// The local date-time of an instant in the zone (the machine's zone plays no part).
CivilTime LocalOfUnix(int64_t unixSeconds, UtcOffset zone);
// "YYYY-MM-DD HH:MM:SS" of an instant in the zone.
std::string LocalTimeText(int64_t unixSeconds, UtcOffset zone);
// The instant the zone's day began daysBack days before the day of unixSeconds
// (0: the same day's midnight).
int64_t StartOfLocalDay(int64_t unixSeconds, UtcOffset zone, int daysBack);

// The period k draws after period. A period of eleven digits is a date (YYYYMMDD)
// and a serial of three digits that runs 1..periodsPerDay and then starts again on
// the next day; any other period text counts on as an integer.
std::string PeriodAfter(std::string_view period, int k, int periodsPerDay);

}  // namespace veltra
