// Command line parsing.
#include "app/program_options.h"

#include "base/text_split.h"
#include "platform/process_launcher.h"

namespace veltra {

// Parses in one pass and stops at the first bad argument, returning ok false with error set and
// the options read so far; only after every argument has passed does a second pass build
// forwarded.
ProgramOptionsResult ParseProgramOptions(const std::vector<std::string>& args) {
    ProgramOptionsResult result;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            result.options.headless = true;
        } else if (arg == "--accept-update") {
            result.options.acceptUpdate = true;
        } else if (arg == "--verbose") {
            result.options.verbose = true;
        } else if (arg == "--notify") {
            result.options.notify = true;
        } else if (arg == "--data-dir") {
            // An empty directory counts as missing here, while --update-error below accepts an
            // empty text.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                result.error = "--data-dir needs a directory";
                return result;
            }
            // The pre-increment consumes the value, so the loop does not read it again as an
            // option.
            result.options.dataDirectory = args[++i];
        } else if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--version") {
            result.version = true;
        } else if (arg == "--update-error") {
            if (i + 1 >= args.size()) {
                result.error = "--update-error needs a text";
                return result;
            }
            result.options.updateError = args[++i];
        } else if (arg == "--server") {
            if (i + 1 >= args.size()) {
                result.error = "--server needs an address";
                return result;
            }
            result.options.server = MainEndpointFor(args[++i]);
            if (result.options.server.empty()) {
                // i has already moved onto the value, so args[i] quotes the text the user typed.
                result.error = "--server needs an http or https address, not " + args[i];
                return result;
            }
        } else if (arg == "--fallback") {
            if (i + 1 >= args.size()) {
                result.error = "--fallback needs an address";
                return result;
            }
            result.options.fallback = FallbackEndpointFor(args[++i]);
            if (result.options.fallback.empty()) {
                result.error = "--fallback needs an http or https address, not " + args[i];
                return result;
            }
        } else {
            // Any other argument, a bare word included, ends parsing with an error.
            result.error = "unknown option " + arg;
            return result;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        // Only these two are dropped: --data-dir, --server and --fallback go on with their values.
        if (args[i] == "--accept-update") continue;
        if (args[i] == "--update-error") {
            ++i;
            continue;
        }
        result.options.forwarded.push_back(args[i]);
    }
    // --help and --version still give ok true; the caller decides what to do with them.
    result.ok = true;
    return result;
}

std::string DefaultDataDirectory(const EnvironmentReader& environment) {
    return XdgDataDirectory(environment).string();
}

bool DisplayAvailable(const EnvironmentReader& environment) {
    // A variable counts only when it is set and not empty.
    const auto set = [&](const char* name) {
        const char* value = environment(name);
        return value && *value;
    };
    const char* platforms = environment("QT_QPA_PLATFORM");
    if (!platforms || !*platforms) return set("DISPLAY") || set("WAYLAND_DISPLAY");
    for (const std::string& piece : SplitText(platforms, ";")) {
        const std::string_view entry = piece;
        // A platform may carry options after a colon ("vnc:size=800x600").
        const std::string_view name = entry.substr(0, entry.find(':'));
        // Empty pieces, as in "xcb;;", and a piece that is only options after a colon are skipped.
        if (name.empty()) continue;
        if (name == "xcb") {
            if (set("DISPLAY")) return true;
        } else if (name.starts_with("wayland")) {
            if (set("WAYLAND_DISPLAY")) return true;
        } else {
            // Any other named platform is taken to need no display variable, so the first such one
            // decides.
            return true;
        }
    }
    // Reached when every listed platform lacks its variable, e.g. "xcb" without DISPLAY.
    return false;
}

std::string MainEndpointFor(const std::string& server) {
    if (!IsWebAddress(server)) return {};
    // Searching from just past "://" keeps the scheme's own slashes from counting as a path.
    const size_t hostStart = server.find("://") + 3;
    if (server.find('/', hostStart) == std::string::npos) return server + "/appinit.php";
    return server;
}

std::string FallbackEndpointFor(const std::string& fallback) {
    if (!IsWebAddress(fallback)) return {};
    const size_t hostStart = fallback.find("://") + 3;
    if (fallback.find('/', hostStart) == std::string::npos) return fallback + "/";
    return fallback;
}

Endpoints EndpointsFor(const ProgramOptions& options, const std::string& builtInMain,
                       const std::string& builtInFallback) {
    Endpoints endpoints;
    endpoints.main = options.server.empty() ? builtInMain : options.server;
    if (!options.fallback.empty()) {
        endpoints.fallback = options.fallback;
    } else if (options.server.empty()) {
        endpoints.fallback = builtInFallback;
    }
    return endpoints;
}

}  // namespace veltra
