// The build tree's marker, the installed server's start command and the XDG
// configuration directory.
#include "app/install_layout.h"

#include <pwd.h>
#include <unistd.h>

#include <system_error>

namespace veltra {

bool RunsFromBuildTree(const std::filesystem::path& executableDirectory) {
    std::error_code ignored;
    return std::filesystem::exists(executableDirectory / kBuildTreeMarker, ignored);
}

std::string InstalledServerCommand(const std::filesystem::path& executableDirectory) {
    std::error_code error;
    const std::filesystem::path prefix = executableDirectory.parent_path();
    if (std::filesystem::is_regular_file(prefix / "lib/systemd/user" / kServerSocketUnit, error)) {
        return std::string("systemctl --user start ") + kServerSocketUnit;
    }
    const std::filesystem::path beside = executableDirectory / "appserver";
    return std::filesystem::is_regular_file(beside, error) ? beside.string() : "appserver";
}

std::filesystem::path InstalledSettingsDirectory(const EnvironmentReader& environment) {
    constexpr const char* kName = "veltra-jlk3";
    const char* config = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (config && config[0] == '/') return std::filesystem::path(config) / kName;
    std::filesystem::path home;
    if (const char* value = environment("HOME"); value && *value) {
        home = value;
    } else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) {
        home = user->pw_dir;
    }
    if (home.empty()) return {};
    return home / ".config" / kName;
}

}  // namespace veltra
