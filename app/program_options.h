// The program's command line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

struct ProgramOptions {
    bool headless = false;      // the terminal view even when a display is there
    bool acceptUpdate = false;  // accept an offered update without asking
    std::string server;         // replaces the main endpoint for this run
    std::string updateError;    // --update-error: why the last update failed
    // The options to start the program again with after an update: all of them but
    // --accept-update (the user answers the next offer) and --update-error.
    std::vector<std::string> forwarded;
};

struct ProgramOptionsResult {
    bool ok = false;
    bool help = false;
    bool version = false;
    ProgramOptions options;
    std::string error;
};

ProgramOptionsResult ParseProgramOptions(const std::vector<std::string>& args);

// The main endpoint's address for a --server value: a bare http(s)://host[:port]
// gets the initialisation path; an address with a path is taken as it is. Empty
// when the value is no web address.
std::string MainEndpointFor(const std::string& server);

// Reads one environment variable; null when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// True when the desktop window can open: DISPLAY or WAYLAND_DISPLAY is set, or
// QT_QPA_PLATFORM names a platform that needs neither (offscreen, vnc, ...). A
// QT_QPA_PLATFORM of xcb without DISPLAY, or of wayland without WAYLAND_DISPLAY, does
// not count: the toolkit would abort, and the terminal view serves instead. A list
// ("wayland;xcb") counts when any platform in it can start.
bool DisplayAvailable(const EnvironmentReader& environment);

inline constexpr const char* kProgramUsage =
    "用法: Veltra吉林快3平刷和值大小 [--headless] [--server URL] [--accept-update]\n"
    "  --headless       在终端中运行（没有图形显示时自动使用）\n"
    "  --server URL     本次运行使用的应用服务器地址，例如 http://127.0.0.1:19300/appinit.php\n"
    "  --accept-update  有新版本时直接接受更新\n"
    "  --update-error TEXT  更新器用：启动时显示上次更新失败的原因\n"
    "  --help           显示本说明\n"
    "  --version        显示版本\n";

}  // namespace veltra
