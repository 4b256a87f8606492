// The small state several parts of the program share.
#pragma once

#include <string>

namespace veltra {

// Why start-up ended the program, for a face that says more than the message box did.
enum class StartupFailure {
    kNone,
    kServerUnreachable,  // no endpoint answered the initialisation
    kUpdateDeclined,     // a newer version was offered and declined
    kDrawsUnavailable,   // the recent draws could not be fetched
    kInterrupted,        // Ctrl+C while connecting
};

struct AppState {
    int periodCount = 3;           // the period setting "公式期数" in force
    bool startupComplete = false;  // set once start-up has passed its network steps
    bool notifyDraws = false;      // a desktop notification on every live draw
    std::string settingsPath;
    std::string updaterPath;
    StartupFailure startupFailure = StartupFailure::kNone;
};

}  // namespace veltra
