// The program's global objects and services as one explicit context, handed to the
// start-up steps and the handlers instead of hidden globals.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/loading_window.h"
#include "app/main_view.h"
#include "app/plan_display.h"
#include "app/product_profile.h"
#include "platform/process_launcher.h"
#include "window/window_system.h"
#include "server/app_info.h"
#include "server/app_server_client.h"

namespace veltra {

// Where the program runs and whom it talks to; fixed for one run.
struct Environment {
    std::filesystem::path currentDirectory;     // the settings file lives here
    std::filesystem::path executableDirectory;  // the updater is written here
    std::string mainEndpoint;                   // initialisation, tried first
    std::string fallbackEndpoint;               // tried when the main one fails; empty: none
    // Writes the carried updater program to a path with its execute bit.
    std::function<bool(const std::filesystem::path&)> writeUpdater;
    // The product this run is; this build's own when not given.
    std::optional<ProductProfile> product;
    // The program's own options, handed to the updater so that it can start the
    // program again with them.
    std::vector<std::string> programOptions{};
    // Why the last update did not happen, as the updater said; shown once at start.
    std::string updateError{};
    // Installed (not run from the build tree): updates come through the package
    // manager, so an offered update is only announced.
    bool installed = false;
    // Where the player's record (record.db) is kept; empty: no record.
    std::filesystem::path dataDirectory{};
    // A notification on every live draw whatever the 新开奖通知 setting (--notify).
    bool notifyAlways = false;
    // After the window is shown, the record is completed with every draw of the last
    // 历史天数 days the server has (the program does; tests that want it say so).
    bool backfillHistory = false;
};

// What the update check and the window's handlers share; the draw start-up and the
// countdown are given their own parts.
struct AppContext {
    WindowSystem& windows;
    ProcessLauncher& launcher;
    const Environment& environment;
    ProductProfile& profile;
    AppState& state;
    MainView& view;
    LoadingWindow& loading;
    PlanDisplay& planDisplay;
    AppInfo& appInfo;
    AppServerClient& client;
};

}  // namespace veltra
