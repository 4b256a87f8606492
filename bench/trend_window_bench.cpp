// The trend window over 30 days (2,460 draws) and a year (30,000 draws) in record.db.
// Measures, offscreen, the median of several opens of a fresh window: the core
// reading the store and building every span's view through the statistics, the
// window built and filled, and the whole open (the click to the first paint); then
// scrolling the year's grid from the oldest draw to the newest a page at a time,
// each page painted, with the median, the 99th percentile and the slowest page. Exits
// non-zero when an open misses its target (100 ms for 30 days, 300 ms for a year) or
// the 99th percentile of the pages takes 16 ms or more (one frame at 60 Hz).
// Usage: trend_window_bench [--opens N]
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "app/live_record.h"
#include "faces/qt/qt_window_system.h"
#include "faces/qt/trend_window.h"
#include "record/record_store.h"
#include "record/record_time.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kNow = 1796954700;  // 2026-12-11 10:05:00 at UTC+8
const veltra::UtcOffset kBeijing{8 * 3600};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// count draws of 82 a day ending with today's 010, written in one transaction.
bool Fill(const std::filesystem::path& data, int count) {
    veltra::RecordStore store;
    std::string error;
    if (!store.Open(data, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::vector<veltra::StoredDraw> draws;
    // The first period: as many whole days back as the draws before today's ten need.
    using namespace std::chrono;
    const int before = count - 10;
    const int days = (before + 81) / 82;
    const year_month_day first{sys_days{year{2026} / December / 11} - std::chrono::days{days}};
    char start[16];
    std::snprintf(start, sizeof start, "%04d%02u%02u001", static_cast<int>(first.year()),
                  static_cast<unsigned>(first.month()), static_cast<unsigned>(first.day()));
    std::string period = veltra::PeriodAfter(start, days * 82 - before, 82);
    uint32_t state = 2024;
    for (int i = 0; i < count; ++i) {
        std::string numbers;
        for (int die = 0; die < 3; ++die) {
            state = state * 1664525u + 1013904223u;
            if (die > 0) numbers += ',';
            numbers += static_cast<char>('1' + (state >> 16) % 6);
        }
        draws.push_back({period,
                         period.substr(0, 4) + "-" + period.substr(4, 2) + "-" +
                             period.substr(6, 2) + " 10:00:00",
                         numbers, veltra::DrawClass::kReal});
        period = veltra::PeriodAfter(period, 1, 82);
    }
    return store.AddDraws(draws, kNow);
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

struct Figures {
    double build = 0, show = 0, whole = 0, pageMedian = 0, page99 = 0, pageMax = 0;
    int pages = 0;
};

Figures Measure(int draws, int opens, bool scroll) {
    veltra::test::TempDir dir;
    const auto data = dir.Path() / "data";
    if (!Fill(data, draws)) std::exit(2);
    veltra::test::ManualClock clock;
    clock.now = kNow;
    veltra::LiveRecord record(clock, kBeijing);
    if (!record.Open(data, veltra::DrawClass::kReal)) std::exit(2);
    // The record's thread opens the store; the reader follows once it has.
    record.WaitIdle();
    if (!record.TakeResults() || !record.Available()) std::exit(2);
    veltra::QtWindowSystem windows;
    std::vector<double> build, show, whole;
    Figures f;
    for (int i = 0; i < opens + 1; ++i) {
        const auto start = Clock::now();
        const veltra::TrendView view = record.Trend();
        const auto built = Clock::now();
        windows.ShowTrendWindow(view);
        const auto shown = Clock::now();
        PaintWatch watch;
        windows.TrendWindowWidget()->installEventFilter(&watch);
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto painted = Clock::now();
        if (i > 0) {  // the first open warms the caches and fonts
            build.push_back(Ms(built - start));
            show.push_back(Ms(shown - built));
            whole.push_back(Ms(painted - start));
        }
        windows.TrendWindowWidget()->removeEventFilter(&watch);
        const bool last = i == opens;
        if (last && scroll) {
            // The whole history, scrolled from the oldest draw to the newest a page at a
            // time, each page painted at once.
            auto* combo = windows.TrendWindowWidget()->findChild<QComboBox*>(
                QString::fromUtf8(veltra::trend_control::kSpanCombo));
            combo->setCurrentIndex(combo->count() - 1);  // 全部
            auto* grid = windows.TrendWindowWidget()->findChild<QTableView*>(
                QString::fromUtf8(veltra::trend_control::kGrid));
            QScrollBar* bar = grid->verticalScrollBar();
            bar->setValue(bar->minimum());
            QCoreApplication::processEvents();
            std::vector<double> pages;
            for (int value = bar->minimum(); value <= bar->maximum(); value += bar->pageStep()) {
                const auto before = Clock::now();
                bar->setValue(value);
                grid->viewport()->repaint();
                pages.push_back(Ms(Clock::now() - before));
            }
            f.pages = static_cast<int>(pages.size());
            f.pageMedian = Median(pages);
            std::sort(pages.begin(), pages.end());
            f.page99 = pages[pages.size() * 99 / 100];
            f.pageMax = pages.back();
        }
        windows.TrendWindowWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    f.build = Median(build);
    f.show = Median(show);
    f.whole = Median(whole);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int opens = 9;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--opens") == 0) opens = std::max(1, std::atoi(argv[i + 1]));
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    bool met = true;
    for (const auto& [draws, target, name] :
         {std::tuple{2460, 100.0, "30 days"}, std::tuple{30000, 300.0, "a year"}}) {
        const bool year = draws == 30000;
        const Figures f = Measure(draws, opens, year);
        std::printf("%s: %d draws, every span (近30期 … 全部)\n", name, draws);
        std::printf("  core reads the store, builds the view  %7.1f ms (median of %d)\n", f.build,
                    opens);
        std::printf("  window built and filled                %7.1f ms\n", f.show);
        std::printf("  click to first paint                   %7.1f ms (target < %.0f ms)\n",
                    f.whole, target);
        met = met && f.whole < target;
        if (year) {
            std::printf(
                "  scrolling 全部, %d pages painted: median %.2f ms, 99th percentile "
                "%.2f ms (target < 16 ms), slowest %.2f ms\n",
                f.pages, f.pageMedian, f.page99, f.pageMax);
            met = met && f.page99 < 16.0;
        }
    }
    return met ? 0 : 1;
}
