// The player's record in whole runs of the program against the local server: only
// forecasts made live are kept, a second run on the same data directory holds the
// first run's forecasts and decides them, simulated draws and their forecasts are kept
// apart and never count in the real record, a store that cannot be used is said once
// while the program runs as before, and a live draw raises a notification when the
// user asked for them.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_window_design.h"
#include "app/settings_file.h"
#include "app/trend_display.h"
#include "base/sqlite_database.h"
#include "tests/faults/program_under_test.h"
#include "tests/support/file_bytes.h"
#include "tests/support/real_draw_store.h"

namespace veltra {
namespace {

using test::k1005;
using test::kDraw011;
using test::kDraw012;
using test::ProgramInstance;
using test::ProgramUnderTest;

constexpr int64_t kDraw013 = kDraw012 + 600;
constexpr int64_t kDraw014 = kDraw013 + 600;
constexpr const char* kNoRecord =
    "实盘记录：近7天 预测0期 中0期 —，随机 —；全部 预测0期 中0期 —，随机 —";
constexpr const char* kSimulatedNote = "（模拟开奖不计入实盘记录）";

std::vector<LiveForecast> Forecasts(ProgramInstance& p) {
    return p.application->Record().Store().Forecasts().value_or(std::vector<LiveForecast>{});
}

// A live draw: the server (with args) moves on to the draw's time and the countdown
// takes it.
void LiveDraw(ProgramUnderTest& fixture, ProgramInstance& p, int64_t drawTime,
              const std::vector<std::string>& args = {}) {
    fixture.clock.now = drawTime + 10;
    ASSERT_TRUE(fixture.Serve(args, drawTime + 20));
    p.WorkingTick();
}

void SwitchPeriods(ProgramInstance& p, int periods) {
    p.windows.SelectComboItem(kMainWindow, control::kPeriodCombo, periods - 1);
    p.windows.Click(kMainWindow, control::kPeriodSwitch);
}

// Against a server of real draws (a store), as a player runs it.
TEST(RecordRuns, OnlyLiveForecastsAreKeptAndTheNextRunHoldsAndDecidesThem) {
    ProgramUnderTest fixture;
    fixture.environment.dataDirectory = fixture.dir.Path() / "data";
    const std::vector<std::string> real = {"--store", test::RealDrawStore(fixture.dir.Path(), 13)};
    ASSERT_TRUE(fixture.Serve(real, k1005));
    fixture.clock.now = k1005;
    LiveForecast first;
    {
        ProgramInstance p;
        ASSERT_TRUE(fixture.Start(p));
        EXPECT_EQ(p.Text(control::kRecordLine), kNoRecord);
        EXPECT_EQ(p.application->Record().Store().DrawCount(), 50) << "the start-up's draws";
        // Replayed forecasts: the start-up's, a period switch's, a clear's.
        SwitchPeriods(p, 1);
        p.windows.Click(kMainWindow, control::kClearButton);
        EXPECT_TRUE(Forecasts(p).empty());

        LiveDraw(fixture, p, kDraw011, real);
        ASSERT_EQ(p.TopPeriod(), "20261211011");
        std::vector<LiveForecast> kept = Forecasts(p);
        ASSERT_EQ(kept.size(), 1u);
        first = kept[0];
        EXPECT_EQ(first.drawClass, DrawClass::kReal);
        EXPECT_EQ(first.planKind, "和值大小");
        EXPECT_EQ(first.periodCount, 1);
        EXPECT_EQ(first.firstPeriod, "20261211012");
        EXPECT_EQ(first.lastPeriod, "20261211012");
        EXPECT_EQ(first.outcome, ForecastOutcome::kOpen);
        EXPECT_EQ(first.issuedText, "2026-12-11 10:10:10") << "the lottery's time";
        // The plan box shows the same forecast as the one kept.
        EXPECT_NE(p.Plan().find("012期 和值大小【" + first.forecast + "】 等开"), std::string::npos)
            << p.Plan();
        // Rebuilt again: nothing new is live.
        p.windows.Click(kMainWindow, control::kClearButton);
        EXPECT_EQ(Forecasts(p).size(), 1u);
    }

    // The second run starts after 012 was drawn: its start-up list decides the first
    // run's forecast, and its own live draw adds one.
    ASSERT_TRUE(fixture.Serve(real, kDraw012 + 20));
    fixture.clock.now = kDraw012 + 30;
    ProgramInstance second;
    ASSERT_TRUE(fixture.Start(second));
    std::vector<LiveForecast> kept = Forecasts(second);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, first.id);
    EXPECT_NE(kept[0].outcome, ForecastOutcome::kOpen);
    const bool hit = kept[0].outcome == ForecastOutcome::kHit;
    const std::string rate = hit ? "100.00%" : "0.00%";
    const std::string tally =
        std::string("预测1期 中") + (hit ? "1" : "0") + "期 " + rate + "，随机 50.00%";
    EXPECT_EQ(second.Text(control::kRecordLine), "实盘记录：近7天 " + tally + "；全部 " + tally);

    LiveDraw(fixture, second, kDraw013, real);
    kept = Forecasts(second);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].id, first.id) << "newest first";
    EXPECT_EQ(kept[0].firstPeriod, "20261211014");
}

// A run on the local server's simulated draws keeps its draws and forecasts, apart:
// the record line and the window's honest record count none of them, and a later run
// on real draws of the same periods neither sees them nor is decided by them.
TEST(RecordRuns, SimulatedDrawsAreKeptApartAndNeverCountInTheRealRecord) {
    ProgramUnderTest fixture;
    fixture.environment.dataDirectory = fixture.dir.Path() / "data";
    ASSERT_TRUE(fixture.Serve({}, k1005));
    fixture.clock.now = k1005;
    {
        ProgramInstance simulated;
        ASSERT_TRUE(fixture.Start(simulated));
        EXPECT_EQ(simulated.Text(control::kRecordLine), std::string(kNoRecord) + kSimulatedNote);
        SwitchPeriods(simulated, 1);
        LiveDraw(fixture, simulated, kDraw011);
        LiveDraw(fixture, simulated, kDraw012);
        const std::vector<LiveForecast> kept = Forecasts(simulated);
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[1].drawClass, DrawClass::kSimulated);
        EXPECT_NE(kept[1].outcome, ForecastOutcome::kOpen) << "decided by the simulated 012";
        EXPECT_EQ(simulated.Text(control::kRecordLine), std::string(kNoRecord) + kSimulatedNote);
        EXPECT_TRUE(simulated.application->Record().Store().Tallies(0).value().empty());

        simulated.windows.Click(kMainWindow, control::kRecordButton);
        const RecordView& view = simulated.windows.ShownRecord();
        EXPECT_TRUE(view.tallyRows.empty());
        EXPECT_TRUE(view.forecasts.empty()) << "nothing simulated among the real forecasts";
        EXPECT_EQ(view.apartHeading, "模拟开奖（不计入实盘记录）");
        ASSERT_EQ(view.apartForecasts.size(), 2u);
        EXPECT_EQ(view.apartColumns[0], "来源");
        EXPECT_EQ(view.apartForecasts[1].cells[0], "模拟开奖");
        EXPECT_EQ(view.apartForecasts[1].cells[4], kept[1].firstPeriod);
        EXPECT_EQ(view.status, "模拟开奖 52 期，实盘预测 0 条，不计入实盘记录的预测 2 条");
        EXPECT_EQ(view.trend.size(), 52u) << "the chart shows the draws the player watches";
    }

    // Real draws of the same periods, 001 to 012 at the start: kept beside the
    // simulated ones, and the trend shows them alone.
    const std::vector<std::string> real = {"--store", test::RealDrawStore(fixture.dir.Path(), 14)};
    ASSERT_TRUE(fixture.Serve(real, kDraw012 + 20));
    fixture.clock.now = kDraw012 + 30;
    ProgramInstance p;
    ASSERT_TRUE(fixture.Start(p));
    RecordStore& store = p.application->Record().Store();
    EXPECT_EQ(store.DrawCount(DrawClass::kSimulated), 52);
    EXPECT_EQ(store.DrawCount(DrawClass::kReal), 50);
    EXPECT_EQ(p.Text(control::kRecordLine), kNoRecord);
    p.windows.Click(kMainWindow, control::kTrendButton);
    const std::vector<TrendDrawRow>& trend = p.windows.ShownTrend().spans[kTrendAll].draws;
    ASSERT_EQ(trend.size(), 50u);
    EXPECT_EQ(trend.back().period, "20261211012");
    EXPECT_EQ(p.windows.ShownTrend().status, "记录里的真实开奖，共 50 期");

    // A real forecast issued at 013, decided by the real 014: the only one counted.
    LiveDraw(fixture, p, kDraw013, real);
    LiveDraw(fixture, p, kDraw014, real);
    std::vector<LiveForecast> kept = Forecasts(p);
    ASSERT_EQ(kept.size(), 4u);
    int realDecided = 0;
    for (const LiveForecast& f : kept) {
        if (f.drawClass == DrawClass::kReal && f.outcome != ForecastOutcome::kOpen) ++realDecided;
    }
    EXPECT_EQ(realDecided, 1);
    EXPECT_TRUE(p.Text(control::kRecordLine).starts_with("实盘记录：近7天 预测1期 中"))
        << p.Text(control::kRecordLine);
    EXPECT_EQ(p.Text(control::kRecordLine).find("模拟"), std::string::npos);
    p.windows.Click(kMainWindow, control::kRecordButton);
    const RecordView& view = p.windows.ShownRecord();
    ASSERT_EQ(view.tallyRows.size(), 1u);
    EXPECT_EQ(view.tallyRows[0][7], "1") << "all time: the real forecast alone";
    EXPECT_EQ(view.forecasts.size(), 2u);
    EXPECT_EQ(view.apartForecasts.size(), 2u);
}

TEST(RecordRuns, AStoreThatCannotBeUsedIsSaidOnceAndThePlanIsAsWithoutOne) {
    ProgramUnderTest fixture;
    const auto data = fixture.dir.Path() / "data";
    std::filesystem::create_directories(data);
    fixture.dir.Write("data/record.db", std::string(8192, '\x5a'));
    ASSERT_TRUE(fixture.Serve({}, k1005));
    fixture.clock.now = k1005;
    ProgramInstance reference;
    ASSERT_TRUE(fixture.Start(reference));

    fixture.environment.dataDirectory = data;
    ProgramInstance p;
    ASSERT_TRUE(fixture.Start(p));
    EXPECT_TRUE(p.windows.Messages().empty()) << "no message box";
    const auto* balloon = p.windows.Control(kMainWindow, control::kBalloonTip);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->balloonShows, 1);
    EXPECT_TRUE(balloon->balloonText.starts_with("实盘记录无法保存，程序照常运行："))
        << balloon->balloonText;
    EXPECT_EQ(p.Text(control::kRecordLine), "") << "said once, by the balloon";

    LiveDraw(fixture, p, kDraw011);
    reference.WorkingTick();
    EXPECT_EQ(p.TopPeriod(), "20261211011");
    EXPECT_EQ(p.Plan(), reference.Plan());
    EXPECT_EQ(balloon->balloonShows, 1) << "said once";
    EXPECT_EQ(test::FileBytes(data / "record.db"), std::string(8192, '\x5a'));
}

TEST(RecordRuns, ARecordThatCannotBeReadIsSaidAndNotExported) {
    ProgramUnderTest fixture;
    const auto data = fixture.dir.Path() / "data";
    fixture.environment.dataDirectory = data;
    ASSERT_TRUE(fixture.Serve({}, k1005));
    fixture.clock.now = k1005;
    ProgramInstance p;
    ASSERT_TRUE(fixture.Start(p));
    std::string error;
    auto other = SqliteDatabase::Open((data / kRecordFileName).string(),
                                      SqliteDatabase::Mode::kReadWrite, &error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->Execute("DROP TABLE forecasts"));

    const RecordExport csv = p.windows.ExportRecord();
    EXPECT_TRUE(csv.bytes.empty()) << "not a cut record";
    EXPECT_TRUE(csv.error.starts_with("实盘记录无法读取：")) << csv.error;
    p.windows.Click(kMainWindow, control::kRecordButton);
    EXPECT_TRUE(p.windows.ShownRecord().status.starts_with("实盘记录无法读取："))
        << p.windows.ShownRecord().status;
    EXPECT_TRUE(p.windows.ShownRecord().trend.empty());
    p.windows.Click(kMainWindow, control::kClearButton);
    EXPECT_TRUE(p.Text(control::kRecordLine).starts_with("实盘记录：无法读取"))
        << p.Text(control::kRecordLine);
}

// Another program holds record.db's write lock: at the start and during live draws.
// The window shows every draw at once; what could not be written waits and is written,
// in order, at the first draw after the file is free.
TEST(RecordRuns, ARecordAnotherProgramHoldsDelaysNoDrawAndCatchesUpWhenFreed) {
    ProgramUnderTest fixture;
    const auto data = fixture.dir.Path() / "data";
    fixture.environment.dataDirectory = data;
    // A write finds the lock at once instead of waiting it out: the test needs no time
    // to pass for a write to wait for the next draw.
    fixture.beforeStart = [](Application& program) { program.Record().SetBusyWait(0); };
    ASSERT_TRUE(fixture.Serve({}, k1005));
    fixture.clock.now = k1005;
    {
        // An earlier run made the record.
        ProgramInstance earlier;
        ASSERT_TRUE(fixture.Start(earlier));
    }
    std::string error;
    auto other = SqliteDatabase::Open((data / kRecordFileName).string(),
                                      SqliteDatabase::Mode::kReadWrite, &error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->Execute("BEGIN EXCLUSIVE"));

    ProgramInstance p;
    ASSERT_TRUE(fixture.Start(p)) << "the start does not wait for the record";
    EXPECT_EQ(p.windows.Control(kMainWindow, control::kBalloonTip)->balloonShows, 0)
        << "a busy record is no fault";
    SwitchPeriods(p, 1);
    LiveDraw(fixture, p, kDraw011);
    EXPECT_EQ(p.TopPeriod(), "20261211011") << "shown while the record is locked";
    p.windows.Click(kMainWindow, control::kRecordButton);
    EXPECT_NE(p.windows.ShownRecord().status.find("另一个程序正占用记录，2 次写入"),
              std::string::npos)
        << p.windows.ShownRecord().status;
    LiveDraw(fixture, p, kDraw012);
    EXPECT_EQ(p.TopPeriod(), "20261211012");
    EXPECT_NE(p.windows.ShownRecord().status.find("3 次写入"), std::string::npos)
        << p.windows.ShownRecord().status;

    // Freed: the next draw writes everything that waited, in order.
    ASSERT_TRUE(other->Execute("COMMIT"));
    LiveDraw(fixture, p, kDraw013);
    EXPECT_EQ(p.application->Record().Store().DrawCount(), 53) << "50 of the start, 011..013";
    const std::vector<LiveForecast> kept = Forecasts(p);
    ASSERT_EQ(kept.size(), 3u) << "one forecast per live draw, none lost";
    EXPECT_EQ(kept[2].firstPeriod, "20261211012");
    EXPECT_NE(kept[2].outcome, ForecastOutcome::kOpen) << "decided by 012, written after it";
    EXPECT_EQ(kept[0].firstPeriod, "20261211014");
    EXPECT_EQ(p.windows.ShownRecord().trend.back().period, "20261211013")
        << "the open window follows";
    EXPECT_EQ(p.windows.ShownRecord().status.find("另一个程序"), std::string::npos);
    EXPECT_EQ(p.windows.Control(kMainWindow, control::kBalloonTip)->balloonShows, 0);
}

TEST(RecordRuns, TwoProgramsOnOneDataDirectoryBothKeepTheirRecord) {
    ProgramUnderTest fixture;
    fixture.environment.dataDirectory = fixture.dir.Path() / "data";
    ASSERT_TRUE(fixture.Serve({}, k1005));
    fixture.clock.now = k1005;
    ProgramInstance one, two;
    ASSERT_TRUE(fixture.Start(one));
    ASSERT_TRUE(fixture.Start(two));
    // With one period per forecast every live draw issues one.
    SwitchPeriods(one, 1);
    SwitchPeriods(two, 1);
    LiveDraw(fixture, one, kDraw011);
    two.WorkingTick();
    EXPECT_EQ(one.Plan(), two.Plan());
    EXPECT_EQ(one.windows.Control(kMainWindow, control::kBalloonTip)->balloonShows, 0);
    EXPECT_EQ(two.windows.Control(kMainWindow, control::kBalloonTip)->balloonShows, 0);
    // The same forecast made by both is one forecast of the record.
    EXPECT_EQ(Forecasts(one).size(), 1u);
    EXPECT_EQ(Forecasts(two).size(), 1u);
    EXPECT_EQ(one.Text(control::kRecordLine), two.Text(control::kRecordLine));
}

TEST(RecordRuns, ALiveDrawNotifiesWhenTheUserAskedAndTheSwitchIsStored) {
    ProgramUnderTest fixture;
    fixture.environment.dataDirectory = fixture.dir.Path() / "data";
    ASSERT_TRUE(fixture.Serve({}, k1005));
    fixture.clock.now = k1005;
    ProgramInstance p;
    ASSERT_TRUE(fixture.Start(p));
    const SettingsFile settings(fixture.dir.Path() / "配置.ini",
                                p.application->Profile().applicationName);
    EXPECT_EQ(settings.ReadSetting(kNotifyKey, "missing"), "missing") << "off by default";
    SwitchPeriods(p, 1);

    LiveDraw(fixture, p, kDraw011);
    EXPECT_TRUE(p.windows.Notifications().empty());

    // The record window: the record button opens it with the trend and the switch.
    p.windows.Click(kMainWindow, control::kRecordButton);
    ASSERT_TRUE(p.windows.RecordWindowOpen());
    EXPECT_EQ(p.windows.ShownRecord().trend.size(), 51u);
    EXPECT_EQ(p.windows.ShownRecord().trend.back().period, "20261211011");
    EXPECT_EQ(p.windows.ShownRecord().apartForecasts.size(), 1u) << "simulated: apart";
    EXPECT_FALSE(p.windows.ShownRecord().notify);
    p.windows.SetRecordNotify(true);
    EXPECT_EQ(settings.ReadSetting(kNotifyKey, ""), "1");

    LiveDraw(fixture, p, kDraw012);
    ASSERT_EQ(p.windows.Notifications().size(), 1u);
    const auto& n = p.windows.Notifications()[0];
    EXPECT_EQ(n.title, "吉林快3 第20261211012期 " +
                           p.windows.ListCell(kMainWindow, control::kHistoryList, 0, 1));
    // The forecast issued at 011 covered 012 alone: decided now, on simulated draws.
    EXPECT_TRUE(n.body.starts_with("模拟开奖不计入实盘记录：012期 和值大小【")) << n.body;
    EXPECT_TRUE(n.body.ends_with("→中") || n.body.ends_with("→挂")) << n.body;
    EXPECT_EQ(p.windows.ShownRecord().trend.size(), 52u) << "the open record window follows";
    EXPECT_EQ(p.windows.RecordWindowRaises(), 1) << "opened once; a draw does not raise it";

    const RecordExport csv = p.windows.ExportRecord();
    EXPECT_TRUE(csv.fileName.starts_with("吉林快3记录-20261211-")) << csv.fileName;
    EXPECT_TRUE(csv.bytes.starts_with("\xEF\xBB\xBF记录,期号"));
}

}  // namespace
}  // namespace veltra
