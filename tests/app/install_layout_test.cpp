// Build tree or installed, and where an installed program keeps its settings.
#include "app/install_layout.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

TEST(InstallLayout, TheMarkerBesideTheExecutableMeansTheBuildTree) {
    test::TempDir dir;
    EXPECT_FALSE(RunsFromBuildTree(dir.Path()));
    dir.Write(kBuildTreeMarker, "");
    EXPECT_TRUE(RunsFromBuildTree(dir.Path()));
}

TEST(InstallLayout, SettingsFollowTheXdgConfigurationDirectory) {
    struct Case {
        std::map<std::string, std::string> variables;
        const char* directory;
    };
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, "/cfg/veltra-jlk3"},
        {{{"HOME", "/home/u"}}, "/home/u/.config/veltra-jlk3"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/veltra-jlk3"},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.config/veltra-jlk3"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path directory =
            InstalledSettingsDirectory([&](const char* name) -> const char* {
                const auto found = c.variables.find(name);
                return found == c.variables.end() ? nullptr : found->second.c_str();
            });
        EXPECT_EQ(directory, c.directory);
    }
    // A relative HOME is no home: the password database's is taken instead.
    const std::filesystem::path home = PasswordDatabaseHome();
    if (!home.empty()) {
        EXPECT_EQ(InstalledSettingsDirectory([](const char* name) -> const char* {
                      return std::string_view(name) == "HOME" ? "relative" : nullptr;
                  }),
                  home / ".config" / kXdgFolder);
    }
}

}  // namespace
}  // namespace veltra
