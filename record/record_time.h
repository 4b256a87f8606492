// Times and periods of the record: instants read in the lottery's own zone, the start
// of a lottery day some days back, and the period k draws after a period.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/civil_time.h"

namespace veltra {

// "YYYY-MM-DD HH:MM:SS" of an instant in the zone (the machine's zone plays no part).
std::string LocalTimeText(int64_t unixSeconds, UtcOffset zone);
// The instant the zone's day began daysBack days before the day of unixSeconds
// (0: the same day's midnight).
int64_t StartOfLocalDay(int64_t unixSeconds, UtcOffset zone, int daysBack);

// The period k (>= 0) draws after period. A period yyyymmddNNN of a date that exists
// counts on through the days of periodsPerDay draws; any other period text counts on
// as an integer.
std::string PeriodAfter(std::string_view period, int k, int periodsPerDay);

}  // namespace veltra
