// The record end to end: the headless program as a process against the local
// application server on a fast schedule, twice in a row on the same data directory.
// The second run's record holds the first run's forecasts and more; the fast schedule
// is simulated, so none of them counts in the real record.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "record/record_store.h"
#include "record/record_time.h"
#include "tests/support/app_server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watched_process.h"

namespace veltra {
namespace {

using test::Child;
using test::Spawn;
using test::Watch;
using test::WaitForText;

// The period the program shows first: "当前期号：<period> ...".
std::string ShownPeriod(const std::string& text) {
    const std::string mark = "当前期号：";
    const size_t at = text.find(mark);
    if (at == std::string::npos) return {};
    return text.substr(at + mark.size(), 11);
}

std::vector<LiveForecast> Kept(const std::filesystem::path& data) {
    RecordStore store;
    std::string error;
    EXPECT_TRUE(store.Open(data, &error)) << error;
    return store.Forecasts().value_or(std::vector<LiveForecast>{});
}

// One run: up to its record line, then through `draws` live draws; ended with SIGTERM.
std::string RunProgram(const std::string& server, const std::filesystem::path& work, int draws) {
    Child child = Spawn({VELTRA_PROGRAM, "--headless", "--server", server, "--data-dir",
                         (work / "data").string()},
                        work.string(), Watch::kOutput);
    EXPECT_GT(WaitForText(child, {"实盘记录：", "历史开奖："}), 0) << child.text;
    std::string period = ShownPeriod(child.text);
    EXPECT_FALSE(period.empty()) << child.text;
    for (int i = 0; i < draws && !period.empty(); ++i) {
        period = PeriodAfter(period, 1, 82);
        EXPECT_GT(WaitForText(child, {"历史开奖：" + period}), 0) << child.text;
    }
    const std::string said = child.text;
    test::End(child);
    return said;
}

TEST(RecordProcess, TheSecondRunHoldsTheFirstRunsForecastsAndMore) {
    test::AppServerProcess server({"--interval", "6", "--secret", "record-process-test"});
    ASSERT_TRUE(server.Running()) << server.Error();
    test::TempDir work;
    // One period per forecast: every live draw decides one and issues the next.
    ASSERT_TRUE(SettingsFile(work.Path() / "配置.ini", "Veltra吉林快3平刷和值大小")
                    .WriteSetting("公式期数", "1"));

    const std::string first = RunProgram(server.MainUrl(), work.Path(), 2);
    EXPECT_NE(first.find("实盘记录：近7天 预测0期 中0期 —，随机 —；全部 预测0期"), std::string::npos)
        << "nothing live yet at start: " << first;
    const std::vector<LiveForecast> afterFirst = Kept(work.Path() / "data");
    ASSERT_GE(afterFirst.size(), 2u) << first;
    EXPECT_NE(afterFirst.back().outcome, ForecastOutcome::kOpen) << "decided by the second draw";

    const std::string second = RunProgram(server.MainUrl(), work.Path(), 1);
    EXPECT_NE(second.find("全部 预测0期 中0期 —，随机 —（模拟开奖不计入实盘记录）"),
              std::string::npos)
        << "the demo day's forecasts are kept, never counted: " << second;
    const std::vector<LiveForecast> afterSecond = Kept(work.Path() / "data");
    EXPECT_GT(afterSecond.size(), afterFirst.size());
    std::set<int64_t> ids;
    for (const LiveForecast& f : afterSecond) ids.insert(f.id);
    for (const LiveForecast& f : afterFirst) EXPECT_TRUE(ids.count(f.id)) << f.firstPeriod;
    for (const LiveForecast& f : afterSecond) {
        EXPECT_EQ(f.drawClass, DrawClass::kSimulated);
        EXPECT_EQ(f.periodCount, 1);
        EXPECT_EQ(f.chanceOutcomes, 108);
    }
}

}  // namespace
}  // namespace veltra
