// The terminal view's closing words after a failed start-up.
#include "app/startup_report.h"

#include <system_error>

#include "app/install_layout.h"

namespace veltra {

// An installed program uses InstalledServerCommand; otherwise it looks in the executable
// directory's parent.
std::string LocalServerCommand(const Environment& environment) {
    if (environment.installed) return InstalledServerCommand(environment.executableDirectory);
    // The build tree: build/appserver/appserver next to build/program/.
    const std::filesystem::path beside =
        environment.executableDirectory.parent_path() / "appserver" / "appserver";
    std::error_code error;
    // The error_code overload makes a failed check yield false instead of throwing, and the bare
    // name is used.
    return std::filesystem::is_regular_file(beside, error) ? beside.string() : "appserver";
}

StartupReport ReportStartupEnd(StartupFailure failure, const Environment& environment,
                               int exitCode) {
    // The exit code starts as the one passed in; only the unreachable-server and missing-draws
    // cases replace it with 1.
    StartupReport report{exitCode, {}};
    switch (failure) {
        case StartupFailure::kServerUnreachable:
            report.exitCode = 1;
            report.text = "没有应用服务器应答 (no application server answered)。已尝试 (tried):\n";
            report.text += "  " + environment.mainEndpoint + "\n";
            // The fallback line appears only when a fallback endpoint was in use.
            if (!environment.fallbackEndpoint.empty()) {
                report.text += "  " + environment.fallbackEndpoint + "\n";
            }
            report.text += "启动本地应用服务器 (start the local application server): " +
                           LocalServerCommand(environment) +
                           "\n或用 --server URL 指定服务器 (or name one with --server URL)。\n";
            break;
        case StartupFailure::kDrawsUnavailable:
            report.exitCode = 1;
            report.text = "无法获取开奖数据，程序结束 (the draws could not be fetched)。\n";
            break;
        case StartupFailure::kUpdateDeclined:
            report.text =
                "未更新，程序结束 (update declined)。用 --accept-update 可直接接受更新。\n";
            break;
        // No failure or an interruption adds no text and keeps the given exit code.
        case StartupFailure::kNone:
        case StartupFailure::kInterrupted:
            break;
    }
    return report;
}

}  // namespace veltra
