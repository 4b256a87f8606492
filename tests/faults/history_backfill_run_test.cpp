// The whole history on the player's machine, in runs of the program against the local
// server: a fresh record is filled with every draw of the span, a second start asks
// nothing, a day the server refuses waits for the next start with one line, and a draw
// that disagrees with the record is refused and named.
#include <gtest/gtest.h>

#include <sstream>

#include "app/main_window_design.h"
#include "app/settings_file.h"
#include "base/sqlite_database.h"
#include "faces/headless/terminal_view.h"
#include "tests/faults/program_under_test.h"

namespace veltra {
namespace {

using test::k1005;
using test::ProgramInstance;
using test::ProgramUnderTest;

// At 2026-12-11 10:05 the start-up's 50 draws are today's 10 and the last 40 of
// 12-10; with 历史天数 5 the days 12-07 … 12-10 are asked for.
constexpr int kDays = 5;
constexpr int kAskedDays = 4;
constexpr int64_t kFilled = 4 * 82 + 10;

class HistoryBackfillRun : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture.environment.dataDirectory = data;
        fixture.environment.backfillHistory = true;
        ASSERT_TRUE(SettingsFile(fixture.dir.Path() / kSettingsFileName, kProduct)
                        .WriteSetting(kHistoryDaysKey, std::to_string(kDays)));
        fixture.clock.now = k1005;
    }
    // Starts a copy of the program, its terminal log in log, and lets its backfill end.
    void Run(ProgramInstance& p, std::ostringstream& log) {
        std::istringstream none;
        view = std::make_unique<TerminalView>(p.windows, log, false, none, false, false);
        view->Attach();
        ASSERT_TRUE(fixture.Start(p));
        ASSERT_NE(p.application->Backfill(), nullptr);
        p.application->Backfill()->WaitFinished();
        // The start's line for one turn, the end's at the next.
        for (int turn = 0; turn < 3; ++turn) {
            p.SettleRecord();
            view->Flush();
        }
        view.reset();
    }
    int64_t Stored(ProgramInstance& p) {
        return p.application->Record().Store().DrawCount().value_or(-1);
    }

    static constexpr const char* kProduct = "Veltra吉林快3平刷和值大小";
    ProgramUnderTest fixture;
    std::filesystem::path data = fixture.dir.Path() / "data";
    std::unique_ptr<TerminalView> view;
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(HistoryBackfillRun, AFreshRecordIsFilledAndASecondStartAsksNothing) {
    ASSERT_TRUE(fixture.Serve({}, k1005));
    {
        ProgramInstance p;
        std::ostringstream log;
        Run(p, log);
        EXPECT_EQ(fixture.Requests("select_draw_date"), kAskedDays);
        EXPECT_EQ(Stored(p), kFilled) << "every draw of the span";
        const std::string end = "补齐历史：向服务器取得 4/4 天，新增 288 期";
        EXPECT_EQ(p.Text(control::kHistoryLine), end);
        EXPECT_EQ(Count(log.str(), "补齐历史："), 2u) << log.str();
        EXPECT_NE(log.str().find("补齐历史：4 天的开奖不全，正在向服务器补齐\n"),
                  std::string::npos);
        EXPECT_NE(log.str().find(end + "\n"), std::string::npos);
        // Progress in the record window and the trend window.
        p.windows.Click(kMainWindow, control::kRecordButton);
        EXPECT_TRUE(p.windows.ShownRecord().status.ends_with("；补齐历史 4/4 天"))
            << p.windows.ShownRecord().status;
        p.windows.Click(kMainWindow, control::kTrendButton);
        EXPECT_EQ(p.windows.ShownTrend().status,
                  "记录里的模拟开奖，共 " + std::to_string(kFilled) + " 期；补齐历史 4/4 天");
    }
    ProgramInstance again;
    std::ostringstream log;
    Run(again, log);
    EXPECT_EQ(fixture.Requests("select_draw_date"), kAskedDays) << "nothing missing";
    EXPECT_EQ(again.Text(control::kHistoryLine), "");
    EXPECT_EQ(log.str().find("补齐历史"), std::string::npos) << log.str();
    again.windows.Click(kMainWindow, control::kRecordButton);
    EXPECT_EQ(again.windows.ShownRecord().status.find("补齐历史"), std::string::npos);
}

TEST_F(HistoryBackfillRun, ARefusedDayLeavesOneLineAndWaitsForTheNextStart) {
    // The oldest day is refused; the server still answers the others.
    ASSERT_TRUE(fixture.Serve({"--fault", "refuse:select_draw_date=1"}, k1005));
    {
        ProgramInstance p;
        std::ostringstream log;
        Run(p, log);
        EXPECT_EQ(Stored(p), kFilled - 82);
        const std::string end = p.Text(control::kHistoryLine);
        EXPECT_TRUE(
            end.starts_with("补齐历史：向服务器取得 3/4 天，新增 206 期；1 天未能取得，"
                            "下次启动再补（获取最新开奖数据失败!"))
            << end;
        EXPECT_EQ(Count(log.str(), "补齐历史："), 2u) << "one line for the run: " << log.str();
        EXPECT_EQ(Count(log.str(), "未能取得"), 1u) << log.str();
        p.windows.Click(kMainWindow, control::kRecordButton);
        EXPECT_TRUE(p.windows.ShownRecord().status.ends_with("补齐历史 4/4 天（1 天下次启动再补）"))
            << p.windows.ShownRecord().status;
    }
    ProgramInstance again;
    std::ostringstream log;
    Run(again, log);
    EXPECT_EQ(fixture.Requests("select_draw_date"), kAskedDays + 1) << "the refused day alone";
    EXPECT_EQ(Stored(again), kFilled);
    EXPECT_EQ(again.Text(control::kHistoryLine), "补齐历史：向服务器取得 1/1 天，新增 82 期");
}

TEST_F(HistoryBackfillRun, ADrawThatDisagreesWithTheRecordIsRefusedAndNamed) {
    ASSERT_TRUE(fixture.Serve({}, k1005));
    {
        ProgramInstance p;
        std::ostringstream log;
        Run(p, log);
        ASSERT_EQ(Stored(p), kFilled);
    }
    // The record holds other numbers for one draw of 12-08 and lacks another.
    std::string error;
    std::optional<SqliteDatabase> db = SqliteDatabase::Open((data / kRecordFileName).string(),
                                                            SqliteDatabase::Mode::kReadWrite, &error);
    ASSERT_TRUE(db) << error;
    SqliteStatement read = db->Prepare("SELECT numbers FROM draws WHERE period='20261208005'");
    ASSERT_EQ(read.Next(), SqliteStatement::Step::kRow);
    const std::string drawn = read.Text(0);
    const std::string other = drawn == "1,1,1" ? "2,2,2" : "1,1,1";
    ASSERT_TRUE(db->Execute("UPDATE draws SET numbers='" + other +
                            "' WHERE period='20261208005'; DELETE FROM draws WHERE "
                            "period='20261208006'"));
    db.reset();

    ProgramInstance again;
    std::ostringstream log;
    Run(again, log);
    EXPECT_EQ(again.Text(control::kHistoryLine),
              "补齐历史：向服务器取得 1/1 天，新增 1 期；1 "
              "期与记录不符，未保存，保留记录：20261208005（记录 " +
                  other + "，服务器 " + drawn + "）");
    const std::optional<std::vector<StoredDraw>> kept =
        again.application->Record().Store().DrawsBetween("20261208005", "20261208006");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 2u);
    EXPECT_EQ((*kept)[0].numbers, other) << "the stored draw is kept";
}

}  // namespace
}  // namespace veltra
