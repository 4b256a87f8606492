// The compiled-in product: its name, its id at the application server, the plan it
// issues and its version. Read-only once the program has started.
#pragma once

#include <string>

#include "base/draw_day.h"

namespace veltra {

struct ProductProfile {
    std::string applicationName;
    std::string programName;
    int applicationId = 0;
    std::string planName;
    std::string planTitle;
    std::string version;
    std::string betPrefix;  // two characters before a bet range in planName; empty when none
    int betMin = 0;
    int betMax = 0;
    // The lottery's day: its draws a day and its own clock (every draw time of the
    // wire is a local time of drawDay.zone, whatever zone the machine is set to).
    DrawDay drawDay;
};

// The profile of this build.
ProductProfile ThisProduct();

}  // namespace veltra
