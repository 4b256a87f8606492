// The record window offscreen, found by objectName and driven like a user: the record
// button opens it with the honest record, the trend of the newest 100 draws and the
// live forecasts, those made on simulated draws apart under their own heading; the
// date filter, the CSV export's bytes and the 新开奖通知 switch stored in 配置.ini.
#include "faces/qt/record_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/application.h"
#include "app/main_window_design.h"
#include "app/settings_file.h"
#include "base/sqlite_database.h"
#include "faces/qt/qt_window_system.h"
#include "faces/qt/trend_chart.h"
#include "record/record_store.h"
#include "record/record_time.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/app_server_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/real_draw_store.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"
#include "updater/carried_updater.h"

namespace veltra {
namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kOffscreen));

constexpr int64_t k1005 = 1796954700;  // 2026-12-11 10:05:00 at UTC+8
constexpr int kOldDraws = 120;
constexpr int kSimulatedDraws = 3;

std::string Cell(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString().toStdString();
}

// A record of earlier runs: 120 real draws of 8 and 9 December, each followed by a
// live forecast of one period, "大", decided by the next draw; issued ten minutes apart
// up to the start of this run. And a run on simulated draws this morning: three draws
// with a forecast each.
void EarlierRuns(const std::filesystem::path& data) {
    RecordStore store;
    std::string error;
    ASSERT_TRUE(store.Open(data, &error)) << error;
    const auto live = [&](DrawClass drawClass, const std::string& period, int64_t at,
                          const std::string& numbers) {
        LiveForecast f;
        f.planKind = f.planName = "和值大小";
        f.periodCount = 1;
        f.firstPeriod = f.lastPeriod = PeriodAfter(period, 1, 82);
        f.forecast = "大";
        f.issuedAt = at;
        f.issuedText = LocalTimeText(f.issuedAt, UtcOffset{8 * 3600});
        f.chanceOutcomes = 108;
        f.drawClass = drawClass;
        std::vector<LiveForecast> issued = {f};
        ASSERT_TRUE(
            store.AddLiveDraw({period, "2026-12-08 08:40:00", numbers, drawClass}, at, issued));
    };
    std::string period = "20261208001";
    for (int i = 0; i < kOldDraws; ++i) {
        live(DrawClass::kReal, period, k1005 - (kOldDraws - i) * 600, i % 3 ? "6,6,6" : "1,1,2");
        period = PeriodAfter(period, 1, 82);
    }
    period = "20261211001";
    for (int i = 0; i < kSimulatedDraws; ++i) {
        live(DrawClass::kSimulated, period, k1005 - 3600 + i * 600 + 5, "6,6,5");
        period = PeriodAfter(period, 1, 82);
    }
}

class RecordWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A player's server: real draws from a store, up to 010 of 11 December.
        server = std::make_unique<test::AppServerProcess>(std::vector<std::string>{
            "--now", std::to_string(k1005), "--secret", "record-window-test", "--store",
            test::RealDrawStore(dir.Path(), 10)});
        ASSERT_TRUE(server->Running()) << server->Error();
        clock.now = k1005;
        EarlierRuns(dir.Path() / "data");
        Environment environment{dir.Path(),
                                dir.Path(),
                                server->MainUrl(),
                                server->FallbackUrl(),
                                [](const std::filesystem::path& p) { return WriteCarriedUpdater(p); },
                                std::nullopt};
        environment.dataDirectory = dir.Path() / "data";
        program = std::make_unique<Application>(windows, clock, launcher, transport, environment);
        int code = -1;
        ASSERT_TRUE(program->Start(code));
        // The record's thread has opened the record and written the start-up's draws.
        program->Record().WaitIdle();
        windows.ProcessPendingEvents();
        QWidget* main = windows.WindowWidgetOf(kMainWindow);
        auto* button = test::FindControl(main, control::kRecordButton);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip().toStdString(), "记录与走势");
        QTest::mouseClick(button, Qt::LeftButton);
        record = windows.RecordWindowWidget();
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(record->isVisible());
    }
    template <typename T = QWidget>
    T* Control(const char* name) const {
        return test::FindControl<T>(record, name);
    }

    test::ScopedTimeZone zone{"UTC0"};  // the window's dates are Beijing's all the same
    test::TempDir dir;
    std::unique_ptr<test::AppServerProcess> server;
    HttpTransport transport;
    QtWindowSystem windows;
    test::ManualClock clock;
    test::RecordingLauncher launcher;
    std::unique_ptr<Application> program;
    RecordWindow* record = nullptr;
};

TEST_F(RecordWindowTest, ShowsTheHonestRecordTheTrendAndTheForecastsByDate) {
    auto* tally = Control<QTableView>(record_control::kTallyTable);
    ASSERT_NE(tally, nullptr);
    ASSERT_EQ(tally->model()->rowCount(), 1);
    EXPECT_EQ(Cell(tally, 0, 0), "和值大小");
    EXPECT_EQ(Cell(tally, 0, 2), "1");
    // 119 decided (the newest forecast's period is not drawn yet); two draws in three
    // are big: draws 1..119 after the first, 80 hits.
    EXPECT_EQ(Cell(tally, 0, 3), "119");
    EXPECT_EQ(Cell(tally, 0, 4), "80");
    EXPECT_EQ(Cell(tally, 0, 6), "50.00%");
    EXPECT_EQ(Cell(tally, 0, 7), "119");

    auto* chart = Control<TrendChart>(record_control::kTrendChart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->PointCount(), 100) << "120 earlier real draws and the 50 of the start-up";

    auto* forecasts = Control<QTableView>(record_control::kForecastTable);
    ASSERT_NE(forecasts, nullptr);
    EXPECT_EQ(forecasts->model()->rowCount(), kOldDraws);
    EXPECT_EQ(Cell(forecasts, 0, 6), "等开") << "newest first";
    EXPECT_EQ(Cell(forecasts, 0, 0), "2026-12-11 09:55:00");
    // The simulated run's forecasts: apart, under a heading that says they do not count.
    auto* heading = Control<QLabel>(record_control::kApartHeading);
    auto* apart = Control<QTableView>(record_control::kApartTable);
    ASSERT_TRUE(heading && apart);
    EXPECT_TRUE(heading->isVisible());
    EXPECT_TRUE(apart->isVisible());
    EXPECT_EQ(heading->text().toStdString(), "模拟开奖（不计入实盘记录）");
    ASSERT_EQ(apart->model()->rowCount(), kSimulatedDraws);
    EXPECT_EQ(apart->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "来源");
    EXPECT_EQ(Cell(apart, 0, 0), "模拟开奖");
    EXPECT_EQ(Cell(apart, 0, 4), "20261211004") << "newest first";
    EXPECT_EQ(Cell(apart, 2, 7), "中") << "decided by the simulated 002";
    auto* status = Control<QLabel>(record_control::kStatusLabel);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().toStdString(),
              "真实开奖 170 期，实盘预测 120 条，不计入实盘记录的预测 3 条");

    auto* dates = Control<QComboBox>(record_control::kDateFilter);
    ASSERT_NE(dates, nullptr);
    ASSERT_EQ(dates->count(), 3);  // all, 11 and 10 December
    EXPECT_EQ(dates->itemText(1).toStdString(), "2026-12-11");
    dates->setCurrentIndex(1);
    // 10:05 back to midnight at ten minutes apart: 00:05 .. 09:55.
    EXPECT_EQ(forecasts->model()->rowCount(), 60);
    EXPECT_EQ(apart->model()->rowCount(), kSimulatedDraws);
    dates->setCurrentIndex(2);
    EXPECT_EQ(forecasts->model()->rowCount(), 60);
    EXPECT_EQ(apart->model()->rowCount(), 0) << "one filter for both tables";
    dates->setCurrentIndex(0);
    EXPECT_EQ(forecasts->model()->rowCount(), kOldDraws);

    for (const char* name :
         {record_control::kTallyTable, record_control::kTrendChart, record_control::kDateFilter,
          record_control::kForecastTable, record_control::kExportButton,
          record_control::kNotifyCheck, record_control::kStatusLabel}) {
        EXPECT_NE(Control(name), nullptr) << name;
    }
}

TEST_F(RecordWindowTest, ExportWritesTheCsvWhereTheUserChose) {
    const auto path = dir.Path() / "out" / "记录.csv";
    std::filesystem::create_directories(path.parent_path());
    std::string suggested;
    record->chooseSavePath = [&](const QString& name) {
        suggested = name.toStdString();
        return QString::fromStdString(path.string());
    };
    QTest::mouseClick(Control(record_control::kExportButton), Qt::LeftButton);
    EXPECT_EQ(suggested, "吉林快3记录-20261211-100500.csv");
    const std::string bytes = test::FileBytes(path);
    ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"
                                  "记录,期号,开奖时间,开奖号码,计划类型,计划名称,期数,首期,末期,"
                                  "预测,预测时间,结果,中奖期号,中奖号码,来源\r\n"))
        << bytes.substr(0, 200);
    int draws = 0, forecasts = 0;
    for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) {
        if (bytes.compare(at + 2, 6, "开奖") == 0) ++draws;
        if (bytes.compare(at + 2, 6, "预测") == 0) ++forecasts;
    }
    EXPECT_EQ(draws, kOldDraws + 50 + kSimulatedDraws);
    EXPECT_EQ(forecasts, kOldDraws + kSimulatedDraws);
    // Every row says where its draws came from: the simulated 001 beside the real one.
    EXPECT_NE(bytes.find("\r\n开奖,20261211010,"), std::string::npos);
    std::vector<std::string> rows001;
    for (size_t at = 0; (at = bytes.find("\r\n开奖,20261211001,", at)) != std::string::npos;) {
        at += 2;
        rows001.push_back(bytes.substr(at, bytes.find("\r\n", at) - at));
    }
    ASSERT_EQ(rows001.size(), 2u);
    EXPECT_TRUE(rows001[0].ends_with(",真实开奖")) << rows001[0];
    EXPECT_TRUE(rows001[1].ends_with(",模拟开奖")) << rows001[1];

    // A place that cannot be written: said, and nothing half-written.
    test::MessageBoxAnswerer answerer;
    record->chooseSavePath = [&](const QString&) {
        return QString::fromStdString((dir.Path() / "missing" / "x.csv").string());
    };
    QTest::mouseClick(Control(record_control::kExportButton), Qt::LeftButton);
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

TEST_F(RecordWindowTest, ARecordThatCannotBeReadIsSaidAndNothingIsExported) {
    // Another program breaks the file while the window is open.
    std::string error;
    auto other = SqliteDatabase::Open((dir.Path() / "data" / kRecordFileName).string(),
                                      SqliteDatabase::Mode::kReadWrite, &error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->Execute("DROP TABLE forecasts"));

    const auto path = dir.Path() / "out.csv";
    record->chooseSavePath = [&](const QString&) { return QString::fromStdString(path.string()); };
    test::MessageBoxAnswerer answerer;
    QTest::mouseClick(Control(record_control::kExportButton), Qt::LeftButton);
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path)) << "no file, not a cut one";
    auto* status = Control<QLabel>(record_control::kStatusLabel);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("导出失败")))
        << status->text().toStdString();

    // Opened again: the window says the record cannot be read, and shows no rows.
    QTest::mouseClick(
        test::FindControl(windows.WindowWidgetOf(kMainWindow), control::kRecordButton),
        Qt::LeftButton);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("实盘记录无法读取")))
        << status->text().toStdString();
    EXPECT_EQ(Control<QTableView>(record_control::kForecastTable)->model()->rowCount(), 0);
    EXPECT_FALSE(Control(record_control::kApartHeading)->isVisible()) << "no rows, no section";
    EXPECT_FALSE(Control(record_control::kApartTable)->isVisible());
}

TEST_F(RecordWindowTest, TheNotificationSwitchIsStoredInTheSettingsFile) {
    const SettingsFile settings(dir.Path() / "配置.ini", program->Profile().applicationName);
    auto* check = Control<QCheckBox>(record_control::kNotifyCheck);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isChecked()) << "off by default";
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(settings.ReadSetting(kNotifyKey, ""), "1");
    EXPECT_TRUE(program->State().notifyDraws);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    EXPECT_EQ(settings.ReadSetting(kNotifyKey, ""), "0");
}

}  // namespace
}  // namespace veltra
