// Another program holds record.db's write lock for 10 s while draws come in. Measures
// what each live draw costs the window's thread in the record (handing the draw over,
// the record line, the record window's view, taking the results) while the lock is
// held, and how long after the lock is let go the record holds every draw. Exits
// non-zero when a draw holds the window's thread 100 ms or more, or a draw is lost.
// Usage: record_lock_bench [--hold SECONDS] [--every MILLISECONDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/live_record.h"
#include "base/sqlite_database.h"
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

}  // namespace

int main(int argc, char** argv) {
    int holdSeconds = 10;
    int everyMs = 250;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--hold") == 0) holdSeconds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--every") == 0) everyMs = std::max(1, std::atoi(argv[i + 1]));
    }
    veltra::test::TempDir dir;
    const auto data = dir.Path() / "data";
    veltra::test::ManualClock clock;
    clock.now = kNow;
    veltra::LiveRecord record(clock, kBeijing);
    record.Open(data, veltra::DrawClass::kReal);
    record.WaitIdle();
    record.TakeResults();
    if (!record.Available()) {
        std::fprintf(stderr, "record: %s\n", record.Problem().c_str());
        return 2;
    }

    std::string error;
    auto other = veltra::SqliteDatabase::Open((data / veltra::kRecordFileName).string(),
                                              veltra::SqliteDatabase::Mode::kReadWrite, &error);
    if (!other || !other->Execute("BEGIN EXCLUSIVE")) return 2;
    const auto locked = Clock::now();
    const auto release = locked + std::chrono::seconds(holdSeconds);

    std::string period = "20261211010";
    int draws = 0;
    double slowest = 0, total = 0;
    const auto liveDraw = [&] {
        period = veltra::PeriodAfter(period, 1, 82);
        veltra::DrawRecord draw;
        draw.period = period;
        draw.drawTime = "2026-12-11 10:10:00";
        draw.numbers = "1,2,3";
        const auto start = Clock::now();
        record.TakeLiveDraw(draw, {}, 82);
        record.TakeResults();
        const std::string line = record.RecordLine("和值大小", "和值大小", 1);
        const veltra::RecordView view = record.View(false);
        const double ms = Ms(Clock::now() - start);
        slowest = std::max(slowest, ms);
        total += ms;
        ++draws;
    };
    while (Clock::now() < release) {
        liveDraw();
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    }
    const int lockedDraws = draws;
    if (!other->Execute("COMMIT")) return 2;
    const auto freed = Clock::now();
    other.reset();
    liveDraw();  // the first draw after: the waiting ones are written with it
    record.WaitIdle();
    const double caughtUp = Ms(Clock::now() - freed);
    record.TakeResults();
    const std::optional<int64_t> stored = record.Store().DrawCount();

    std::printf(
        "lock held %d s: %d live draws, the window's thread spent at most %.2f ms "
        "(mean %.2f ms) on the record per draw\n",
        holdSeconds, lockedDraws, slowest, total / draws);
    std::printf("after the lock was let go: %lld of %d draws in the record %.0f ms later\n",
                static_cast<long long>(stored.value_or(-1)), draws, caughtUp);
    return slowest < 100 && stored == draws ? 0 : 1;
}
