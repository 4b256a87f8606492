// Where the product keeps its files in the user's XDG base directories: the one rule
// for the program's settings and record and the local server's settings file.
#pragma once

#include <filesystem>
#include <functional>

namespace veltra {

// Reads one environment variable; null when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// The product's folder in each of those directories.
inline constexpr const char* kXdgFolder = "veltra-jlk3";

// $XDG_CONFIG_HOME/veltra-jlk3 when that variable is an absolute path (a relative one
// is invalid and ignored), else <home>/.config/veltra-jlk3, where home is $HOME when
// that is an absolute path, else fallbackHome; empty when neither gives a home.
std::filesystem::path XdgConfigDirectory(const EnvironmentReader& environment,
                                         const std::filesystem::path& fallbackHome = {});

// The same with $XDG_DATA_HOME and <home>/.local/share.
std::filesystem::path XdgDataDirectory(const EnvironmentReader& environment,
                                       const std::filesystem::path& fallbackHome = {});

// The home directory the password database names for this user; empty when none.
std::filesystem::path PasswordDatabaseHome();

}  // namespace veltra
