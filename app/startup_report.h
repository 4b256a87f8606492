// What the terminal view says on standard error when start-up ended the program,
// beyond the message box it already printed, and the exit code it ends with.
#pragma once

#include <string>

#include "app/app_context.h"
#include "app/app_state.h"

namespace veltra {

struct StartupReport {
    int exitCode = 0;
    std::string text;  // for standard error; empty: nothing to add
};

// The command that starts the local server: for an installed program the one
// InstalledServerCommand names; in the build tree the appserver built beside the
// program, else its bare name.
std::string LocalServerCommand(const Environment& environment);

// No server: the addresses tried and how to start the local server, exit code 1.
// Draws unavailable: a line, exit code 1. An update declined: a line saying so and
// how to accept one, exit code as given. Otherwise nothing, exit code as given.
StartupReport ReportStartupEnd(StartupFailure failure, const Environment& environment,
                               int exitCode);

}  // namespace veltra
