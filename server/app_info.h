// The application information the server hands out at initialisation: where the
// draws, the newest period and the advert page are, and the newest version.
#pragma once

#include <cstdint>
#include <string>

namespace veltra {

// Where the server says its draws come from: the member "source" of its "init" reply.
// A server that does not say leaves kind empty.
struct DrawSourceInfo {
    // "simulator", "demo" (simulated), "history" (a draw-history file), "store" (real
    // draws); anything else is shown as not known to be real.
    std::string kind;
    std::string file;           // history: the file's name
    std::string feed;           // store: the feed it follows; empty: none
    bool feedAnswering = true;  // store with a feed: the feed's last poll was answered
    int64_t newestAge = -1;     // store: seconds since the newest draw; -1: not said

    bool operator==(const DrawSourceInfo&) const = default;
};

struct AppInfo {
    std::string drawurl;   // data server: endpoint of the draw calls
    std::string newphase;  // address of the newest-period text
    std::string advert1;   // advert page of the main window
    std::string advert2;   // kept, not used
    std::string version;   // newest program version
    std::string proupurl;  // download address of that version
    std::string seo;       // kept, not used
    DrawSourceInfo source;  // where the draws come from, when the server says

    bool operator==(const AppInfo&) const = default;
};

}  // namespace veltra
