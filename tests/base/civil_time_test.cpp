/*
 * Checks the calendar helpers against fixed numbers: day counts from 1970-01-01 and their inverse,
 * strict parsing and formatting of dates and times, month lengths under the Gregorian leap rules,
 * day arithmetic across month and year ends, and conversion between Unix seconds and local times
 * at a fixed UTC offset. Where a function has an inverse, each table row is checked both ways, so
 * one wrong row fails two expectations.
 */
#include "base/civil_time.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_time_zone.h"

namespace veltra {
namespace {

TEST(CivilTime, DayNumbersAndTexts) {
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(DaysFromCivil(2024, 1, 1), 19723);
    EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
    // The days cover both signs and include 2024-02-29 (19723 + 31 + 28 = 19782), and each must
    // survive a trip through CivilFromDays and back.
    for (const int64_t day : {-800000, -1, 0, 19723, 19782, 2932896}) {
        const CivilTime date = CivilFromDays(day);
        EXPECT_EQ(DaysFromCivil(date.year, date.month, date.day), day);
    }
    EXPECT_EQ(CivilFromDays(19782), (CivilTime{2024, 2, 29}));
    EXPECT_EQ(FormatDateTime({2024, 1, 5, 8, 3, 9}), "2024-01-05 08:03:09");

    struct Case {
        const char* text;
        std::optional<CivilTime> expected;
    };
    // Month and day may be unpadded and the time is optional, but trailing text, a time without
    // seconds, hour 24, a compact date, a leading sign and impossible dates are all refused.
    const Case cases[] = {
        {"2024-1-5", CivilTime{2024, 1, 5}},
        {"2024-01-05", CivilTime{2024, 1, 5}},
        {"2024-02-29 23:59:58", CivilTime{2024, 2, 29, 23, 59, 58}},
        {"2023-02-29", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-1-5x", std::nullopt},
        {"2024-01-05 24:00:00", std::nullopt},
        {"2024-01-05 08:30", std::nullopt},
        {"20240105", std::nullopt},
        {"", std::nullopt},
        {"-2024-1-5", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDateTime(c.text), c.expected) << c.text;
}

TEST(CivilTime, MonthLengthsAndDatesThatExist) {
    struct Case {
        int year;
        int month;
        int days;  // 0: no such month
    };
    const Case cases[] = {
        {2024, 1, 31}, {2024, 2, 29}, {2023, 2, 28},  {2000, 2, 29}, {1900, 2, 28},
        {2100, 2, 28}, {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0},  {2024, 13, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
        // A month's last day is valid and the day after it is not; for months 0 and 13 the length
        // is 0, so both day 0 and day 1 are refused.
        EXPECT_EQ(IsValidDate(c.year, c.month, c.days), c.days > 0) << c.year << "-" << c.month;
        EXPECT_FALSE(IsValidDate(c.year, c.month, c.days + 1)) << c.year << "-" << c.month;
    }
    // Year 0, year 10000 and day 0 are refused, even though January itself has 31 days.
    EXPECT_FALSE(IsValidDate(0, 1, 1));
    EXPECT_FALSE(IsValidDate(10000, 1, 1));
    EXPECT_FALSE(IsValidDate(2024, 1, 0));
}

TEST(CivilTime, DaysBetweenAndAfterDatesAcrossMonthAndYearEnds) {
    struct Case {
        CivilTime from;
        int64_t days;
        CivilTime to;
    };
    const Case cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 1}},   {{2024, 2, 28}, 1, {2024, 2, 29}},
        {{2023, 2, 28}, 1, {2023, 3, 1}},   {{2024, 12, 31}, 1, {2025, 1, 1}},
        {{2024, 1, 1}, -1, {2023, 12, 31}}, {{2024, 1, 1}, 366, {2025, 1, 1}},
        {{2023, 1, 1}, 365, {2024, 1, 1}},  {{1969, 12, 31}, 1, {1970, 1, 1}},
        {{2000, 2, 28}, 2, {2000, 3, 1}},   {{2024, 3, 1}, -30, {2024, 1, 31}},
    };
    // Each row checks AddDays and DaysBetween as inverses, so negative steps and the 2000 leap day
    // are covered in both directions.
    for (const Case& c : cases) {
        EXPECT_EQ(AddDays(c.from, c.days), c.to) << FormatDateTime(c.from) << " + " << c.days;
        EXPECT_EQ(DaysBetween(c.from, c.to), c.days) << FormatDateTime(c.from);
    }
    // The times of day play no part: one minute apart across midnight is one day.
    EXPECT_EQ(DaysBetween({2024, 1, 1, 23, 59, 59}, {2024, 1, 2, 0, 0, 0}), 1);
}

TEST(CivilTime, InstantsAndLocalTimesOfAFixedZoneWhateverTheMachinesZone) {
    struct Case {
        int64_t unixSeconds;
        int offset;
        CivilTime local;
    };
    const Case cases[] = {
        {1704067200, 8 * 3600, {2024, 1, 1, 8, 0, 0}},
        {1704067199, 8 * 3600, {2024, 1, 1, 7, 59, 59}},
        {1704038400 - 1, 8 * 3600, {2023, 12, 31, 23, 59, 59}},
        {-1, 0, {1969, 12, 31, 23, 59, 59}},
        {-1, -5 * 3600, {1969, 12, 31, 18, 59, 59}},
        {1709164800, 8 * 3600, {2024, 2, 29, 8, 0, 0}},
    };
    // The offset is always passed explicitly, so the results must not change whether the process
    // zone is UTC, west of UTC with daylight saving, or east of UTC; for example, 1704067200 at +8
    // hours is 2024-01-01 08:00:00.
    for (const char* zone : {"UTC0", "EST5EDT", "NZST-12"}) {
        test::ScopedTimeZone scoped(zone);
        for (const Case& c : cases) {
            EXPECT_EQ(LocalOfUnix(c.unixSeconds, UtcOffset{c.offset}), c.local) << c.unixSeconds;
            EXPECT_EQ(LocalToUnix(c.local, UtcOffset{c.offset}), c.unixSeconds) << c.unixSeconds;
        }
    }
    // The third argument asks for milliseconds, so the result is the same instant, 1704067200,
    // times 1000.
    EXPECT_EQ(LocalToUnix({2024, 1, 1, 8, 0, 0}, UtcOffset{8 * 3600}, true), 1704067200000);
}

}  // namespace
}  // namespace veltra
