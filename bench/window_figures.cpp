// The desktop window's figures beside an empty Qt window of the same size, in one
// run on a private Xvfb display against the local application server on loopback:
//   - process start to the main window's first paint (median of several starts),
//   - CPU used over an idle stretch of the countdown (percent of one core),
//   - the peak resident memory (VmHWM) at the end of that stretch.
// Usage: window_figures [--starts N] [--idle-seconds S] [--program PATH]
// (--program: another build's program, to compare builds on the same machine)
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/app_server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watched_process.h"
#include "tests/support/xvfb_display.h"

namespace {

using veltra::test::Child;
using veltra::test::End;
using veltra::test::Median;
using veltra::test::Watch;

Child Spawn(const std::vector<std::string>& args, const std::string& directory) {
    return veltra::test::Spawn(args, directory, Watch::kError);
}

// Waits (at most 30 s) for "first-paint <window> <ns>" on standard error and returns
// the ns, or -1. The program writes the line in one write, so it arrives whole.
int64_t FirstPaint(Child& child, const std::string& window) {
    const std::string key = "first-paint " + window + " ";
    if (veltra::test::WaitForText(child, {key}) < 0) return -1;
    return std::stoll(child.text.substr(child.text.find(key) + key.size()));
}

double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long PeakKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int starts = 9;
    int idleSeconds = 60;
    std::string programPath = VELTRA_PROGRAM;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--program") programPath = argv[i + 1];
        if (std::string(argv[i]) == "--starts") starts = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--idle-seconds") idleSeconds = std::atoi(argv[i + 1]);
    }
    veltra::test::XvfbDisplay display;
    if (!display.Running()) {
        std::cerr << display.Error() << "\n";
        return 1;
    }
    veltra::test::TempDir work;
    std::filesystem::create_directories(work.Path() / "runtime");
    std::filesystem::permissions(work.Path() / "runtime", std::filesystem::perms::owner_all);
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_RUNTIME_DIR", (work.Path() / "runtime").c_str(), 1);
    setenv("VELTRA_REPORT_FIRST_PAINT", "1", 1);
    // The program's record goes to the work directory, not the user's data directory.
    setenv("XDG_DATA_HOME", (work.Path() / "data").c_str(), 1);
    // A day with one draw an hour: no draw falls into the idle stretch.
    veltra::test::AppServerProcess server({"--interval", "3600"});
    if (!server.Running()) {
        std::cerr << server.Error() << "\n";
        return 1;
    }
    const std::vector<std::string> empty = {VELTRA_EMPTY_WINDOW};
    const std::vector<std::string> program = {programPath, "--server", server.MainUrl()};
    const std::string dir = work.Path().string();

    // Start-up, alternating the two so that both see the same machine.
    std::vector<double> emptyMs, programMs, loadingMs;
    for (int i = 0; i < starts; ++i) {
        for (const bool isProgram : {false, true}) {
            Child child = Spawn(isProgram ? program : empty, dir);
            // The program's loading window comes first, then its main window.
            const int64_t loadingShown = isProgram ? FirstPaint(child, "载入窗口") : 0;
            const int64_t shown = FirstPaint(child, isProgram ? "主窗口" : "empty");
            const int64_t started = child.started;
            const std::string said = child.text;
            End(child);
            if (shown < 0) {
                std::cerr << (isProgram ? "the program" : "the empty window") << " did not show\n"
                          << said;
                return 1;
            }
            (isProgram ? programMs : emptyMs).push_back(static_cast<double>(shown - started) / 1e6);
            if (isProgram && loadingShown > 0) {
                loadingMs.push_back(static_cast<double>(loadingShown - started) / 1e6);
            }
        }
    }

    // Idle: both side by side, from a little after they are shown.
    Child idleEmpty = Spawn(empty, dir);
    Child idleProgram = Spawn(program, dir);
    if (FirstPaint(idleEmpty, "empty") < 0 || FirstPaint(idleProgram, "主窗口") < 0) {
        std::cerr << "a window did not show\n";
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double emptyCpu0 = CpuSeconds(idleEmpty.pid), programCpu0 = CpuSeconds(idleProgram.pid);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double emptyCpu = CpuSeconds(idleEmpty.pid) - emptyCpu0;
    const double programCpu = CpuSeconds(idleProgram.pid) - programCpu0;
    const long emptyPeak = PeakKiB(idleEmpty.pid), programPeak = PeakKiB(idleProgram.pid);
    End(idleEmpty);
    End(idleProgram);

    const double emptyStart = Median(emptyMs), programStart = Median(programMs);
    const double loadingStart = Median(loadingMs);
    std::printf("%-28s %14s %14s %10s\n", "figure", "empty window", "program", "ratio/diff");
    std::printf("%-28s %11.1f ms %11.1f ms %9.2fx\n", "start to loading window shown", emptyStart,
                loadingStart, loadingStart / emptyStart);
    std::printf("%-28s %11.1f ms %11.1f ms %9.2fx\n", "start to main window shown", emptyStart,
                programStart, programStart / emptyStart);
    std::printf("%-28s %10.1f MiB %10.1f MiB %+6.1f MiB\n", "peak resident memory",
                emptyPeak / 1024.0, programPeak / 1024.0, (programPeak - emptyPeak) / 1024.0);
    std::printf("%-28s %12.3f %% %12.3f %%\n",
                ("CPU over " + std::to_string(idleSeconds) + " s idle").c_str(),
                100 * emptyCpu / idleSeconds, 100 * programCpu / idleSeconds);
    std::printf("(start-up: median of %d starts each; CPU in percent of one core)\n", starts);
    return 0;
}
