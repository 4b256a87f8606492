// The headless program's start-up as whole processes against the local application
// server on loopback: from exec to the first complete screen (the terminal view's
// first lines with the plan and the history), median of several starts, beside
// "--help" (loading and relocating the program alone), with the shared libraries the
// process has mapped at its first screen.
// Usage: startup_figures [--starts N] [--list]
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/app_server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watched_process.h"

int main(int argc, char** argv) {
    int starts = 15;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--starts" && i + 1 < argc) starts = std::atoi(argv[++i]);
        if (arg == "--list") list = true;
    }
    veltra::test::TempDir work;
    veltra::test::AppServerProcess server({"--interval", "3600"});
    if (!server.Running()) {
        std::cerr << server.Error() << "\n";
        return 1;
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    const std::string dir = work.Path().string();
    const std::vector<std::string> help = {VELTRA_PROGRAM, "--help"};
    const std::vector<std::string> program = {VELTRA_PROGRAM, "--headless", "--server",
                                              server.MainUrl()};

    std::vector<double> helpMs, screenMs;
    std::set<std::string> libraries;
    for (int i = 0; i < starts; ++i) {
        veltra::test::Child helped = veltra::test::Spawn(help, dir, veltra::test::Watch::Output);
        const int64_t ended = veltra::test::WaitForExit(helped);
        if (ended < 0) {
            std::cerr << "--help did not end\n";
            return 1;
        }
        helpMs.push_back(static_cast<double>(ended - helped.started) / 1e6);

        veltra::test::Child run = veltra::test::Spawn(program, dir, veltra::test::Watch::Output);
        // The first complete screen: the plan and the history rows in one write.
        const int64_t shown = veltra::test::WaitForText(run, {"计划：", "历史开奖："});
        if (i == 0) libraries = veltra::test::MappedLibraries(run.pid);
        const int64_t started = run.started;
        veltra::test::End(run);
        if (shown < 0) {
            std::cerr << "the program showed no screen\n";
            return 1;
        }
        screenMs.push_back(static_cast<double>(shown - started) / 1e6);
    }
    std::printf("%-40s %10.1f ms\n", "exec to the first complete screen",
                veltra::test::Median(screenMs));
    std::printf("%-40s %10.1f ms\n", "exec to the end of --help", veltra::test::Median(helpMs));
    std::printf("%-40s %10zu\n", "shared libraries mapped at that screen", libraries.size());
    size_t qt = 0;
    for (const std::string& library : libraries) qt += library.find("libQt") != std::string::npos;
    std::printf("%-40s %10zu\n", "of them Qt libraries", qt);
    std::printf("(median of %d starts each)\n", starts);
    if (list) {
        for (const std::string& library : libraries) std::printf("  %s\n", library.c_str());
    }
    return 0;
}
