// The XDG base directories of the product.
#include "platform/xdg_directories.h"

#include <pwd.h>
#include <unistd.h>

namespace veltra {
namespace {

// Shared by both directory functions. The variable wins only when its value starts with '/', so a
// relative or empty value falls through to the home rule. For example, with XDG_CONFIG_HOME unset
// and HOME=/home/u, the result is /home/u/.config/veltra-jlk3.
std::filesystem::path XdgDirectory(const EnvironmentReader& environment, const char* variable,
                                   const char* belowHome,
                                   const std::filesystem::path& fallbackHome) {
    const char* base = environment(variable);
    if (base && base[0] == '/') return std::filesystem::path(base) / kXdgFolder;
    const char* home = environment("HOME");
    const std::filesystem::path root =
        home && home[0] == '/' ? std::filesystem::path(home) : fallbackHome;
    // Reached when $HOME is unset or not absolute and fallbackHome is empty: the caller gets an
    // empty path instead of one below the working directory.
    if (root.empty()) return {};
    return root / belowHome / kXdgFolder;
}

}  // namespace

std::filesystem::path XdgConfigDirectory(const EnvironmentReader& environment,
                                         const std::filesystem::path& fallbackHome) {
    return XdgDirectory(environment, "XDG_CONFIG_HOME", ".config", fallbackHome);
}

std::filesystem::path XdgDataDirectory(const EnvironmentReader& environment,
                                       const std::filesystem::path& fallbackHome) {
    return XdgDirectory(environment, "XDG_DATA_HOME", ".local/share", fallbackHome);
}

std::filesystem::path PasswordDatabaseHome() {
    // getpwuid can return null, and an entry can lack a directory; both give an empty path.
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? std::filesystem::path(user->pw_dir) : std::filesystem::path();
}

}  // namespace veltra
