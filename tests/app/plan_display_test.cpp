/*
 * Checks how plan entries are rendered as text, how hit rates are rounded, and how PlanDisplay
 * replays RecentDraws through a PlanBook and writes the plan and its statistics into a bound edit
 * box. The fixture seeds the shared random source and sets the manual clock's uptime step so that
 * forecasts repeat from run to run. It then adds one plan of three periods and binds the display
 * to the box "编辑框_计划" in window "main". Each test drives Rebuild, OnNewDraw, Refresh, SetBetCount
 * or BuildPlansFromTemplate and reads the box or the book back. Plans are addressed from index 1.
 */
#include "app/plan_display.h"

#include <gtest/gtest.h>

#include "base/lcg_random.h"
#include "base/text_split.h"
#include "plan/plan_statistics.h"
#include "plan/position_code_kind.h"
#include "faces/headless/headless_window_system.h"
#include "tests/support/manual_clock.h"

namespace veltra {
namespace {

constexpr const char* kPlan = "和值大小";
constexpr const char* kWarning = "彩票有风险，投注需谨慎！";

// Builds a ForecastEntry, leaving the draw fields empty for entries that are still open.
ForecastEntry Entry(const char* start, const char* end, int status, const char* forecast,
                    const char* drawSerial = "", const char* drawNumbers = "") {
    ForecastEntry e;
    e.startSerial = start;
    e.endSerial = end;
    e.status = status;
    e.forecast = forecast;
    e.drawSerial = drawSerial;
    e.drawNumbers = drawNumbers;
    return e;
}

TEST(PlanText, BracketedLinesWithTheirOutcomes) {
    PlanRecord plan;
    plan.name = kPlan;
    plan.displayMode = kBracketed;
    plan.periodCount = 3;
    plan.entries = {Entry("041", "043", kHit, "大", "042", "3,5,6"),
                    Entry("043", "045", kMiss, "小", "045", "1,1,2"),
                    Entry("046", "048", kOpen, "大")};
    // With a period count of 3, each line shows the serial range and the forecast in brackets. A
    // hit shows the deciding draw and →中, a miss shows only 挂, and an open entry shows 等开.
    EXPECT_EQ(PlanBook::PlanText(plan, ""),
              "041-043期 和值大小【大】 <042期-3,5,6>→中\r\n"
              "043-045期 和值大小【小】 挂\r\n"
              "046-048期 和值大小【大】 等开\r\n");
    // The total counts all three entries, the open one included, so one hit gives 1/3, shown as
    // 33.33%.
    EXPECT_EQ(StatisticsText(plan),
              std::string("当前计划统计：总计3期，中1期，挂1期，中奖率为33.33%\r\n") + kWarning);

    plan.periodCount = 1;
    plan.entries = {Entry("042", "042", kMiss, "大", "042", "1,2,3"),
                    Entry("043", "043", kHit, "小", "043", "1,1,2")};
    // With a period count of 1, a line shows a single serial, a miss shows its draw with →无
    // instead of 挂, and the second argument is placed before the plan name.
    EXPECT_EQ(PlanBook::PlanText(plan, "键"),
              "042期 键和值大小【大】 <042期-1,2,3>→无\r\n"
              "043期 键和值大小【小】 <043期-1,1,2>→中\r\n");
}

TEST(PlanText, CompactLinesShowTheOpenForecastOnceAtTheBottom) {
    PlanRecord plan;
    plan.name = "个位定3码";
    plan.displayMode = kCompact;
    plan.periodCount = 2;
    plan.entries = {Entry("010", "011", kMiss, "01 02 03", "011", "4,5,6"),
                    Entry("012", "013", kOpen, "02 04 06")};
    // Compact lines leave out the forecast on every line, and the open entry's forecast is
    // repeated after a blank line at the end.
    EXPECT_EQ(PlanBook::PlanText(plan, ""),
              "010-011期 个位定3码 挂\r\n"
              "012-013期 个位定3码 等开\r\n"
              "\r\n\r\n 02 04 06\r\n");
    plan.entries.clear();
    EXPECT_EQ(PlanBook::PlanText(plan, ""), "");
}

TEST(PlanStatistics, HitRateRoundsHalfUpToTheShortestForm) {
    struct Case {
        int hits, total;
        const char* rate;
    } cases[] = {
        {1, 3, "33.33"}, {2, 3, "66.67"}, {2, 4, "50"},      {0, 5, "0"},
        {0, 0, "0"},     {19, 25, "76"},  {38, 49, "77.55"}, {1, 8, "12.5"},
        {1, 32, "3.13"}, {1, 6, "16.67"}, {7, 7, "100"},     {1, 160, "0.63"},
    };
    // Rates round half up to two decimals and drop trailing zeros: 1/32 = 3.125 becomes 3.13,
    // 1/160 = 0.625 becomes 0.63, 1/8 stays 12.5 and 2/4 becomes 50. With 0/0 the rate reads 0.
    for (const Case& c : cases)
        EXPECT_EQ(HitRateText(c.hits, c.total), c.rate) << c.hits << "/" << c.total;
}

// Fifty complete draws of one day, newest first, with non-zero seeds.
RecentDraws FiftyDraws() {
    RecentDraws draws;
    LcgRandom dice;
    dice.Seed(2026);
    for (int serial = 1; serial <= 50; ++serial) {
        DrawRecord r;
        r.tag = "jlk3";
        // The serial is padded to three digits after the date, so 7 gives "20261211007" and 50
        // gives "20261211050".
        r.period = "20261211" + std::string(serial < 10 ? "00" : "0") + std::to_string(serial);
        r.drawTime = "2026-12-11 08:30:00";
        r.numbers = std::to_string(dice.Range(1, 6)) + "," + std::to_string(dice.Range(1, 6)) +
                    "," + std::to_string(dice.Range(1, 6));
        r.seed = 100000 + serial * 7919;
        // Each newer draw is inserted in front, so index 0 holds the newest draw.
        draws.InsertFront(r);
    }
    return draws;
}

class PlanDisplayTest : public ::testing::Test {
  protected:
    PlanDisplayTest() {
        SharedRandom().Seed(1);
        clock.uptimeStep = 37;
        book.AddPlanByType(kPlan, kPlan, 3);
        book.SetResetOnMisses(0);
        display.Bind("main", "编辑框_计划", kPlan);
    }
    std::string Box() const { return windows.Text("main", "编辑框_计划"); }
    std::vector<std::string> PlanLines() const {
        const std::string box = Box();
        return SplitText(box.substr(0, box.find("\r\n\r\n")), "\r\n");
    }

    HeadlessWindowSystem windows;
    test::ManualClock clock;
    PlanBook book{clock};
    RecentDraws draws = FiftyDraws();
    AppState state;
    ProductProfile profile = ThisProduct();
    PlanDisplay display{windows, book, draws, state, profile, clock};
};

TEST_F(PlanDisplayTest, RebuildReplaysFiftyDrawsAndRefreshesTheBox) {
    display.Rebuild(1);
    const PlanRecord& plan = *book.PlanAt(1);
    // Each of the 50 draws decides one entry, and one more entry stays open for the next period,
    // so the serials run from 001 to 051.
    ASSERT_EQ(plan.EntryCount(), 51);  // one decided per draw, one open
    for (int i = 0; i < 50; ++i) EXPECT_NE(plan.entries[i].status, kOpen) << i;
    EXPECT_EQ(plan.entries.front().startSerial, "001");
    EXPECT_EQ(plan.entries.back().startSerial, "051");
    EXPECT_EQ(plan.entries.back().status, kOpen);

    // The box holds the plan text, a blank line and then the statistics, which is how PlanLines
    // separates them.
    EXPECT_EQ(Box(), book.PlanTextByName(kPlan) + "\r\n\r\n" + StatisticsText(plan));
    // After the refresh no text is selected in the box.
    EXPECT_EQ(windows.Control("main", "编辑框_计划")->selectionStart, -1);
    // The refresh runs pending window events at least once, so the box is repainted.
    EXPECT_GE(windows.PendingEventRuns(), 1);
    EXPECT_EQ(PlanLines().back(), "051期 和值大小【" + plan.entries.back().forecast + "】 等开");
}

TEST_F(PlanDisplayTest, ChangingThePeriodCountRebuildsEveryLine) {
    display.Rebuild(3);
    // With three periods per entry the 50 draws decide fewer entries, and every line shows a
    // serial range such as "001-003".
    EXPECT_LT(book.PlanAt(1)->EntryCount(), 51);
    for (const std::string& line : PlanLines())
        EXPECT_NE(line.find("-0"), std::string::npos) << line;
    display.Rebuild(1);
    // With one period per line there is no range, and a miss shows its draw with →无 instead of 挂,
    // so neither text appears.
    for (const std::string& line : PlanLines()) {
        EXPECT_EQ(line.find("-0"), std::string::npos) << line;
        EXPECT_EQ(line.find("挂"), std::string::npos) << line;
    }
}

TEST_F(PlanDisplayTest, ShortHistoriesAndBadRecordsAreSkipped) {
    // Index 1 gets a record with only a period, numbers and a seed, and index 3 gets an invalid
    // draw. The replay then yields only two entries, the first starting at that record's serial
    // 007.
    draws.Resize(50);
    DrawRecord only;
    only.period = "20261211007";
    only.numbers = "1,2,3";
    only.seed = 77;
    draws[1] = only;
    draws[3].numbers = "1,2";  // rejected
    display.Rebuild(1);
    ASSERT_EQ(book.PlanAt(1)->EntryCount(), 2);
    EXPECT_EQ(book.PlanAt(1)->entries[0].startSerial, "007");
}

TEST_F(PlanDisplayTest, LiveDrawsExtendThePlanWithTheUptimeAsSeed) {
    display.Rebuild(1);
    DrawRecord draw;
    draw.period = "20261211051";
    draw.numbers = "6,6,6";
    draw.seed = 0;  // the live seed is the uptime, not the record's
    // One live draw decides the open entry and opens the next, so the plan goes from 51 entries to
    // 52, with serial 052 at the bottom.
    display.OnNewDraw(draw);
    EXPECT_EQ(book.PlanAt(1)->EntryCount(), 52);
    EXPECT_EQ(PlanLines().back().substr(0, 7), "052期 ");
}

TEST_F(PlanDisplayTest, MissingPlanShowsEmptyStatistics) {
    // A name with no plan in the book leaves the plan text empty, while the separator and all-zero
    // statistics are still written.
    display.Bind("main", "编辑框_计划", "无此计划");
    display.Refresh();
    EXPECT_EQ(Box(), std::string("\r\n\r\n当前计划统计：总计0期，中0期，挂0期，中奖率为0%\r\n") +
                         kWarning);
}

TEST_F(PlanDisplayTest, BetCountSetsTheReplayChance) {
    profile.betPrefix = "和值";
    // The shown plan is the profile's bet prefix, then the count, then 注. Counts of 5, 250 and 60
    // set hit percents of 25, 45 and 80.
    display.SetBetCount(250);
    EXPECT_EQ(display.ShownPlan(), "和值250注");
    EXPECT_EQ(book.HitPercent(), 45);
    EXPECT_EQ(book.FindPlan(kPlan), 0);
    // The plan name is no template: the format message names it.
    ASSERT_FALSE(windows.Messages().empty());
    EXPECT_EQ(windows.Messages().front().text, "表达式格式错误！错误内容：和值250注");
    display.SetBetCount(5);
    EXPECT_EQ(book.HitPercent(), 25);
    display.SetBetCount(60);
    EXPECT_EQ(book.HitPercent(), 80);
}

TEST_F(PlanDisplayTest, TemplatesAddOnePlanPerWord) {
    // A template gives a <name> line, a [period count] line and then type words. A word with "(2)"
    // adds two numbered plans in compact mode. After the plan from the fixture, the new plans take
    // indexes 2 to 4.
    ASSERT_TRUE(display.BuildPlansFromTemplate("<甲>\n[2]\n和值单双 个位定3码(2)\n", "", false));
    ASSERT_EQ(book.PlanCount(), 4);
    EXPECT_EQ(book.PlanNameAt(2), "和值单双");
    EXPECT_EQ(book.PlanNameAt(3), "个位定3码(1)");
    EXPECT_EQ(book.PlanNameAt(4), "个位定3码(2)");
    EXPECT_EQ(book.PlanAt(4)->periodCount, 2);
    EXPECT_EQ(book.PlanAt(4)->displayMode, kCompact);

    ASSERT_TRUE(
        display.BuildPlansFromTemplate("<乙>\r\n[1]\r\n和值大小 和值单双\r\n", "A\r\nB", true));
    EXPECT_EQ(book.PlanNameAt(5), "A");
    EXPECT_EQ(book.PlanNameAt(6), "B");

    // An unknown type word or an empty template makes the build fail.
    EXPECT_FALSE(display.BuildPlansFromTemplate("<丙>\n[1]\n不是类型\n", "", false));
    EXPECT_FALSE(display.BuildPlansFromTemplate("", "", false));
}

}  // namespace
}  // namespace veltra
