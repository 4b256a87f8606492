// Reading appserver.conf line by line; each value is checked by the option it
// stands for.
#include "appserver/settings_file.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "appserver/command_line.h"
#include "base/text_trim.h"
#include "platform/xdg_directories.h"

namespace veltra {

ServerSettingsFile::Result ServerSettingsFile::Read(const std::filesystem::path& path,
                                                    const std::filesystem::path& home) {
    Result result;
    std::error_code missing;
    // exists also gives false when it cannot tell, so such a path is treated like a missing file:
    // ok with no arguments.
    if (!std::filesystem::exists(path, missing)) return result;
    std::ifstream file(path, std::ios::binary);
    const std::string name = path.string();
    // A directory at the path, or a file that will not open, gives this single error and no line
    // is read.
    if (!std::filesystem::is_regular_file(path, missing) || !file) {
        result.ok = false;
        result.errors.push_back(name + ": cannot be read");
        return result;
    }
    std::set<std::string> seen;
    std::string line;
    // Blank and comment lines are counted too, so the number in each error is the line's place in
    // the file.
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string where = name + ":" + std::to_string(number) + ": ";
        const std::string text(Trim(line, kLineBlanks));
        if (text.empty() || text[0] == '#') continue;
        // Only the first '=' splits, so "feed = a=b" gives the value "a=b".
        const size_t equals = text.find('=');
        if (equals == std::string::npos) {
            result.errors.push_back(where + "\"" + text + "\" is no setting (key = value)");
            continue;
        }
        const std::string key(Trim(std::string_view(text).substr(0, equals), kLineBlanks));
        std::string value(Trim(std::string_view(text).substr(equals + 1), kLineBlanks));
        const auto known = std::find_if(std::begin(kKeys), std::end(kKeys),
                                        [&](const auto& pair) { return key == pair[0]; });
        if (known == std::end(kKeys)) {
            result.errors.push_back(where + "unknown key \"" + key +
                                    "\" (known: store, feed, feed-interval, timetable)");
            continue;
        }
        // A key is marked seen only after it is known; the first line keeps its value and every
        // later one is an error.
        if (!seen.insert(key).second) {
            result.errors.push_back(where + key + " is set twice");
            continue;
        }
        const std::string option = (*known)[1];
        // For a file at /etc/x/appserver.conf, "store = data.db" becomes /etc/x/data.db, and
        // "store = ~/d.db" with home /srv becomes /srv/d.db; absolute paths stay as written.
        if (option == "--store" && !value.empty() && value[0] != '/') {
            value = value.rfind("~/", 0) == 0 ? (home / value.substr(2)).string()
                                              : (path.parent_path() / value).string();
        }
        // The option's own check, with a store beside it so that no combination rule
        // speaks for the value.
        const CommandLine::Result checked = CommandLine::Parse({"--store", "-", option, value});
        // A refused value is recorded and skipped, so one pass reports every bad line.
        if (!checked.ok) {
            result.errors.push_back(where + key + " = " + value + ": " + checked.error);
            continue;
        }
        result.args.push_back(option);
        result.args.push_back(value);
        result.namesStore = result.namesStore || option == "--store";
    }
    // args still hold the accepted lines when ok is false.
    result.ok = result.errors.empty();
    return result;
}

std::filesystem::path ServerSettingsFile::DefaultPath(
    const std::function<const char*(const char*)>& environment) {
    const std::filesystem::path directory = XdgConfigDirectory(environment);
    // An empty directory is passed through, so the caller gets an empty path rather than a bare
    // file name.
    return directory.empty() ? directory : directory / "appserver.conf";
}

std::vector<std::string> ServerSettingsFile::Merge(const std::vector<std::string>& fileArgs,
                                                   const std::vector<std::string>& commandArgs) {
    const bool otherSource = std::any_of(commandArgs.begin(), commandArgs.end(), [](auto& arg) {
        return arg == "--history" || arg == "--interval";
    });
    // Command args {"--interval","5"} drop file args {"--store","/a"} entirely; with
    // {"--feed","x"} instead, the result is {"--store","/a","--feed","x"}.
    std::vector<std::string> merged = otherSource ? std::vector<std::string>() : fileArgs;
    merged.insert(merged.end(), commandArgs.begin(), commandArgs.end());
    return merged;
}

}  // namespace veltra
