// The record's words and times: the honest record's line, the CSV bytes, periods
// counted on across days, and days in the lottery's zone.
#include <gtest/gtest.h>

#include "record/honest_record.h"
#include "record/record_csv.h"
#include "record/record_time.h"
#include "tests/support/comma_locale.h"
#include "tests/support/scoped_time_zone.h"

namespace veltra {
namespace {

// The fields appear to be plan kind, plan name, period count, forecasts, hits and expected hits,
// here forecasts times a 0.875 chance. The week line traces as 10 of 12 = 83.33% with chance
// 10.5/12 = 87.50%, and all as 30 of 40 = 75.00% with 35/40 = 87.50%.
TEST(HonestRecord, TheLineSaysBothSpansWithTheChanceBesideTheHitRate) {
    RecordTally week{"和值大小", "和值大小", 3, 12, 10, 12 * 0.875};
    RecordTally all{"和值大小", "和值大小", 3, 40, 30, 40 * 0.875};
    EXPECT_EQ(RecordLine(week, all, DrawClass::kReal),
              "实盘记录：近7天 预测12期 中10期 83.33%，随机 87.50%；"
              "全部 预测40期 中30期 75.00%，随机 87.50%");
    // Empty tallies have zero forecasts, so both percentages print as a dash instead of dividing
    // by zero.
    EXPECT_EQ(RecordLine({}, {}, DrawClass::kReal),
              "实盘记录：近7天 预测0期 中0期 —，随机 —；全部 预测0期 中0期 —，随机 —");
    // Draws that are not real: the real record all the same, saying why they add nothing.
    const struct {
        DrawClass drawClass;
        const char* note;
    } notes[] = {
        {DrawClass::kSimulated, "（模拟开奖不计入实盘记录）"},
        {DrawClass::kReplay, "（历史回放不计入实盘记录）"},
        {DrawClass::kUnknown, "（来源不明的开奖不计入实盘记录）"},
    };
    // Each non-real class gives exactly the real line plus its own note, so the counts shown stay
    // the real record's.
    for (const auto& n : notes) {
        EXPECT_EQ(RecordLine(week, all, n.drawClass),
                  RecordLine(week, all, DrawClass::kReal) + n.note);
    }
    // A desktop that writes decimal commas changes nothing.
    test::ScopedCommaLocale comma;
    // If the comma locale cannot be installed the test stops with its reason, because the checks
    // below would then show nothing.
    ASSERT_TRUE(comma.Active()) << comma.Error();
    // Under a decimal-comma locale the text still uses a point, so the formatting does not follow
    // the process locale.
    EXPECT_EQ(TallyText(week), "预测12期 中10期 83.33%，随机 87.50%");
    // Percentages round to two places: 1/3 gives 33.33 and 2/3 gives 66.67, rounded up rather than
    // cut off.
    EXPECT_EQ(PercentText(1, 3), "33.33%");
    EXPECT_EQ(PercentText(2, 3), "66.67%");
}

// "simulator" and "demo" both map to simulated, "history" to replay and "store" to real; empty or
// differently cased text such as "Store" maps to unknown. Each class also round-trips through its
// stored text.
TEST(DrawClass, TheServersSourceReducedToAClassAndItsStoredText) {
    const struct {
        const char* kind;
        DrawClass drawClass;
        const char* text;
    } cases[] = {
        {"simulator", DrawClass::kSimulated, "simulated"},
        {"demo", DrawClass::kSimulated, "simulated"},
        {"history", DrawClass::kReplay, "replay"},
        {"store", DrawClass::kReal, "real"},
        {"", DrawClass::kUnknown, "unknown"},
        {"Store", DrawClass::kUnknown, "unknown"},
    };
    for (const auto& c : cases) {
        DrawSourceInfo source;
        source.kind = c.kind;
        EXPECT_EQ(DrawClassOfSource(source), c.drawClass) << c.kind;
        EXPECT_STREQ(DrawClassText(c.drawClass), c.text);
        EXPECT_EQ(DrawClassOfText(c.text), c.drawClass);
    }
    // Reading stored text is case-sensitive, so "REAL" falls to unknown.
    EXPECT_EQ(DrawClassOfText("REAL"), DrawClass::kUnknown) << "only the stored words are real";
}

// Output starts with the BOM, ends lines with CRLF, writes draws before forecasts and quotes any
// cell holding a comma. Draw rows leave the forecast columns empty, forecast rows leave the draw
// columns empty, and the last column names the draw class.
TEST(RecordCsv, BomHeaderAndQuotedRows) {
    LiveForecast f;
    f.planKind = "和值大小";
    f.planName = "和值大小";
    f.periodCount = 3;
    f.firstPeriod = "20261211012";
    f.lastPeriod = "20261211014";
    f.forecast = "大";
    f.issuedText = "2026-12-11 10:10:10";
    f.outcome = ForecastOutcome::kHit;
    f.hitPeriod = "20261211013";
    f.hitNumbers = "4,5,6";
    f.drawClass = DrawClass::kReal;
    const std::string csv =
        RecordCsv({{"20261211011", "2026-12-11 10:10:00", "1,2,3", DrawClass::kReal},
                   {"20261211011", "2026-12-11 10:10:00", "6,6,6", DrawClass::kSimulated}},
                  {f});
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "记录,期号,开奖时间,开奖号码,计划类型,计划名称,期数,首期,末期,预测,预测时间,结果,"
              "中奖期号,中奖号码,来源\r\n"
              "开奖,20261211011,2026-12-11 10:10:00,\"1,2,3\",,,,,,,,,,,真实开奖\r\n"
              "开奖,20261211011,2026-12-11 10:10:00,\"6,6,6\",,,,,,,,,,,模拟开奖\r\n"
              "预测,,,,和值大小,和值大小,3,20261211012,20261211014,大,2026-12-11 10:10:10,中,"
              "20261211013,\"4,5,6\",真实开奖\r\n");
    // A leading "=" gets an apostrophe prefix; because the text holds quotes, the whole cell is
    // also quoted with each inner quote doubled.
    LiveForecast hostile = f;
    hostile.forecast = "=cmd|\"x\"";
    EXPECT_NE(RecordCsv({}, {hostile}).find(",\"'=cmd|\"\"x\"\"\","), std::string::npos)
        << "a formula is escaped and quotes doubled";
    // Every first character a spreadsheet reads as the start of a formula: escaped.
    const struct {
        const char* text;
        const char* field;  // as the row holds it, between its neighbours' commas
    } formulas[] = {
        {"=1+1", ",'=1+1,"},         {"+1", ",'+1,"},     {"-1", ",'-1,"},
        {"@SUM(A1)", ",'@SUM(A1),"}, {"\t=1", ",'\t=1,"}, {"\r=1", ",\"'\r=1\","},
    };
    // A tab start is escaped like the others; a carriage-return start is escaped and also quoted,
    // because it would otherwise break the row.
    for (const auto& formula : formulas) {
        hostile.forecast = formula.text;
        EXPECT_NE(RecordCsv({}, {hostile}).find(formula.field), std::string::npos) << formula.text;
    }
}

// With 82 periods a day, 080 plus 3 passes 081 and 082 and lands on the next day's 001. The last
// day of a year rolls into the next year, and a leap-year February goes on to its 29th. A k of
// zero returns the period unchanged, and text too short to hold a day is only incremented as a
// number.
TEST(RecordTime, PeriodsCountOnAcrossDaysMonthsAndYears) {
    struct Case {
        const char* period;
        int k;
        const char* expected;
    };
    const Case cases[] = {
        {"20261211010", 1, "20261211011"},
        {"20261211080", 3, "20261212001"},
        {"20261211082", 1, "20261212001"},
        {"20261231082", 2, "20270101002"},
        {"20280228082", 1, "20280229001"},
        {"20261211001", 0, "20261211001"},
        {"12345", 2, "12347"},
    };
    for (const Case& c : cases) EXPECT_EQ(PeriodAfter(c.period, c.k, 82), c.expected) << c.period;
}

// The results depend only on the given UTC offset. They stay the same under four process zones,
// one with daylight saving and one twelve hours ahead.
TEST(RecordTime, DaysAreTheLotterysWhateverTheMachinesZone) {
    const UtcOffset beijing{8 * 3600};
    // 2026-12-11 00:30 in Beijing is 2026-12-10 16:30 UTC.
    const int64_t t = 1796918400 + 1800;
    for (const char* zone : {"UTC0", "CST-8", "EST5EDT", "NZST-12"}) {
        test::ScopedTimeZone scoped(zone);
        EXPECT_EQ(LocalTimeText(t, beijing), "2026-12-11 00:30:00") << zone;
        // t is half an hour after the lottery zone's midnight, so day 0 starts 1800 seconds
        // earlier, and the third argument steps back whole 86400-second days.
        EXPECT_EQ(StartOfLocalDay(t, beijing, 0), t - 1800) << zone;
        EXPECT_EQ(StartOfLocalDay(t, beijing, 6), t - 1800 - 6 * 86400) << zone;
    }
}

}  // namespace
}  // namespace veltra
