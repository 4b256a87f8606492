// The server's command line: options, their checks and the help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

struct AppServerOptions {
    std::string listenAddress = "127.0.0.1";
    int mainPort = 19300;
    int fallbackPort = 19200;
    int64_t seed = 1;
    int interval = 0;  // 0: the lottery's real schedule
    std::string historyPath;
    std::string version = "1.41";
    std::vector<std::string> faults;
    std::optional<int64_t> now;  // a frozen clock at these Unix seconds
    std::string secret;          // empty: a random one
    std::string secretPath;      // a file holding the secret; empty: none
    std::string publicUrl;       // the address "init" hands out; empty: the connection's
    std::string storePath;       // a draw store to serve; empty: none
    std::string feedUrl;         // a live feed that fills the store; empty: none
    int feedInterval = 20;       // seconds between polls of the feed
    // The store's day: FIRST,INTERVAL,COUNT; empty: the lottery's own day.
    std::string timetable;
    std::string updatePath;      // empty: the built-in update
    std::string updateKeyPath;   // PEM private key signing the update; empty: unsigned
    int threads = 0;             // 0: one per core
    // Seconds without a connection before the server ends itself; 0: never.
    int idleExit = 0;
    // The settings file read instead of the default one; empty: the default.
    std::string configPath;
    bool help = false;
    bool showVersion = false;
};

class CommandLine {
  public:
    struct Result {
        bool ok = false;
        AppServerOptions options;
        std::string error;
    };

    // Reads the arguments after the program name. Fails on an unknown option, a
    // missing or malformed value, equal non-zero ports, --history with --interval or
    // --store, --store with --interval, --feed or --timetable without --store,
    // --secret with --secret-file, a version text that is empty or holds white space,
    // or a malformed fault rules.
    static Result Parse(const std::vector<std::string>& args);

    static std::string Help();
};

}  // namespace veltra
