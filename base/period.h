// A draw's period number, yyyymmddNNN: the date of its lottery day and its serial on
// that day. Counting periods on crosses day, month and year ends as the calendar does.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/civil_time.h"

namespace veltra {

class Period {
  public:
    // The period `serial` (1-based) of the day with day number `dayNumber`.
    Period(int64_t dayNumber, int serial) : day(dayNumber), serial(serial) {}

    // Reads eleven ASCII digits: a date that exists (yyyymmdd, years 1..9999) and a
    // serial NNN as written (000..999; whether the day has that draw is the day's to
    // say). nullopt for any other text.
    static std::optional<Period> Parse(std::string_view text);

    // Periods counted on one running index, day number × drawsPerDay + serial − 1,
    // on a day of drawsPerDay (>= 1) draws.
    static Period OfIndex(int64_t index, int drawsPerDay);
    int64_t Index(int drawsPerDay) const { return day * drawsPerDay + serial - 1; }

    // The period k draws later (earlier for k < 0) on a day of drawsPerDay draws: after
    // the day's last draw comes the next day's first. A serial beyond drawsPerDay
    // counts on into the following days.
    Period After(int64_t k, int drawsPerDay) const {
        return OfIndex(Index(drawsPerDay) + k, drawsPerDay);
    }
    Period Next(int drawsPerDay) const { return After(1, drawsPerDay); }
    Period Previous(int drawsPerDay) const { return After(-1, drawsPerDay); }

    // Days since 1970-01-01 of the period's date.
    int64_t DayNumber() const { return day; }
    CivilTime Date() const { return CivilFromDays(day); }
    int Serial() const { return serial; }
    // "yyyymmddNNN".
    std::string Text() const;

    // Earlier periods first: by date, then by serial.
    auto operator<=>(const Period&) const = default;

  private:
    int64_t day;
    int serial;
};

// Whole days from the date of `from` to the date of `to` (negative when `to` is earlier).
inline int64_t DaysBetween(const Period& from, const Period& to) {
    return to.DayNumber() - from.DayNumber();
}

}  // namespace veltra
