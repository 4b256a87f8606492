// Day numbers after the well-known civil-from-days arithmetic (era of 400 years), and
// the texts of dates.
#include "base/civil_time.h"

#include <charconv>
#include <cstdio>

namespace veltra {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Reads an unsigned decimal number of 1..maxDigits digits at the front of text.
std::optional<int> TakeNumber(std::string_view& text, size_t maxDigits) {
    size_t length = 0;
    // The scan runs one digit past maxDigits so an over-long number is refused rather than split:
    // with maxDigits 4, "20245-1-1" counts five digits and gives nullopt.
    while (length < text.size() && length < maxDigits + 1 && text[length] >= '0' &&
           text[length] <= '9') {
        ++length;
    }
    if (length == 0 || length > maxDigits) return std::nullopt;
    int value = 0;
    // Every caller passes 2 or 4 as maxDigits and the digits were checked above, so the value fits
    // an int and the result of from_chars is not inspected.
    std::from_chars(text.data(), text.data() + length, value);
    text.remove_prefix(length);
    return value;
}

bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
    // A month outside 1..12 makes DaysInMonth 0, so no day passes and the month needs no check of
    // its own.
    return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, so February 29 is the last day of its shifted year and January
    // and February fall in the year before: 1970-01-01 uses y = 1969.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // Day of the March-based year: March 1 is 0 and January 1 is (153 * 10 + 2) / 5 = 306; the
    // 153/5 step reproduces the month lengths from March on.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01: era 4, yearOfEra
    // 369, dayOfYear 306 and dayOfEra 135080 give 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

CivilTime CivilFromDays(int64_t days) {
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Removing the leap days passed so far in the era (the 146096 term covers its last day) leaves
    // a count that divides by 365 into the year of the era, 0..399.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    CivilTime time;
    time.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    time.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted in the year before, so one is added back.
    time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
    return time;
}

CivilTime LocalOfUnix(int64_t unixSeconds, UtcOffset zone) {
    const int64_t local = unixSeconds + zone.seconds;
    // Floor division keeps the second of day in 0..86399 before 1970: a local -1 gives day -1 and
    // second 86399, that is 1969-12-31 23:59:59.
    const int64_t days = (local >= 0 ? local : local - (kSecondsPerDay - 1)) / kSecondsPerDay;
    const int64_t secondOfDay = local - days * kSecondsPerDay;
    CivilTime time = CivilFromDays(days);
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    return time;
}

int64_t LocalToUnix(const CivilTime& local, UtcOffset zone, bool milliseconds) {
    // The offset is subtracted because local time runs ahead of UTC east of it: 1970-01-01
    // 08:00:00 at 8 * 3600 gives 0.
    const int64_t seconds = DayNumber(local) * kSecondsPerDay + local.hour * 3600 +
                            local.minute * 60 + local.second - zone.seconds;
    return milliseconds ? seconds * 1000 : seconds;
}

std::string FormatDateTime(const CivilTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::string CompactDate(const CivilTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", time.year, time.month, time.day);
    return text;
}

std::optional<CivilTime> ParseDateTime(std::string_view text) {
    CivilTime time;
    // The year takes one to four digits and month and day one or two, so "2024-3-5" reads like
    // "2024-03-05".
    const std::optional<int> year = TakeNumber(text, 4);
    if (!year || !TakeChar(text, '-')) return std::nullopt;
    const std::optional<int> month = TakeNumber(text, 2);
    if (!month || !TakeChar(text, '-')) return std::nullopt;
    const std::optional<int> day = TakeNumber(text, 2);
    if (!day || !IsValidDate(*year, *month, *day)) return std::nullopt;
    time.year = *year;
    time.month = *month;
    time.day = *day;
    if (text.empty()) return time;
    if (!TakeChar(text, ' ')) return std::nullopt;
    const std::optional<int> hour = TakeNumber(text, 2);
    if (!hour || !TakeChar(text, ':')) return std::nullopt;
    const std::optional<int> minute = TakeNumber(text, 2);
    if (!minute || !TakeChar(text, ':')) return std::nullopt;
    const std::optional<int> second = TakeNumber(text, 2);
    // Nothing may follow the seconds, and a second of 60 is refused like any value out of range.
    if (!second || !text.empty() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    time.hour = *hour;
    time.minute = *minute;
    time.second = *second;
    return time;
}

}  // namespace veltra
