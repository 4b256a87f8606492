// The history backfill against the local application server on loopback: the whole
// program in-process on the headless window system, started on a fresh record at
// 23:00 (every draw of the day drawn), so that 30 days of 82 draws (2,460) are to be
// held; timed from the main window shown to the record holding them all. Then a
// second start on the same record, which must ask the server nothing ("/stats"
// counts the select_draw_date calls). Exits non-zero when a fresh backfill takes 3 s
// or more (median), holds another number of draws, or the second start asks.
// Usage: history_backfill_bench [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/settings_file.h"
#include "faces/headless/headless_window_system.h"
#include "tests/support/app_server_process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace veltra;
using Steady = std::chrono::steady_clock;

constexpr int64_t k2300 = 1797001200;  // 2026-12-11 23:00:00 at UTC+8
constexpr int64_t kThirtyDays = 30 * 82;

struct NoLaunch : ProcessLauncher {
    bool Launch(const std::string&, const std::vector<std::string>&) override { return true; }
};

int64_t SelectDrawDateCalls(const test::AppServerProcess& server) {
    const HttpTransport reader;
    const auto stats =
        nlohmann::json::parse(reader.PlainGet(server.MainBase() + "/stats"), nullptr, false);
    return stats.is_object() ? stats.value("select_draw_date", int64_t{-1}) : -1;
}

struct Run {
    double ms = 0;            // window shown to the backfill finished
    int64_t stored = 0;       // draws in the record then
    bool backfilled = false;  // there was something to ask
};

Run Start(const test::AppServerProcess& server, const std::filesystem::path& work) {
    test::ManualClock clock;
    clock.now = k2300;
    NoLaunch launcher;
    const HttpTransport transport;
    Environment environment{work,    work,        server.MainUrl(), server.FallbackUrl(),
                            nullptr, std::nullopt};
    environment.dataDirectory = work / "data";
    environment.backfillHistory = true;
    HeadlessWindowSystem windows;
    Application application(windows, clock, launcher, transport, environment);
    Run run;
    int exitCode = 0;
    if (!application.Start(exitCode) || !application.Backfill()) return run;
    const auto shown = Steady::now();
    windows.ProcessPendingEvents();  // the first turn of the loop starts the backfill
    application.Backfill()->WaitFinished();
    run.ms = std::chrono::duration<double, std::milli>(Steady::now() - shown).count();
    run.backfilled = application.Backfill()->Progress().started;
    application.Record().WaitIdle();
    application.Record().TakeResults();
    run.stored = application.Record().Store().DrawCount().value_or(-1);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    test::AppServerProcess server({"--now", std::to_string(k2300)});
    if (!server.Running()) {
        std::fprintf(stderr, "%s\n", server.Error().c_str());
        return 2;
    }
    std::vector<double> times;
    bool ok = true;
    test::TempDir last;
    for (int i = 0; i < runs; ++i) {
        test::TempDir work;
        const Run run = Start(server, work.Path());
        if (!run.backfilled || run.stored != kThirtyDays) {
            std::fprintf(stderr, "fresh start %d: %lld draws held, expected %lld\n", i + 1,
                         static_cast<long long>(run.stored), static_cast<long long>(kThirtyDays));
            ok = false;
        }
        times.push_back(run.ms);
        if (i + 1 == runs)
            std::filesystem::copy(work.Path(), last.Path(),
                                  std::filesystem::copy_options::recursive);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf(
        "fresh 30-day backfill (%lld draws), window shown to all held: median %.0f ms, "
        "fastest %.0f ms, slowest %.0f ms (%d runs; target: under 3000 ms)\n",
        static_cast<long long>(kThirtyDays), median, times.front(), times.back(), runs);

    const int64_t before = SelectDrawDateCalls(server);
    const Run again = Start(server, last.Path());
    const int64_t calls = SelectDrawDateCalls(server) - before;
    std::printf(
        "second start on the filled record: %lld select_draw_date calls (target: 0), "
        "%lld draws held\n",
        static_cast<long long>(calls), static_cast<long long>(again.stored));
    ok = ok && median < 3000 && calls == 0 && !again.backfilled && again.stored == kThirtyDays;
    return ok ? 0 : 1;
}
