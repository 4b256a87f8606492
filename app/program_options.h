// The program's command line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/xdg_directories.h"

namespace veltra {

struct ProgramOptions {
    bool headless = false;      // the terminal view even when a display is there
    bool acceptUpdate = false;  // accept an offered update without asking
    bool verbose = false;       // the window system's own warnings on standard error
    bool notify = false;        // a notification (the terminal's bell) on every live draw
    std::string dataDirectory;  // --data-dir: where the record is kept
    std::string server;         // replaces both endpoints for this run
    std::string fallback;       // the endpoint tried when the main one fails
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
// The same for a --fallback value; a bare address gets the path "/".
std::string FallbackEndpointFor(const std::string& fallback);

struct Endpoints {
    std::string main;
    std::string fallback;  // empty: none
};

// The endpoints of a run. Without --server the build's own pair; --server replaces
// both, so no address the user did not name is tried (another local user could
// listen on the build's fallback). --fallback names the fallback either way.
Endpoints EndpointsFor(const ProgramOptions& options, const std::string& builtInMain,
                       const std::string& builtInFallback);

// Where the record is kept without --data-dir: $XDG_DATA_HOME/veltra-jlk3, or
// $HOME/.local/share/veltra-jlk3 when that is unset or not absolute; empty when
// neither is known.
std::string DefaultDataDirectory(const EnvironmentReader& environment);

// True when the desktop window can open: DISPLAY or WAYLAND_DISPLAY is set, or
// QT_QPA_PLATFORM names a platform that needs neither (offscreen, vnc, ...). A
// QT_QPA_PLATFORM of xcb without DISPLAY, or of wayland without WAYLAND_DISPLAY, does
// not count: the toolkit would abort, and the terminal view serves instead. A list
// ("wayland;xcb") counts when any platform in it can start.
bool DisplayAvailable(const EnvironmentReader& environment);

inline constexpr const char* kProgramUsage =
    "用法: Veltra吉林快3平刷和值大小 [--headless] [--server URL] [--fallback URL] "
    "[--accept-update]\n"
    "                               [--data-dir DIR] [--notify] [--verbose]\n"
    "  --headless       在终端中运行（没有图形显示时自动使用）\n"
    "  --server URL     本次运行使用的应用服务器地址，例如 http://127.0.0.1:19300/appinit.php\n"
    "                   （只连接这一个地址，除非另用 --fallback 指定备用地址）\n"
    "  --fallback URL   主地址连接失败时使用的备用地址，例如 http://127.0.0.1:19200/\n"
    "  --accept-update  有新版本时直接接受更新\n"
    "  --data-dir DIR   实盘记录 record.db 所在目录（默认 $XDG_DATA_HOME/veltra-jlk3/）\n"
    "  --notify         每次新开奖都提醒（终端中响铃）\n"
    "  --verbose        在标准错误上显示图形界面库的警告\n"
    "  --update-error TEXT  更新器用：启动时显示上次更新失败的原因\n"
    "  --help           显示本说明\n"
    "  --version        显示版本\n";

}  // namespace veltra
