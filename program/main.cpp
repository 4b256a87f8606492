// Entry point of the program: the terminal view on the headless window system when
// there is no display (or --headless), the desktop window otherwise, loaded from its
// module only then (a missing or broken module falls back to the terminal view). A
// build without Qt (WITH_GUI=OFF) has the terminal view only.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/application.h"
#include "app/install_layout.h"
#include "app/product_profile.h"
#include "app/program_options.h"
#include "app/startup_report.h"
#include "platform/clock.h"
#include "faces/headless/headless_window_system.h"
#include "faces/headless/terminal_view.h"
#include "platform/process_launcher.h"
#include "server/http_transport.h"
#include "updater/carried_updater.h"

#ifdef VELTRA_WITH_GUI
#include <optional>

#include "app/product_profile.h"
#include "program/desktop_face_loader.h"
#endif

#ifndef VELTRA_SERVER_HOST
#define VELTRA_SERVER_HOST "127.0.0.1"
#endif
// The build's fallback endpoint; empty: none.
#ifndef VELTRA_FALLBACK_URL
#define VELTRA_FALLBACK_URL "http://127.0.0.1:19200/"
#endif

namespace {

std::filesystem::path ExecutableDirectory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error);
    return self.parent_path();
}

veltra::Environment MakeEnvironment(const veltra::ProgramOptions& options) {
    std::error_code error;
    veltra::Environment environment;
    environment.currentDirectory = std::filesystem::current_path(error);
    environment.executableDirectory = ExecutableDirectory();
    const veltra::Endpoints endpoints = veltra::EndpointsFor(
        options, std::string("http://") + VELTRA_SERVER_HOST + ":19300/appinit.php",
        VELTRA_FALLBACK_URL);
    environment.mainEndpoint = endpoints.main;
    environment.fallbackEndpoint = endpoints.fallback;
    // An installed program keeps its settings in the user's configuration directory
    // and takes updates from the package manager; a build-tree run works where it
    // was started.
    environment.installed = !veltra::RunsFromBuildTree(environment.executableDirectory);
    if (environment.installed) {
        const std::filesystem::path settings = veltra::InstalledSettingsDirectory(std::getenv);
        if (!settings.empty()) {
            std::filesystem::create_directories(settings, error);
            environment.currentDirectory = settings;
        }
    }
    environment.dataDirectory = options.dataDirectory.empty()
                                    ? veltra::DefaultDataDirectory(std::getenv)
                                    : options.dataDirectory;
    environment.notifyAlways = options.notify;
    environment.backfillHistory = true;
    environment.programOptions = options.forwarded;
    environment.updateError = options.updateError;
    environment.writeUpdater = [](const std::filesystem::path& path) {
        return veltra::WriteCarriedUpdater(path);
    };
    return environment;
}

int RunHeadless(const veltra::ProgramOptions& options) {
    veltra::HeadlessWindowSystem windows;
    veltra::TerminalView view(windows, std::cout, isatty(STDOUT_FILENO) != 0, std::cin,
                              isatty(STDIN_FILENO) != 0, options.acceptUpdate);
    veltra::TerminalView::InstallSignalHandlers();
    view.Attach();
    // Keys only where a user types and reads: on a terminal at both ends.
    if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) view.EnableKeys(STDIN_FILENO);
    veltra::SystemClock clock;
    veltra::SystemProcessLauncher launcher;
    // Ctrl+C ends a call under way within a fraction of a second.
    veltra::HttpTransport::Limits limits;
    limits.cancel = veltra::TerminalView::InterruptFlag();
    const veltra::HttpTransport transport(limits);
    const veltra::Environment environment = MakeEnvironment(options);
    veltra::Application application(windows, clock, launcher, transport, environment);
    const int code = application.Run();
    view.Flush();
    const veltra::StartupReport report =
        veltra::ReportStartupEnd(application.State().startupFailure, environment, code);
    std::cerr << report.text << std::flush;
    return report.exitCode;
}

#ifdef VELTRA_WITH_GUI
// The desktop window, from its module; nullopt when the module cannot be used (the
// reason is on standard error, and the terminal view runs instead).
std::optional<int> RunDesktop(const veltra::ProgramOptions& options, char* programName) {
    veltra::DesktopFaceOptions faceOptions;
    faceOptions.programName = programName;
    faceOptions.applicationName = veltra::ThisProduct().applicationName;
    faceOptions.verbose = options.verbose;
    // VELTRA_REPORT_FIRST_PAINT: each window's first paint is reported on standard
    // error with the monotonic clock, for the start-up figures.
    faceOptions.reportFirstPaint = std::getenv("VELTRA_REPORT_FIRST_PAINT") != nullptr;
    const veltra::LoadedDesktopFace loaded =
        veltra::LoadDesktopFace(ExecutableDirectory(), faceOptions);
    if (!loaded.face) {
        std::cerr << "the desktop window cannot be opened (" << loaded.error
                  << "); running in the terminal view" << std::endl;
        return std::nullopt;
    }
    veltra::SystemClock clock;
    veltra::SystemProcessLauncher launcher;
    const veltra::HttpTransport transport;
    veltra::Application program(loaded.face->Windows(), clock, launcher, transport,
                                MakeEnvironment(options));
    return program.Run();
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const veltra::ProgramOptionsResult parsed =
        veltra::ParseProgramOptions({argv + 1, argv + argc});
    if (parsed.help) {
        std::cout << veltra::kProgramUsage;
        return 0;
    }
    if (parsed.version) {
        const veltra::ProductProfile product = veltra::ThisProduct();
        std::cout << product.programName << " " << product.version << "\n";
        return 0;
    }
    if (!parsed.ok) {
        std::cerr << parsed.error << "\n" << veltra::kProgramUsage;
        return 2;
    }
#ifdef VELTRA_WITH_GUI
    if (!parsed.options.headless && veltra::DisplayAvailable(std::getenv)) {
        if (const std::optional<int> code = RunDesktop(parsed.options, argv[0])) return *code;
    }
#endif
    return RunHeadless(parsed.options);
}
