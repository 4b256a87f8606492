// The update check.
#include "app/update_check.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

#include "app/process_exit.h"
#include "app/startup_report.h"

namespace veltra {

float VersionNumber(std::string_view text) {
    size_t start = 0;
    while (start < text.size() &&
           (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    size_t end = start;
    while (end < text.size() && (text[end] >= '0' && text[end] <= '9')) ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && (text[end] >= '0' && text[end] <= '9')) ++end;
    }
    if (end - start < 2 && (end == start || text[start] == '.')) return 0.0f;
    // from_chars reads a point whatever the locale: a desktop that writes decimal
    // commas must still see 1.5 above 1.41.
    float value = 0.0f;
    const auto [stop, error] = std::from_chars(text.data() + start, text.data() + end, value);
    return error == std::errc() ? value : 0.0f;
}

std::filesystem::path UpdaterPath(const Environment& environment) {
    return environment.executableDirectory / "更新器";
}

bool UpdateCheck::RunStartup(std::string_view window, std::string_view planBox) {
    if (!ConnectServer()) return false;
    if (!CheckVersion(context.appInfo.version, context.appInfo.proupurl)) return false;
    context.planDisplay.Bind(window, planBox, context.profile.planName);
    return true;
}

bool UpdateCheck::ConnectServer() {
    const int32_t id = context.profile.applicationId;
    const std::string& fallback = context.environment.fallbackEndpoint;
    // The fallback only where one is named: with none, the main endpoint alone.
    if (!context.client.Init(context.environment.mainEndpoint, id) &&
        (fallback.empty() || context.client.Cancelled() || !context.client.Init(fallback, id))) {
        context.loading.Close();
        if (context.client.Cancelled()) {
            // Interrupted by the user: nothing to tell.
            context.state.startupFailure = StartupFailure::kInterrupted;
            return false;
        }
        context.state.startupFailure = StartupFailure::kServerUnreachable;
        std::string message = context.client.LastError();
        if (context.environment.installed) {
            // An installed program's user has no build tree to start a server from:
            // the box says what to run.
            message += "\r\n本地应用服务器没有运行，请在终端运行：\r\n" +
                       LocalServerCommand(context.environment);
        }
        context.windows.ShowMessage(message, MessageButtons::kOk);
        return false;
    }
    context.appInfo = context.client.GetAppInfo();
    return true;
}

bool UpdateCheck::CheckVersion(std::string_view serverVersion, std::string_view downloadAddress) {
    if (!(VersionNumber(serverVersion) > VersionNumber(context.profile.version))) return true;
    context.loading.Close();
    context.windows.ProcessPendingEvents();
    if (context.environment.installed) {
        // The package manager owns an installed program's files: say that a newer
        // version exists and go on with this one.
        context.windows.ShowMessage(context.profile.applicationName + "已经更新至" +
                                        std::string(serverVersion) +
                                        "\r\n请通过系统的软件包管理器（例如 apt）更新。",
                                    MessageButtons::kOk);
        return true;
    }
    const std::string offer = context.profile.applicationName + "已经更新至" +
                              std::string(serverVersion) + "\r\n点击确定立即更新";
    if (context.windows.ShowMessage(offer, MessageButtons::kOkCancel) != MessageResult::kOk) {
        context.state.startupFailure = StartupFailure::kUpdateDeclined;
        return false;
    }
    RunUpdater(context, context.profile.applicationName, context.profile.version, serverVersion,
               downloadAddress, context.profile.programName + ".exe");
}

void RunUpdater(AppContext& context, std::string_view name, std::string_view ownVersion,
                std::string_view serverVersion, std::string_view address, std::string_view exe) {
    std::error_code error;
    // An absolute path: a bare name would be looked up on PATH.
    const std::filesystem::path updater =
        std::filesystem::absolute(UpdaterPath(context.environment), error);
    // Always our own bytes: a file someone put at that path is replaced, not started.
    const bool written =
        !error && context.environment.writeUpdater && context.environment.writeUpdater(updater);
    if (written) {
        // The program's own options first, for the updater to start it again with; then
        // five separate words (a word holding a blank stays one word).
        std::vector<std::string> words;
        for (const std::string& option : context.environment.programOptions) {
            words.push_back("--program-option");
            words.push_back(option);
        }
        words.insert(words.end(),
                     {std::string(name), std::string(ownVersion), std::string(serverVersion),
                      std::string(address), std::string(exe)});
        context.launcher.Launch(updater.string(), words);
    }
    EndProcess(0);
}

}  // namespace veltra
