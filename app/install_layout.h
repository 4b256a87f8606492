// Whether the program runs from its build tree or installed, and where an installed
// program keeps its settings.
#pragma once

#include <filesystem>
#include <string>

#include "app/program_options.h"

namespace veltra {

// The file the build puts beside the executable it builds. Installing never copies
// it, so its presence tells a build-tree run from an installed one, for any user
// (root included) and wherever either lies.
inline constexpr const char* kBuildTreeMarker = "veltra-build-tree";

// True when the marker lies in the executable's directory.
bool RunsFromBuildTree(const std::filesystem::path& executableDirectory);

// The systemd user socket unit the package installs: it listens on the program's two
// local ports and starts the local server at the first connection.
inline constexpr const char* kServerSocketUnit = "veltra-appserver.socket";

// What an installed program tells its user to run when no server answers:
// "systemctl --user start veltra-appserver.socket" when that unit is installed below
// the program's prefix (the executable directory's parent, in lib/systemd/user),
// otherwise the appserver installed beside the program, otherwise "appserver".
std::string InstalledServerCommand(const std::filesystem::path& executableDirectory);

// The settings directory of an installed program: XdgConfigDirectory, with the home
// the password database names when HOME is not an absolute path; empty when no home
// is known.
std::filesystem::path InstalledSettingsDirectory(const EnvironmentReader& environment);

}  // namespace veltra
