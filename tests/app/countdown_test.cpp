/*
 * Drives Countdown through its timer ticks on a headless window system, with a manual clock and a
 * scripted source of the newest draw. It checks the draw-time text, the current-draw panel, the
 * history list, the recent draws and the plan box. The fixture publishes one draw whose next draw
 * is due 600 seconds after the clock, polls once to start the period clock, and fills the recent
 * draws with 50 empty records. Ticks never move the clock, so time passes only where a test
 * changes clock.now. A parameterized suite covers a history that already holds the clock's next
 * draw or a later one.
 */
#include "app/countdown.h"

#include <gtest/gtest.h>

#include "app/main_window_design.h"
#include "faces/headless/headless_window_system.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scoped_time_zone.h"

namespace veltra {
namespace {

struct ScriptedSource : NewestDrawSource {
    // The period is field 1 of the published row, and "" before anything is published.
    std::string NewestPeriod() override { return fields.empty() ? "" : fields[1]; }
    bool NewestDraw(std::vector<std::string>& out) override {
        ++calls;
        // calls counts fetches, so a test can tell a tick that went to the source from one that
        // did not.
        out = fields;
        return !fields.empty();
    }
    void Publish(const std::string& period, const std::string& numbers, const std::string& next,
                 const std::string& nextTime) {
        // The tests read index 1 as the period, 3 as the numbers, 6 as the next period and 7 as
        // its time. The other fields only fill the row.
        fields = {"t", period, "", numbers, "99", "t", next, nextTime};
    }
    std::vector<std::string> fields;
    int calls = 0;
};

class CountdownTest : public ::testing::Test {
  protected:
    CountdownTest() {
        windows.CreateWindow(MainWindowDesign());
        windows.ClearListRows(kMainWindow, control::kHistoryList);
        book.AddPlanByType("和值大小", "和值大小", 1);
        display.Bind(kMainWindow, control::kPlanBox, "和值大小");
        clock.now = 1704069000;  // 2024-01-01 00:30:00 UTC
        source.Publish("20240101001", "1,2,3", "20240101002", "2024-01-01 00:40:00");
        DrawSnapshot start;
        periodClock.Poll(start);
        // Fifty placeholder records give a known count, so a draw taken once shows as 51, and a
        // draw taken twice would not.
        for (int i = 0; i < 50; ++i) recentDraws.InsertFront(DrawRecord{});
    }
    // n timer ticks; the clock stands still meanwhile.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) countdown.CountdownTick();
    }
    std::string DrawTime() const { return windows.Text(kMainWindow, control::kDrawTime); }

    // Members are built in declaration order, so the zone, the window system, the clock and the
    // source exist before periodClock, display and countdown, which take them. With UTC0 and
    // UtcOffset 0, the published time 00:40:00 lies exactly 600 s after the clock.
    test::ScopedTimeZone zone{"UTC0"};
    HeadlessWindowSystem windows;
    test::ManualClock clock;
    ScriptedSource source;
    PeriodClock periodClock{source, clock, UtcOffset{0}};
    MainView view{windows};
    PlanBook book{clock};
    RecentDraws recentDraws;
    AppState state;
    ProductProfile profile = ThisProduct();
    PlanDisplay display{windows, book, recentDraws, state, profile, clock};
    DrawSnapshot currentSnapshot;
    Countdown countdown{windows, view, periodClock, display, recentDraws, currentSnapshot};
};

TEST_F(CountdownTest, EveryThirdTickShowsTheTimeLeft) {
    // Only every third tick redraws. Here the third shows 600 s left as 10：00, then 1 s as 00：01,
    // then 0 s as 00：00.
    Ticks(2);
    EXPECT_EQ(DrawTime(), "00：00：00");  // the design text: nothing happened yet
    Ticks(1);
    EXPECT_EQ(DrawTime(), "10：00");
    clock.now += 599;
    Ticks(3);
    EXPECT_EQ(DrawTime(), "00：01");
    clock.now += 1;
    Ticks(3);
    EXPECT_EQ(DrawTime(), "00：00");
}

TEST_F(CountdownTest, ANewDrawReachesPanelPlanAndHistoryOnOneTick) {
    // This puts the clock 1 s past the next draw time while the source still publishes the old
    // draw.
    clock.now += 601;
    Ticks(3);
    EXPECT_EQ(DrawTime(), "正在开奖……");  // the server still has the old draw
    EXPECT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 0);

    source.Publish("20240101002", "6,5,4", "20240101003", "2024-01-01 00:50:00");
    clock.now += 3;
    Ticks(3);
    // Two calls are the start-up poll and the poll at +601. The tick at +604 fetches nothing, and
    // the one at +607 fetches the new draw.
    EXPECT_EQ(source.calls, 2);  // too soon after the last poll: no network
    clock.now += 3;
    Ticks(3);
    EXPECT_EQ(windows.Text(kMainWindow, control::kCurrentPeriod), "当前期号：20240101002");
    EXPECT_EQ(windows.Text(kMainWindow, control::kDrawNumber[0]), "6");
    EXPECT_EQ(windows.Text(kMainWindow, control::kDrawNumber[4]), "4");
    ASSERT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 1);
    EXPECT_EQ(windows.ListCell(kMainWindow, control::kHistoryList, 0, 0), "20240101002");
    EXPECT_EQ(windows.ListCell(kMainWindow, control::kHistoryList, 0, 1), "6,5,4");
    ASSERT_EQ(recentDraws.Count(), 51);
    EXPECT_EQ(recentDraws.At(1).period, "20240101002");
    EXPECT_NE(windows.Text(kMainWindow, control::kPlanBox).find("002期 和值大小【"),
              std::string::npos);
    // The tick that takes the new draw still shows 正在开奖……. Three ticks later the time is 600 − 7 =
    // 593 s before the next draw, shown as 09：53.
    EXPECT_EQ(DrawTime(), "正在开奖……");
    Ticks(3);
    EXPECT_EQ(DrawTime(), "09：53");
}

// The history can already hold the clock's next draw on top (or a later one): the
// start-up poll failed while the draw list came through, or the server moved on
// between the two calls. That draw is shown, but neither verified nor listed again;
// the next one is.
class CountdownHeldDrawTest : public CountdownTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(CountdownHeldDrawTest, ADrawTheHistoryAlreadyHoldsIsShownButNotTakenAgain) {
    // The parameter's period goes on top of both the recent draws and the history list before the
    // source publishes it.
    recentDraws.InsertFront(DrawRecord{"t", GetParam(), "", "6,5,4", 99});
    view.AddHistoryRow(GetParam(), "6,5,4");
    const std::string plan = windows.Text(kMainWindow, control::kPlanBox);
    source.Publish("20240101002", "6,5,4", "20240101003", "2024-01-01 00:50:00");
    clock.now += 601;
    Ticks(3);
    EXPECT_EQ(windows.Text(kMainWindow, control::kCurrentPeriod), "当前期号：20240101002");
    EXPECT_EQ(recentDraws.Count(), 51);
    EXPECT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 1);
    // The held draw only updates the panel: the recent draws stay at 51, the list at one row, and
    // the plan text is unchanged.
    EXPECT_EQ(windows.Text(kMainWindow, control::kPlanBox), plan);

    source.Publish("20240101004", "1,1,2", "20240101005", "2024-01-01 01:10:00");
    // The next draw the source publishes is not held, so it is taken as usual: added to the recent
    // draws, listed on top and reflected in the plan.
    clock.now += 600;
    Ticks(3);
    EXPECT_EQ(recentDraws.Count(), 52);
    EXPECT_EQ(windows.ListCell(kMainWindow, control::kHistoryList, 0, 0), "20240101004");
    EXPECT_NE(windows.Text(kMainWindow, control::kPlanBox), plan);
}

INSTANTIATE_TEST_SUITE_P(SameOrLater, CountdownHeldDrawTest,
                         ::testing::Values("20240101002", "20240101003"));

}  // namespace
}  // namespace veltra
