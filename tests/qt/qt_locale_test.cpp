// The desktop program on a desktop whose locale writes decimal commas: the toolkit
// switches the process to the user's locale at start, and version texts, JSON
// numbers and the settings file must read and write as anywhere else.
#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>
#include <clocale>
#include <cstdlib>

#include "app/application.h"
#include "app/main_window_design.h"
#include "app/settings_file.h"
#include "faces/qt/qt_window_system.h"
#include "faces/qt/record_window.h"
#include "record/record_store.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/app_server_process.h"
#include "tests/support/comma_locale.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"
#include "updater/carried_updater.h"

namespace veltra {
namespace {

// The user's locale, set in the environment before the application starts, as a
// desktop session sets it.
class UserLocaleEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        error = test::PrepareCommaLocale();
        if (error.empty()) setenv("LC_ALL", test::kCommaLocale, 1);
    }
    static std::string error;
};
std::string UserLocaleEnvironment::error;

// Registered in this order: the locale first, then the application that adopts it.
const auto* const kLocale = ::testing::AddGlobalTestEnvironment(new UserLocaleEnvironment);
const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kOffscreen));

constexpr int64_t k1005 = 1796954700;
constexpr const char* kProduct = "Veltra吉林快3平刷和值大小";

TEST(QtLocale, NewerVersionIsOfferedUnderADecimalCommaLocale) {
    ASSERT_EQ(UserLocaleEnvironment::error, "");
    // The application really runs with the user's decimal comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    test::ScopedTimeZone zone{"CST-8"};
    test::AppServerProcess server(
        {"--now", std::to_string(k1005), "--secret", "qt-locale-test", "--offer-version", "1.5"});
    ASSERT_TRUE(server.Running()) << server.Error();
    test::TempDir dir;
    QtWindowSystem windows;
    test::ManualClock clock;
    clock.now = k1005;
    test::RecordingLauncher launcher;
    HttpTransport transport;
    Application program(
        windows, clock, launcher, transport,
        {dir.Path(), dir.Path(), server.MainUrl(), server.FallbackUrl(),
         [](const std::filesystem::path& p) { return WriteCarriedUpdater(p); }, std::nullopt});
    test::MessageBoxAnswerer answerer("取消");
    int code = -1;
    EXPECT_FALSE(program.Start(code));
    ASSERT_EQ(answerer.Boxes().size(), 1u);
    EXPECT_EQ(answerer.Boxes()[0].text, std::string(kProduct) + "已经更新至1.5\n点击确定立即更新");
    EXPECT_TRUE(launcher.launches.empty());
}

// The record's texts keep the dot in their percentages, as the trend's mean does.
TEST(QtLocale, TheRecordWindowWritesPercentagesWithADot) {
    ASSERT_EQ(UserLocaleEnvironment::error, "");
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    test::ScopedTimeZone zone{"CST-8"};
    test::AppServerProcess server({"--now", std::to_string(k1005), "--secret", "qt-locale-test"});
    ASSERT_TRUE(server.Running()) << server.Error();
    test::TempDir dir;
    {
        // An earlier run's record on real draws: three forecasts of one period, two of them
        // hit.
        RecordStore store;
        std::string error;
        ASSERT_TRUE(store.Open(dir.Path() / "data", &error)) << error;
        const char* draws[] = {"20261211001", "20261211002", "20261211003", "20261211004"};
        const char* numbers[] = {"1,2,3", "6,6,6", "1,1,1", "5,5,6"};
        for (int i = 0; i < 4; ++i) {
            std::vector<LiveForecast> issued;
            if (i < 3) {
                LiveForecast f;
                f.planKind = f.planName = "和值大小";
                f.periodCount = 1;
                f.firstPeriod = f.lastPeriod = draws[i + 1];
                f.forecast = "大";
                f.issuedAt = k1005 - 3600 + i * 600;
                f.issuedText = "2026-12-11 09:05:00";
                f.chanceOutcomes = 108;
                f.drawClass = DrawClass::kReal;
                issued.push_back(f);
            }
            ASSERT_TRUE(
                store.AddLiveDraw({draws[i], "2026-12-11 08:40:00", numbers[i], DrawClass::kReal},
                                  k1005 - 3600 + i * 600, issued));
        }
    }
    // The plan shown with one period per forecast, as the record holds them.
    ASSERT_TRUE(SettingsFile(dir.Path() / "配置.ini", kProduct).WriteSetting("公式期数", "1"));
    QtWindowSystem windows;
    test::ManualClock clock;
    clock.now = k1005;
    test::RecordingLauncher launcher;
    HttpTransport transport;
    Environment environment{dir.Path(),
                            dir.Path(),
                            server.MainUrl(),
                            server.FallbackUrl(),
                            [](const std::filesystem::path& p) { return WriteCarriedUpdater(p); },
                            std::nullopt};
    environment.dataDirectory = dir.Path() / "data";
    Application program(windows, clock, launcher, transport, environment);
    int code = -1;
    ASSERT_TRUE(program.Start(code));
    program.Record().WaitIdle();
    windows.ProcessPendingEvents();
    QTest::mouseClick(
        test::FindControl(windows.WindowWidgetOf(kMainWindow), control::kRecordButton),
        Qt::LeftButton);
    RecordWindow* record = windows.RecordWindowWidget();
    ASSERT_NE(record, nullptr);
    auto* tally = test::FindControl<QTableView>(record, record_control::kTallyTable);
    ASSERT_NE(tally, nullptr);
    ASSERT_EQ(tally->model()->rowCount(), 1);
    const auto cell = [&](int column) {
        return tally->model()->index(0, column).data().toString().toStdString();
    };
    EXPECT_EQ(cell(5), "66.67%");
    EXPECT_EQ(cell(6), "50.00%");
    auto* forecasts = test::FindControl<QTableView>(record, record_control::kForecastTable);
    ASSERT_NE(forecasts, nullptr);
    EXPECT_EQ(forecasts->model()->index(0, 9).data().toString().toStdString(), "50.00%");
    EXPECT_NE(windows.Text(kMainWindow, control::kRecordLine).find("66.67%，随机 50.00%"),
              std::string::npos)
        << windows.Text(kMainWindow, control::kRecordLine);
}

}  // namespace
}  // namespace veltra
