// Parsing of the updater's command line.
#include "updater/update_arguments.h"

namespace veltra {

ParsedUpdateArguments ParseUpdateArguments(const std::vector<std::string>& args) {
    ParsedUpdateArguments result;
    size_t next = 0;
    // Options are taken in pairs only from the front; scanning stops at the first other word, so
    // any later word that looks like an option counts as one of the five.
    while (next < args.size() && (args[next] == "--dir" || args[next] == "--program-option")) {
        const bool dir = args[next] == "--dir";
        // A missing value fails, and so does an empty --dir value, but an empty --program-option
        // value is kept; when --dir is repeated, the last one wins.
        if (next + 1 >= args.size() || (dir && args[next + 1].empty())) {
            result.error = dir ? "--dir 需要一个目录 (--dir needs a directory)"
                               : "--program-option 需要一个值 (--program-option needs a value)";
            return result;
        }
        if (dir) {
            result.value.runDirectory = args[next + 1];
        } else {
            result.value.programOptions.push_back(args[next + 1]);
        }
        next += 2;
    }
    // Exactly five words must remain after the options: "--dir /opt a b c d e" leaves next at 2,
    // and 7 − 2 = 5 passes.
    if (args.size() - next != 5) {
        result.error = "需要 5 个参数，收到 " + std::to_string(args.size() - next) +
                       " 个 (expected 5 arguments)";
        return result;
    }
    UpdateArguments& value = result.value;
    value.name = args[next];
    value.ownVersion = args[next + 1];
    value.newVersion = args[next + 2];
    value.address = args[next + 3];
    value.exeName = args[next + 4];
    result.ok = true;
    return result;
}

std::string UpdaterUsage() {
    return "用法 (usage): updater [--dir DIR] [--program-option ARG]... NAME OWNVERSION "
           "NEWVERSION ADDRESS EXENAME\n"
           "ADDRESS.sig must hold the Ed25519 signature of the file at ADDRESS.\n";
}

}  // namespace veltra
