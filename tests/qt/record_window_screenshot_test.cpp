// The record window on a real X server (a private Xvfb), with the record of earlier
// runs: a screenshot taken from the screen is kept as an artifact of the build
// (artifacts/record-window.png; the README shows a copy, docs/record-window.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>

#include "app/application.h"
#include "app/main_window_design.h"
#include "faces/qt/qt_window_system.h"
#include "faces/qt/record_window.h"
#include "faces/qt/trend_chart.h"
#include "record/record_store.h"
#include "record/record_time.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/app_server_process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/real_draw_store.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kXvfb));

constexpr int64_t k1005 = 1796954700;  // 2026-12-11 10:05:00 at UTC+8

struct NoLaunch : ProcessLauncher {
    bool Launch(const std::string&, const std::vector<std::string>&) override { return true; }
};

// Two days of live forecasts before this run, one every draw, each of the period
// setting the user had then: on real draws but for the last three, made on a demo
// server's simulated draws, which the window shows apart.
void EarlierRuns(const std::filesystem::path& data) {
    RecordStore store;
    std::string error;
    ASSERT_TRUE(store.Open(data, &error)) << error;
    std::string period = "20261209005";
    uint32_t state = 12345;
    for (int i = 0; i < 2 * 82 - 10; ++i) {
        state = state * 1103515245u + 12345u;
        const int a = static_cast<int>(state >> 16) % 6 + 1;
        const int b = static_cast<int>(state >> 20) % 6 + 1;
        const int c = static_cast<int>(state >> 24) % 6 + 1;
        LiveForecast f;
        f.planKind = f.planName = "和值大小";
        f.periodCount = i < 100 ? 3 : 1;
        f.firstPeriod = PeriodAfter(period, 1, 82);
        f.lastPeriod = PeriodAfter(period, f.periodCount, 82);
        f.forecast = (state >> 12) % 2 ? "大" : "小";
        // Issued ten seconds after the draw: 08:40 for the day's first, ten minutes apart.
        CivilTime drawn{std::stoi(period.substr(0, 4)), std::stoi(period.substr(4, 2)),
                        std::stoi(period.substr(6, 2)), 8, 30, 10};
        f.issuedAt = LocalToUnix(drawn, UtcOffset{8 * 3600}) + std::stoi(period.substr(8)) * 600;
        f.issuedText = LocalTimeText(f.issuedAt, UtcOffset{8 * 3600});
        f.chanceOutcomes = 108;
        f.drawClass = i < 2 * 82 - 13 ? DrawClass::kReal : DrawClass::kSimulated;
        std::vector<LiveForecast> issued = {f};
        const std::string numbers =
            std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
        ASSERT_TRUE(
            store.AddLiveDraw({period, f.issuedText, numbers, f.drawClass}, f.issuedAt, issued));
        period = PeriodAfter(period, 1, 82);
    }
}

TEST(RecordWindowScreenshot, WithTwoDaysOfRecord) {
    test::ScopedTimeZone zone{"CST-8"};
    test::TempDir dir;
    // A player's server: real draws from a store.
    test::AppServerProcess server({"--now", std::to_string(k1005), "--secret", "screenshot",
                                   "--store", test::RealDrawStore(dir.Path(), 10)});
    ASSERT_TRUE(server.Running()) << server.Error();
    EarlierRuns(dir.Path() / "data");
    test::ManualClock clock;
    clock.now = k1005;
    NoLaunch launcher;
    const HttpTransport transport;
    QtWindowSystem windows;
    Environment environment{dir.Path(), dir.Path(), server.MainUrl(), server.FallbackUrl(),
                            nullptr,    std::nullopt};
    environment.dataDirectory = dir.Path() / "data";
    Application program(windows, clock, launcher, transport, environment);
    int code = -1;
    ASSERT_TRUE(program.Start(code));
    program.Record().WaitIdle();
    windows.ProcessPendingEvents();
    QWidget* main = windows.WindowWidgetOf(kMainWindow);
    QTest::mouseClick(test::FindControl(main, control::kRecordButton), Qt::LeftButton);
    RecordWindow* record = windows.RecordWindowWidget();
    ASSERT_NE(record, nullptr);
    record->resize(900, 720);
    ASSERT_TRUE(test::WaitFor(
        [&] { return record->windowHandle() && record->windowHandle()->isExposed(); }));
    QImage shot;
    ASSERT_TRUE(test::WaitFor([&] {
        shot = record->screen()->grabWindow(record->winId()).toImage();
        return shot.size() == QSize(900, 720) && shot.pixelColor(450, 300) != QColor(Qt::black);
    }));
    const QString folder = VELTRA_ARTIFACT_DIR;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + "/record-window.png"));
    EXPECT_EQ(test::FindControl<TrendChart>(record, record_control::kTrendChart)->PointCount(), 100);
}

}  // namespace
}  // namespace veltra
