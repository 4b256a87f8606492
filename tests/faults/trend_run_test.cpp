// The trend window in a whole run of the program against the local server: the
// title-bar button opens it with the draws of the record (not the window's history
// list), and an open window follows each live draw without being brought forward.
#include <gtest/gtest.h>

#include "app/main_window_design.h"
#include "app/trend_display.h"
#include "tests/faults/program_under_test.h"

namespace veltra {
namespace {

using test::k1005;
using test::kDraw011;
using test::ProgramInstance;
using test::ProgramUnderTest;

TEST(TrendRuns, TheButtonShowsTheRecordsDrawsAndTheOpenWindowFollowsLiveDraws) {
    ProgramUnderTest fixture;
    fixture.environment.dataDirectory = fixture.dir.Path() / "data";
    ASSERT_TRUE(fixture.Serve({}, k1005));
    fixture.clock.now = k1005;
    ProgramInstance p;
    ASSERT_TRUE(fixture.Start(p));
    const auto* button = p.windows.Control(kMainWindow, control::kTrendButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->design.toolTip, "走势与遗漏");
    EXPECT_FALSE(p.windows.TrendWindowOpen());

    p.windows.Click(kMainWindow, control::kTrendButton);
    ASSERT_TRUE(p.windows.TrendWindowOpen());
    const TrendView& view = p.windows.ShownTrend();
    ASSERT_EQ(view.spans.size(), static_cast<size_t>(kTrendSpanCount));
    EXPECT_EQ(view.shownSpan, kTrendNewest30);
    // The start-up stored 50 draws; the history list shows fewer.
    EXPECT_EQ(view.spans[kTrendAll].draws.size(), 50u);
    EXPECT_EQ(view.spans[kTrendNewest30].draws.size(), 30u);
    EXPECT_EQ(view.spans[kTrendAll].draws.back().period,
              p.windows.ListCell(kMainWindow, control::kHistoryList, 0, 0));
    EXPECT_EQ(view.status, "记录里的模拟开奖，共 50 期") << "the local server's simulated day";
    const int shows = p.windows.TrendShows();

    fixture.clock.now = kDraw011 + 10;
    ASSERT_TRUE(fixture.Serve({}, kDraw011 + 20));
    p.WorkingTick();
    ASSERT_EQ(p.windows.ShownTrend().spans[kTrendAll].draws.size(), 51u);
    EXPECT_EQ(p.windows.ShownTrend().spans[kTrendAll].draws.back().period, "20261211011");
    EXPECT_EQ(p.windows.TrendShows(), shows + 1);

    // Closed, it is not built again on the next draws.
    p.windows.CloseTrendWindow();
    p.windows.UpdateTrendWindow(view);
    EXPECT_EQ(p.windows.TrendShows(), shows + 1);
}

}  // namespace
}  // namespace veltra
