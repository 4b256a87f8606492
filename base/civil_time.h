// The calendar: a date and a time of day without a time zone, as the draw times are
// written, the day numbers that count whole days between dates, and the fixed zones a
// lottery times its draws in. The program's client and the local application server
// share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra {

// A local calendar date-time: year, month 1..12, day 1..31, hour, minute, second.
struct CivilTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const CivilTime&) const = default;
};

// A time zone at a fixed distance from UTC, without clock changes: the zone a lottery
// times its draws in. The machine's own zone plays no part in it.
struct UtcOffset {
    int seconds = 0;  // east of UTC: Beijing time is 8 * 3600

    bool operator==(const UtcOffset&) const = default;
};

// The days of a month of the proleptic Gregorian calendar (February 29 in leap
// years); 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// True for a date that exists (leap years included), years 1..9999.
bool IsValidDate(int year, int month, int day);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int year, int month, int day);

// The date of a day number (time of day 00:00:00).
CivilTime CivilFromDays(int64_t days);

// The day number of a date-time's date.
inline int64_t DayNumber(const CivilTime& time) {
    return DaysFromCivil(time.year, time.month, time.day);
}

// Whole days from the date of `from` to the date of `to` (negative when `to` is
// earlier); the times of day play no part.
inline int64_t DaysBetween(const CivilTime& from, const CivilTime& to) {
    return DayNumber(to) - DayNumber(from);
}

// The date `days` days after the date of `date` (time of day 00:00:00).
inline CivilTime AddDays(const CivilTime& date, int64_t days) {
    return CivilFromDays(DayNumber(date) + days);
}

// The local date-time of an instant (Unix seconds) in the zone.
CivilTime LocalOfUnix(int64_t unixSeconds, UtcOffset zone);

// The instant of a local date-time of the zone, in Unix seconds (or milliseconds). The
// same on every machine, whatever its own zone or TZ says.
int64_t LocalToUnix(const CivilTime& local, UtcOffset zone, bool milliseconds = false);

// "yyyy-mm-dd hh:mm:ss", every part zero-padded.
std::string FormatDateTime(const CivilTime& time);

// "yyyymmdd".
std::string CompactDate(const CivilTime& time);

// Reads "yyyy-m-d" (leading zeros optional). The whole text must be the date, except
// that a time of day may follow after one space ("yyyy-mm-dd hh:mm:ss"), whose fields
// are then read too. nullopt for anything else or a date that does not exist.
std::optional<CivilTime> ParseDateTime(std::string_view text);

}  // namespace veltra
