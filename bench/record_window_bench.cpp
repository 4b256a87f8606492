// The record window with a year of records: 15,000 draws and 15,000 live forecasts
// (30,000 records) in record.db. Measures, offscreen, the median of several opens of
// a fresh window: the core building what the window shows from the store, the window
// built and filled, and the whole open (the click to the first paint). Exits non-zero
// when the whole open takes 100 ms or more.
// Usage: record_window_bench [--opens N]
#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/live_record.h"
#include "base/sqlite_database.h"
#include "faces/qt/qt_window_system.h"
#include "faces/qt/record_window.h"
#include "record/record_store.h"
#include "record/record_time.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDraws = 15000;
constexpr int64_t kNow = 1796954700;  // 2026-12-11 10:05:00 at UTC+8
const veltra::UtcOffset kBeijing{8 * 3600};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A year of draws, each followed by a forecast of three periods, written in one
// transaction (the program writes them one live draw at a time).
bool Fill(const std::filesystem::path& data) {
    veltra::RecordStore store;
    std::string error;
    if (!store.Open(data, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    auto database = veltra::SqliteDatabase::Open((data / veltra::kRecordFileName).string(),
                                                 veltra::SqliteDatabase::Mode::kReadWrite, &error);
    if (!database) return false;
    veltra::SqliteTransaction transaction(*database);
    auto draw = database->Prepare(
        "INSERT INTO draws(draw_class, period, draw_time, numbers, seen_at) "
        "VALUES('real',?1,?2,?3,?4)");
    auto forecast = database->Prepare(
        "INSERT INTO forecasts(draw_class, plan_kind, plan_name, period_count, first_period, "
        "last_period, forecast, issued_at, issued_text, chance_outcomes, outcome, hit_period, "
        "hit_numbers, decided_at) "
        "VALUES('real','和值大小','和值大小',3,?1,?2,?3,?4,?5,108,?6,?7,?8,?4)");
    std::string period = "20251215001";
    for (int i = 0; i < kDraws; ++i) {
        const int64_t at = kNow - int64_t{kDraws - i} * 600;
        const std::string numbers = std::to_string(i % 6 + 1) + "," +
                                    std::to_string(i * 7 % 6 + 1) + "," +
                                    std::to_string(i * 5 % 6 + 1);
        draw.Bind(1, period).Bind(2, veltra::LocalTimeText(at, kBeijing)).Bind(3, numbers).Bind(4, at);
        if (!draw.Run()) return false;
        draw.Reset();
        const bool hit = i % 8 != 0;
        forecast.Bind(1, veltra::PeriodAfter(period, 1, 82))
            .Bind(2, veltra::PeriodAfter(period, 3, 82))
            .Bind(3, i % 2 ? "大" : "小")
            .Bind(4, at)
            .Bind(5, veltra::LocalTimeText(at, kBeijing))
            .Bind(6, int64_t{hit ? 2 : 1})
            .Bind(7, hit ? veltra::PeriodAfter(period, 2, 82) : "")
            .Bind(8, hit ? "4,5,6" : "");
        if (!forecast.Run()) return false;
        forecast.Reset();
        period = veltra::PeriodAfter(period, 1, 82);
    }
    return transaction.Commit();
}

// Notes the first paint of the window it watches.
class PaintWatch : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int opens = 9;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--opens") == 0) opens = std::max(1, std::atoi(argv[i + 1]));
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    veltra::test::TempDir dir;
    const auto data = dir.Path() / "data";
    const auto filling = Clock::now();
    if (!Fill(data)) return 2;
    std::printf("record: %d draws and %d forecasts (written in %.0f ms)\n", kDraws, kDraws,
                Ms(Clock::now() - filling));

    veltra::test::ManualClock clock;
    clock.now = kNow;
    veltra::LiveRecord record(clock, kBeijing);
    if (!record.Open(data, veltra::DrawClass::kReal)) return 2;
    record.WaitIdle();
    if (!record.TakeResults() || !record.Available()) return 2;
    veltra::QtWindowSystem windows;
    std::vector<double> build, show, whole;
    for (int i = 0; i < opens + 1; ++i) {
        const auto start = Clock::now();
        const veltra::RecordView view = record.View(false);
        const auto built = Clock::now();
        windows.ShowRecordWindow(view);
        const auto shown = Clock::now();
        PaintWatch watch;
        windows.RecordWindowWidget()->installEventFilter(&watch);
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto painted = Clock::now();
        if (i > 0) {  // the first open warms the caches and fonts, as the main window did
            build.push_back(Ms(built - start));
            show.push_back(Ms(shown - built));
            whole.push_back(Ms(painted - start));
        }
        windows.RecordWindowWidget()->removeEventFilter(&watch);
        windows.RecordWindowWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("rows shown: %d forecasts, trend of 100 draws\n", kDraws);
    std::printf("core builds the view from the store   %7.1f ms (median of %d)\n", Median(build),
                opens);
    std::printf("window built and filled               %7.1f ms\n", Median(show));
    std::printf("click to first paint                  %7.1f ms (target < 100 ms)\n",
                Median(whole));
    return Median(whole) < 100.0 ? 0 : 1;
}
