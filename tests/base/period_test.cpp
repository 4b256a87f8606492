/*
 * Checks Period, eleven digits made of an eight-digit date and a three-digit serial, and DrawDay,
 * which maps local times onto periods. Periods step forward and back given the number of draws per
 * day, map to and from a running index that starts at 19700101001, compare in order, and measure
 * calendar days apart. The day schedule gives the newest period, the coming period and each
 * period's draw time.
 */
#include "base/period.h"

#include <gtest/gtest.h>

#include "base/draw_day.h"

namespace veltra {
namespace {

TEST(Period, ReadsElevenDigitsOfADateThatExists) {
    struct Case {
        const char* text;
        bool valid;
        CivilTime date;
        int serial;
    };
    // Parse keeps serial 000 as written and refuses wrong lengths, separators, non-ASCII digits,
    // year 0 and dates that do not exist. Text() returns the input unchanged.
    const Case cases[] = {
        {"20240105001", true, {2024, 1, 5}, 1},
        {"20240229082", true, {2024, 2, 29}, 82},
        {"20000229999", true, {2000, 2, 29}, 999},
        {"20240105000", true, {2024, 1, 5}, 0},  // read as written; the day says if it has it
        {"20230229001", false, {}, 0},           // no leap year
        {"19000229001", false, {}, 0},
        {"20241301001", false, {}, 0},
        {"20240100001", false, {}, 0},
        {"00000101001", false, {}, 0},
        {"2024010500", false, {}, 0},
        {"202401050010", false, {}, 0},
        {"2024-1-5001", false, {}, 0},
        {"２0240105001", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        const std::optional<Period> period = Period::Parse(c.text);
        ASSERT_EQ(period.has_value(), c.valid) << c.text;
        if (!period) continue;
        EXPECT_EQ(period->Date(), c.date) << c.text;
        EXPECT_EQ(period->Serial(), c.serial) << c.text;
        EXPECT_EQ(period->Text(), c.text);
    }
}

TEST(Period, CountsOnAndBackAcrossDayMonthYearAndLeapDayEnds) {
    struct Case {
        const char* from;
        int64_t k;
        int perDay;
        const char* to;
    };
    const Case cases[] = {
        {"20261211010", 1, 82, "20261211011"},        {"20261211082", 1, 82, "20261212001"},
        {"20261212001", -1, 82, "20261211082"},       {"20261231082", 1, 82, "20270101001"},
        {"20270101001", -1, 82, "20261231082"},       {"20240228082", 1, 82, "20240229001"},
        {"20240229082", 1, 82, "20240301001"},        {"20230228082", 1, 82, "20230301001"},
        {"20240301001", -1, 82, "20240229082"},       {"21000228082", 1, 82, "21000301001"},
        {"20261211080", 3, 82, "20261212001"},        {"20261211001", 0, 82, "20261211001"},
        {"20261211001", 82 * 365, 82, "20271211001"}, {"20261211001", -82 * 366, 82, "20251210001"},
        {"20261211099", 1, 82, "20261212018"},  // a serial beyond the day counts on
        {"20261211000", 1, 82, "20261211001"},  // 000 is the draw before the day's first
        {"20261211005", 1, 5, "20261212001"},         {"19700101001", -1, 1, "19691231001"},
    };
    // After counts k draws at perDay per day, and Next and Previous are checked where k is 1 or
    // -1. For example, 20261211080 plus 3 at 82 a day passes 081 and 082 and lands on 20261212001;
    // serial 099 is the 99th draw, so one more is the 100th, that is, serial 018 of the next day.
    for (const Case& c : cases) {
        const Period from = *Period::Parse(c.from);
        EXPECT_EQ(from.After(c.k, c.perDay).Text(), c.to) << c.from << " + " << c.k;
        if (c.k == 1) {
            EXPECT_EQ(from.Next(c.perDay).Text(), c.to) << c.from;
        }
        if (c.k == -1) {
            EXPECT_EQ(from.Previous(c.perDay).Text(), c.to) << c.from;
        }
    }
}

TEST(Period, RunningIndexOrderAndDaysBetween) {
    const Period first = *Period::Parse("19700101001");
    // The index counts draws from 19700101001 as 0, so -1 is the last draw of 1969-12-31. The loop
    // checks OfIndex and Index as inverses across both signs and the day edges at 81, 82 and -83.
    EXPECT_EQ(first.Index(82), 0);
    EXPECT_EQ(Period::OfIndex(-1, 82).Text(), "19691231082");
    for (const int64_t index : {-82LL * 800000, -83LL, -1LL, 0LL, 81LL, 82LL, 1650000LL}) {
        EXPECT_EQ(Period::OfIndex(index, 82).Index(82), index) << index;
    }
    const Period a = *Period::Parse("20240228082");
    const Period b = *Period::Parse("20240301001");
    EXPECT_LT(a, b);
    EXPECT_LT(*Period::Parse("20240301001"), *Period::Parse("20240301002"));
    // DaysBetween uses only the dates, whatever the serials: 2024-02-28 to 2024-03-01 is two days
    // in a leap year.
    EXPECT_EQ(DaysBetween(a, b), 2);
    EXPECT_EQ(DaysBetween(b, a), -2);
    // One day into 2024 plus the 366 days of that leap year gives 367.
    EXPECT_EQ(DaysBetween(*Period::Parse("20231231001"), *Period::Parse("20250101082")), 367);
}

TEST(DrawDay, NewestAndComingPeriodsAndTheirDrawTimes) {
    // As the table shows, kLotteryDay draws from 08:30 every ten minutes up to the 82nd draw at
    // 22:00, so before 08:30 the newest period is the previous day's 082.
    const DrawDay& day = kLotteryDay;
    struct Case {
        CivilTime local;
        const char* newest;
        const char* coming;
        const char* comingTime;
    };
    const Case cases[] = {
        {{2024, 3, 1, 0, 0, 0}, "20240229082", "20240301001", "2024-03-01 08:30:00"},
        {{2024, 3, 1, 8, 29, 59}, "20240229082", "20240301001", "2024-03-01 08:30:00"},
        {{2024, 3, 1, 8, 30, 0}, "20240301001", "20240301002", "2024-03-01 08:40:00"},
        {{2024, 3, 1, 8, 39, 59}, "20240301001", "20240301002", "2024-03-01 08:40:00"},
        {{2024, 3, 1, 21, 59, 59}, "20240301081", "20240301082", "2024-03-01 22:00:00"},
        {{2024, 3, 1, 22, 0, 0}, "20240301082", "20240302001", "2024-03-02 08:30:00"},
        {{2024, 12, 31, 23, 59, 59}, "20241231082", "20250101001", "2025-01-01 08:30:00"},
    };
    // NewestAt is the last draw at or before the time, and ComingAt is the draw after it. Exactly
    // at a draw time, that draw already counts as the newest.
    for (const Case& c : cases) {
        EXPECT_EQ(day.NewestAt(c.local).Text(), c.newest) << FormatDateTime(c.local);
        const Period coming = day.ComingAt(c.local);
        EXPECT_EQ(coming.Text(), c.coming) << FormatDateTime(c.local);
        EXPECT_EQ(FormatDateTime(day.DrawTime(coming)), c.comingTime);
    }
    // Holds accepts only serials from 1 up to the day's count.
    EXPECT_TRUE(day.Holds(*Period::Parse("20240301082")));
    EXPECT_FALSE(day.Holds(*Period::Parse("20240301083")));
    EXPECT_FALSE(day.Holds(*Period::Parse("20240301000")));
    // A day whose draws do not fall on whole minutes.
    const DrawDay odd{.tag = "x", .firstSecond = 30, .interval = 20, .count = 3, .zone = {}};
    // Draw n falls at firstSecond + (n - 1) * interval, so draw 3 is at 30 + 2 * 20 = 70 s, that
    // is, 00:01:10.
    EXPECT_EQ(FormatDateTime(odd.DrawTime(*Period::Parse("20240301003"))), "2024-03-01 00:01:10");
    // At the time of the day's last draw no draw is left that day, so the coming period is the
    // next day's 001.
    EXPECT_EQ(odd.ComingAt({2024, 3, 1, 0, 1, 10}).Text(), "20240302001");
}

}  // namespace
}  // namespace veltra
