// The headless program's start-up as whole processes against the local application
// server on loopback: from exec to the first complete screen (the terminal view's
// first lines with the plan and the history), median of several starts, beside
// "--help" (loading and relocating the program alone; also its CPU time, which the
// load of a shared machine disturbs less than the wall-clock time), with the shared libraries the
// process has mapped at its first screen. --compare PATH measures another build of the
// program in the same run, alternating the two starts.
// Usage: startup_figures [--starts N] [--compare PATH] [--list]
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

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

size_t Count(const std::set<std::string>& libraries, const std::string& part) {
    size_t n = 0;
    for (const std::string& library : libraries) n += library.find(part) != std::string::npos;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int starts = 15;
    bool list = false;
    std::vector<Figures> programs(1);
    programs[0].program = VELTRA_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--starts" && i + 1 < argc) starts = std::atoi(argv[++i]);
        if (arg == "--compare" && i + 1 < argc) programs.push_back({argv[++i], {}, {}, {}, {}});
        if (arg == "--list") list = true;
    }
    TempDir work;
    AppServerProcess server({"--interval", "3600"});
    if (!server.Running()) {
        std::cerr << server.Error() << "\n";
        return 1;
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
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
