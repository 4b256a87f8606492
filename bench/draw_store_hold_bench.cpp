// Reads of the draw store while another process holds its write lock, as an import or
// a feed does: THREADS threads ask a StoreDrawSource for the newest draw, select_draw
// of 50, the newest day's draws and a day older than the source keeps in memory, for
// the whole time a child process holds BEGIN EXCLUSIVE with a write not yet committed.
// Prints the calls answered, the 99th percentile and the slowest call, and the calls
// that answered nothing.
// Usage: draw_store_hold_bench [HOLD_SECONDS (10)] [THREADS (4)]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "appserver/draw_import.h"
#include "appserver/draw_store.h"
#include "appserver/fixed_offset_zone.h"
#include "appserver/store_draw_source.h"
#include "base/civil_time.h"
#include "base/draw_day.h"
#include "base/sqlite_database.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

// 1220 days of 82 draws each.
constexpr int kDays = 1220;  // 100,040 draws

// Each day from 2016-01-01 gets serials 1 to 82, all stamped 09:00:00 on that day. The three
// numbers are derived from the serial and the day, and the seed comes from DerivedSeed on the
// period and numbers.
std::vector<DrawRow> Draws() {
    std::vector<DrawRow> rows;
    for (int day = 0; day < kDays; ++day) {
        const CivilTime date = CivilFromDays(DaysFromCivil(2016, 1, 1) + day);
        for (int serial = 1; serial <= 82; ++serial) {
            char period[16];
            std::snprintf(period, sizeof period, "%s%03d", CompactDate(date).c_str(), serial);
            const std::string numbers = std::to_string(1 + serial % 6) + "," +
                                        std::to_string(1 + day % 6) + "," +
                                        std::to_string(1 + (serial + day) % 6);
            rows.push_back(DrawRow{"jlk3", period, FormatDateTime(date).substr(0, 10) + " 09:00:00",
                                   numbers,
                                   std::to_string(DrawImport::DerivedSeed(period, numbers))});
        }
    }
    return rows;
}

// Fills the store, forks a child that takes the exclusive lock, and has the threads read through a
// second store until the child exits. Returns 0 only when the setup worked and the child ended
// cleanly.
int Run(int holdSeconds, int threads) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "draws.sqlite").string();
    std::string error;
    std::optional<DrawStore> writer = DrawStore::Open(path, &error);
    if (!writer || !writer->Add(Draws(), "bench", 0).ok) {
        std::fprintf(stderr, "cannot fill the store: %s\n", error.c_str());
        return 1;
    }
    // The child writes one byte only after BEGIN EXCLUSIVE and its insert have succeeded. The
    // parent blocks reading that byte, so no timed call starts before the lock is held.
    int ready[2];
    if (pipe(ready) != 0) return 1;
    const pid_t holder = fork();
    if (holder == 0) {
        // The child never reads the pipe, so it closes its read end.
        close(ready[0]);
        std::optional<SqliteDatabase> other =
            SqliteDatabase::Open(path, SqliteDatabase::Mode::kReadWrite, &error);
        // The inserted row's date, 2029-01-01, lies after every generated day, the last of which
        // falls in 2019. It stays uncommitted for the whole hold.
        if (!other || !other->Execute("BEGIN EXCLUSIVE; INSERT INTO draws VALUES ('20290101001',"
                                      " '2029-01-01 09:00:00', '1,1,1', 1, 'holder', 0)")) {
            // _exit skips atexit handlers and the flushing of stdio buffers the child copied from
            // the parent.
            _exit(1);
        }
        if (write(ready[1], "x", 1) != 1) _exit(1);
        std::this_thread::sleep_for(std::chrono::seconds(holdSeconds));
        // The commit ends the hold, and the child's exit is what the parent's waitpid waits for.
        other->Execute("COMMIT");
        _exit(0);
    }
    // With its write end closed, the parent's read returns 0 instead of blocking forever if the
    // child exits without writing.
    close(ready[1]);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) {
        std::fprintf(stderr, "the holder did not take the lock\n");
        return 1;
    }
    // The reader opens its own connection only after the lock is taken.
    std::optional<DrawStore> reader = DrawStore::Open(path, &error);
    if (!reader) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    SystemClock clock;
    const StoreDrawSource source(
        std::move(*reader), DrawTimetable(), zone, clock,
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    // A single now is shared by every call, so each answer is measured against the same moment.
    const int64_t now = clock.NowUnixSeconds();
    const CivilTime newestDay = CivilFromDays(DaysFromCivil(2016, 1, 1) + kDays - 1);
    const CivilTime oldDay = CivilFromDays(DaysFromCivil(2016, 1, 1) + 100);

    // Threads share the stop flag and the empty count as atomics. They merge their latencies under
    // the mutex only once, when they finish.
    std::atomic<bool> holding{true};
    std::atomic<int64_t> empty{0};
    std::mutex mutex;
    std::vector<double> latencies;  // microseconds
    std::vector<std::thread> askers;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t) {
        askers.emplace_back([&, t] {
            std::vector<double> mine;
            // Starting i at t puts threads out of phase across the four calls; with four threads,
            // each one starts on a different kind.
            for (int i = t; holding.load(); ++i) {
                const auto begin = std::chrono::steady_clock::now();
                bool answered = true;
                switch (i % 4) {
                    case 0:
                        answered = !source.Newest(now).period.empty();
                        break;
                    case 1:
                        answered = source.Recent(now, 50).size() == 50;
                        break;
                    case 2:
                        answered = source.OnDate(now, newestDay).size() == 82;
                        break;
                    default:
                        answered = source.OnDate(now, oldDay).size() == 82;
                        break;
                }
                // Every call's time is recorded, whether it answered or not.
                mine.push_back(std::chrono::duration<double, std::micro>(
                                   std::chrono::steady_clock::now() - begin)
                                   .count());
                if (!answered) ++empty;
            }
            std::lock_guard<std::mutex> lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    int status = 0;
    // Blocks for the hold. Clearing the flag afterwards lets each thread finish its current call
    // and stop.
    waitpid(holder, &status, 0);
    holding = false;
    for (std::thread& asker : askers) asker.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    // The index is size * 99 / 100, so 1000 sorted calls give index 990.
    const double p99 = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100];
    const double slowest = latencies.empty() ? 0 : latencies.back();
    std::printf(
        "write lock held %.1f s by another process; %d threads; %zu calls answered "
        "(%.0f/s), %lld answered nothing; p99 %.0f us, slowest %.0f us\n",
        seconds, threads, latencies.size(), static_cast<double>(latencies.size()) / seconds,
        static_cast<long long>(empty.load()), p99, slowest);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace veltra

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number.
    const int hold = argc > 1 ? std::atoi(argv[1]) : 10;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
    return veltra::Run(hold, threads);
}
