// The program's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltra {

struct ProgramOptions {
    bool headless = false;      // the terminal view even when a display is there
    bool acceptUpdate = false;  // accept an offered update without asking
    bool verbose = false;       // the window system's own warnings on standard error
    std::string server;         // replaces both endpoints for this run
    std::string fallback;       // the endpoint tried when the main one fails
};

struct ProgramOptionsResult {
    bool ok = false;
    bool help = false;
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

inline constexpr const char* kProgramUsage =
    "用法: Veltra吉林快3平刷和值大小 [--headless] [--server URL] [--fallback URL] "
    "[--accept-update]\n"
    "                               [--verbose]\n"
    "  --headless       在终端中运行（没有图形显示时自动使用）\n"
    "  --server URL     本次运行使用的应用服务器地址，例如 http://127.0.0.1:19300/appinit.php\n"
    "                   （只连接这一个地址，除非另用 --fallback 指定备用地址）\n"
    "  --fallback URL   主地址连接失败时使用的备用地址，例如 http://127.0.0.1:19200/\n"
    "  --accept-update  有新版本时直接接受更新\n"
    "  --verbose        在标准错误上显示图形界面库的警告\n";

}  // namespace veltra
