// Command line parsing.
#include "app/program_options.h"

#include "platform/process_launcher.h"

namespace veltra {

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
        } else if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--server") {
            if (i + 1 >= args.size()) {
                result.error = "--server needs an address";
                return result;
            }
            result.options.server = MainEndpointFor(args[++i]);
            if (result.options.server.empty()) {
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
            result.error = "unknown option " + arg;
            return result;
        }
    }
    result.ok = true;
    return result;
}

std::string MainEndpointFor(const std::string& server) {
    if (!IsWebAddress(server)) return {};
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
