// The server's settings file, appserver.conf: the draw source a player sets once
// (the store, the feed and its interval, the store's timetable), read at every start.
// Each setting stands for a command-line option; the command line wins over it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace veltra {

class ServerSettingsFile {
  public:
    // The keys and the options they stand for.
    static constexpr const char* kKeys[][2] = {{"store", "--store"},
                                               {"feed", "--feed"},
                                               {"feed-interval", "--feed-interval"},
                                               {"timetable", "--timetable"}};

    struct Result {
        bool ok = true;
        std::vector<std::string> args;    // "--store", FILE, ... in the file's order
        std::vector<std::string> errors;  // "FILE:LINE: why", one per bad line
        bool namesStore = false;
    };

    // Reads "key = value" lines; blank lines and lines starting with '#' are skipped.
    // A missing file is no error and gives no arguments. A store path starting with
    // "~/" is below home; another relative one is below the file's directory. Every
    // unknown key, line without '=', repeated key or value its option refuses is an
    // error naming its line.
    static Result Read(const std::filesystem::path& path, const std::filesystem::path& home);

    // $XDG_CONFIG_HOME/veltra-jlk3/appserver.conf (when that variable is an absolute
    // path), else $HOME/.config/veltra-jlk3/appserver.conf; empty when neither is set.
    static std::filesystem::path DefaultPath(
        const std::function<const char*(const char*)>& environment);

    // The arguments to parse: the file's first, then the command line's (a later value
    // replaces an earlier one). When the command line chooses another draw source
    // (--history or --interval), the file's settings are left out.
    static std::vector<std::string> Merge(const std::vector<std::string>& fileArgs,
                                          const std::vector<std::string>& commandArgs);
};

}  // namespace veltra
