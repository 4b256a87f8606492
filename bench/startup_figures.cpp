// The headless program's start-up as whole processes against the local application
// server on loopback: from exec to the first complete screen (the terminal view's
// first lines with the plan and the history), median of several starts, beside
// "--help" (loading and relocating the program alone; also its CPU time, which the
// load of a shared machine disturbs less than the wall-clock time), with the shared libraries the
// process has mapped at its first screen. --compare PATH measures another build of the
// program in the same run, alternating the two starts. --backfill compares instead
// starts on a record that lacks every day before today, so that the history is
// filled after the window is shown, with starts on the record that lacks nothing, in
// turns.
// Usage: startup_figures [--starts N] [--compare PATH] [--list] [--backfill]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/sqlite_database.h"
#include "tests/support/app_server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watched_process.h"

namespace {

using namespace veltra::test;

struct Figures {
    std::string program;
    std::vector<double> helpMs, helpCpuMs, screenMs;
    std::set<std::string> libraries;
};

// One start of each kind; false when the program did not get there.
bool Measure(Figures& f, const std::string& url, const std::string& dir) {
    Child helped = Spawn({f.program, "--help"}, dir, Watch::kOutput);
    const int64_t ended = WaitForExit(helped);
    if (ended < 0) return false;
    f.helpMs.push_back(static_cast<double>(ended - helped.started) / 1e6);
    f.helpCpuMs.push_back(helped.cpuMs);

    Child run = Spawn({f.program, "--headless", "--server", url}, dir, Watch::kOutput);
    // The first complete screen: the plan and the history rows in one write.
    const int64_t shown = WaitForText(run, {"计划：", "历史开奖："});
    if (f.libraries.empty()) f.libraries = MappedLibraries(run.pid);
    const int64_t started = run.started;
    End(run);
    if (shown < 0) return false;
    f.screenMs.push_back(static_cast<double>(shown - started) / 1e6);
    return true;
}

// exec to the first complete screen of one start on the record in dataDir; waits
// (untimed) for `after` when it is given. -1 when the program did not get there.
double ScreenMs(const std::string& program, const std::string& url, const std::string& dir,
                const std::string& dataDir, const std::string& after = {}) {
    Child run =
        Spawn({program, "--headless", "--server", url, "--data-dir", dataDir}, dir, Watch::kOutput);
    const int64_t shown = WaitForText(run, {"计划：", "历史开奖："});
    const bool rest = shown >= 0 && (after.empty() || WaitForText(run, {after}) >= 0);
    const int64_t started = run.started;
    End(run);
    return rest ? static_cast<double>(shown - started) / 1e6 : -1;
}

// Deletes every draw of the record in dataDir before the newest draw's day.
bool DeleteOldDays(const std::filesystem::path& dataDir) {
    std::string error;
    std::optional<veltra::SqliteDatabase> db = veltra::SqliteDatabase::Open(
        (dataDir / "record.db").string(), veltra::SqliteDatabase::Mode::kReadWrite, &error);
    const bool done =
        db && db->Execute(
                  "DELETE FROM draws WHERE period < (SELECT substr(max(period), 1, 8) "
                  "|| '000' FROM draws)");
    if (!done) std::cerr << "cannot thin the record: " << (db ? db->LastError() : error) << "\n";
    return done;
}

// Starts with a history backfill to do beside starts without one, in turns.
int BackfillFigures(const std::string& program, int starts) {
    TempDir work;
    AppServerProcess server;
    if (!server.Running()) {
        std::cerr << server.Error() << "\n";
        return 1;
    }
    const std::string dir = work.Path().string();
    const std::string complete = (work.Path() / "complete").string();
    const std::string started = "补齐历史：";
    if (ScreenMs(program, server.MainUrl(), dir, complete, "补齐历史：向服务器取得") < 0) {
        std::cerr << program << " did not fill the history\n";
        return 1;
    }
    std::vector<double> fresh, filled;
    for (int i = 0; i < starts; ++i) {
        // The same record without the days before today: the backfill has 29 days to
        // ask for, and the record file is not new either.
        const std::filesystem::path lacking = work.Path() / ("lacking" + std::to_string(i));
        std::filesystem::copy(complete, lacking);
        if (!DeleteOldDays(lacking)) return 1;
        for (int turn = 0; turn < 2; ++turn) {
            // Which kind goes first alternates from one round to the next.
            const bool backfill = (turn == 0) == (i % 2 == 0);
            const double ms = backfill ? ScreenMs(program, server.MainUrl(), dir, lacking, started)
                                       : ScreenMs(program, server.MainUrl(), dir, complete);
            if (ms < 0) {
                std::cerr << program << " showed no screen (or no backfill)\n";
                return 1;
            }
            (backfill ? fresh : filled).push_back(ms);
        }
    }
    const double with = Median(fresh);
    const double without = Median(filled);
    std::printf("%s\n", program.c_str());
    std::printf("  %-52s %8.1f ms\n", "exec to the first complete screen, backfill to do", with);
    std::printf("  %-52s %8.1f ms\n", "exec to the first complete screen, nothing missing",
                without);
    std::printf("  %-52s %8.3f (target: at most 1.10)\n", "ratio", with / without);
    std::printf("(median of %d starts each, in turns)\n", starts);
    return with <= 1.10 * without ? 0 : 1;
}

size_t Count(const std::set<std::string>& libraries, const std::string& part) {
    size_t n = 0;
    for (const std::string& library : libraries) n += library.find(part) != std::string::npos;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int starts = 15;
    bool list = false;
    bool backfill = false;
    std::vector<Figures> programs(1);
    programs[0].program = VELTRA_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--starts" && i + 1 < argc) starts = std::atoi(argv[++i]);
        if (arg == "--compare" && i + 1 < argc) programs.push_back({argv[++i], {}, {}, {}, {}});
        if (arg == "--list") list = true;
        if (arg == "--backfill") backfill = true;
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    if (backfill) return BackfillFigures(programs[0].program, starts);
    TempDir work;
    AppServerProcess server({"--interval", "3600"});
    if (!server.Running()) {
        std::cerr << server.Error() << "\n";
        return 1;
    }
    // The programs' record goes to the work directory, not the user's data directory.
    setenv("XDG_DATA_HOME", (work.Path() / "data").c_str(), 1);
    for (int i = 0; i < starts; ++i) {
        for (Figures& f : programs) {
            if (!Measure(f, server.MainUrl(), work.Path().string())) {
                std::cerr << f.program << " showed no screen\n";
                return 1;
            }
        }
    }
    for (const Figures& f : programs) {
        std::printf("%s\n", f.program.c_str());
        std::printf("  %-40s %8.1f ms\n", "exec to the first complete screen", Median(f.screenMs));
        std::printf("  %-40s %8.1f ms\n", "exec to the end of --help", Median(f.helpMs));
        std::printf("  %-40s %8.1f ms\n", "CPU time of --help (user + system)",
                    Median(f.helpCpuMs));
        std::printf("  %-40s %8zu (Qt: %zu)\n", "shared libraries mapped at that screen",
                    f.libraries.size(), Count(f.libraries, "libQt"));
        if (list) {
            for (const std::string& library : f.libraries) std::printf("    %s\n", library.c_str());
        }
    }
    std::printf("(median of %d starts each, alternating)\n", starts);
    return 0;
}
