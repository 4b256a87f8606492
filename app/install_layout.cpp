// The build tree's marker, the installed server's start command and the XDG
// configuration directory.
#include "app/install_layout.h"

#include <system_error>

namespace veltra {

// An error while checking is swallowed, so a directory that cannot be examined reads as an
// installed run.
bool RunsFromBuildTree(const std::filesystem::path& executableDirectory) {
    std::error_code ignored;
    return std::filesystem::exists(executableDirectory / kBuildTreeMarker, ignored);
}

std::string InstalledServerCommand(const std::filesystem::path& executableDirectory) {
    std::error_code error;
    const std::filesystem::path prefix = executableDirectory.parent_path();
    // Each choice is checked in turn with one shared error code; a check that fails reads as the
    // file being absent and falls through to the next choice, down to the bare command name.
    if (std::filesystem::is_regular_file(prefix / "lib/systemd/user" / kServerSocketUnit, error)) {
        return std::string("systemctl --user start ") + kServerSocketUnit;
    }
    const std::filesystem::path beside = executableDirectory / "appserver";
    return std::filesystem::is_regular_file(beside, error) ? beside.string() : "appserver";
}

std::filesystem::path InstalledSettingsDirectory(const EnvironmentReader& environment) {
    return XdgConfigDirectory(environment, PasswordDatabaseHome());
}

}  // namespace veltra
