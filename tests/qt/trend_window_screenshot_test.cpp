// The trend window offscreen at 1×, over two days of stored draws: a picture of the
// whole window (the grid scrolled to the newest draws, the statistics rows under it)
// is kept as an artifact of the build (artifacts/trend-window.png; the README shows a
// copy, docs/trend-window.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>

#include "app/live_record.h"
#include "app/trend_display.h"
#include "faces/qt/qt_window_system.h"
#include "faces/qt/trend_window.h"
#include "record/record_store.h"
#include "record/record_time.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kOffscreen));

constexpr int64_t k1005 = 1796954700;  // 2026-12-11 10:05:00 at UTC+8

TEST(TrendWindowScreenshot, WithTwoDaysOfDraws) {
    test::TempDir dir;
    {
        RecordStore store;
        std::string error;
        ASSERT_TRUE(store.Open(dir.Path(), &error)) << error;
        std::vector<StoredDraw> draws;
        std::string period = "20261210001";
        uint32_t state = 12345;
        for (int i = 0; i < 82 + 10; ++i) {
            std::string numbers;
            for (int die = 0; die < 3; ++die) {
                state = state * 1103515245u + 12345u;
                if (die > 0) numbers += ',';
                numbers += static_cast<char>('1' + (state >> 16) % 6);
            }
            draws.push_back({period, "2026-12-10 08:40:00", numbers, DrawClass::kReal});
            period = PeriodAfter(period, 1, 82);
        }
        ASSERT_TRUE(store.AddDraws(draws, k1005));
    }
    test::ManualClock clock;
    clock.now = k1005;
    LiveRecord record(clock, UtcOffset{8 * 3600});
    ASSERT_TRUE(record.Open(dir.Path(), DrawClass::kReal));
    // The record's thread opens the store; its reader follows once that is done.
    record.WaitIdle();
    record.TakeResults();
    const TrendView view = record.Trend();
    ASSERT_EQ(view.spans.at(kTrendAll).draws.size(), 92u) << "the picture shows the stored draws";
    QtWindowSystem windows;
    windows.ShowTrendWindow(view);
    TrendWindow* window = windows.TrendWindowWidget();
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1260, 760)) << "the window's own size at 1×";
    const QString folder = VELTRA_ARTIFACT_DIR;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(shot.save(folder + "/trend-window.png"));
}

}  // namespace
}  // namespace veltra
