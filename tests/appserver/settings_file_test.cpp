// The server's settings file: its keys as options, every bad line named, the command
// line over the file.
#include "appserver/settings_file.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

using Args = std::vector<std::string>;

TEST(ServerSettingsFile, EachKeyStandsForItsOption) {
    test::TempDir dir;
    // The file mixes a comment, a blank line, a CRLF ending and padding around the key and value,
    // and none of these is an error.
    const std::filesystem::path file = dir.Write("appserver.conf",
                                                 "# real draws\n"
                                                 "\n"
                                                 "store = draws.sqlite\r\n"
                                                 "  feed=http://127.0.0.1:8/draws.json  \n"
                                                 "feed-interval = 30\n"
                                                 "timetable = 08:30,600,82\n");
    // The second argument is the home directory used to expand "~".
    const ServerSettingsFile::Result read = ServerSettingsFile::Read(file, "/home/u");
    ASSERT_TRUE(read.ok) << read.errors.front();
    EXPECT_TRUE(read.namesStore);
    // Each key becomes its "--key" option in file order. The relative store path is taken from the
    // settings file's directory, not from the working directory.
    EXPECT_EQ(read.args, (Args{"--store", (dir.Path() / "draws.sqlite").string(), "--feed",
                               "http://127.0.0.1:8/draws.json", "--feed-interval", "30",
                               "--timetable", "08:30,600,82"}));
    // Below home, or as given.
    const auto storeOf = [&](const std::string& value) {
        // Each call rewrites s.conf with only a store line, so the store's value is the last
        // argument.
        return ServerSettingsFile::Read(dir.Write("s.conf", "store = " + value + "\n"), "/home/u")
            .args.back();
    };
    EXPECT_EQ(storeOf("~/draws.sqlite"), "/home/u/draws.sqlite");
    EXPECT_EQ(storeOf("/srv/draws.sqlite"), "/srv/draws.sqlite");
    // No file: no settings, no error.
    const ServerSettingsFile::Result none = ServerSettingsFile::Read(dir.Path() / "none", "/");
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.args.empty());
}

TEST(ServerSettingsFile, NamesEveryBadLine) {
    test::TempDir dir;
    // The first line is valid. Each later line has a different fault, and repeated keys are blamed
    // on their second occurrence.
    const std::filesystem::path file = dir.Write("appserver.conf",
                                                 "store = a.sqlite\n"
                                                 "feed = ftp://example/draws\n"
                                                 "feed-interval = 0\n"
                                                 "timetable = 25:00,600,82\n"
                                                 "colour = red\n"
                                                 "just words\n"
                                                 "store = b.sqlite\n"
                                                 "feed-interval = 20\n");
    const ServerSettingsFile::Result read = ServerSettingsFile::Read(file, "/home/u");
    EXPECT_FALSE(read.ok);
    const std::string name = file.string();
    // Keyed by line number in the file. The map iterates in that order, which is the order the
    // errors must come in.
    const std::map<int, std::string> expected = {
        {2, "feed = ftp://example/draws: bad value for --feed"},
        {3, "feed-interval = 0: bad value for --feed-interval"},
        {4, "timetable = 25:00,600,82: "},
        {5, "unknown key \"colour\""},
        {6, "\"just words\" is no setting"},
        {7, "store is set twice"},
        {8, "feed-interval is set twice"},
    };
    ASSERT_EQ(read.errors.size(), expected.size());
    size_t i = 0;
    for (const auto& [line, text] : expected) {
        // rfind(..., 0) == 0 tests that the error starts with "file:line: " and the text. For the
        // timetable line only the prefix is fixed, because the parser supplies the rest.
        EXPECT_EQ(read.errors[i].rfind(name + ":" + std::to_string(line) + ": " + text, 0), 0u)
            << read.errors[i];
        ++i;
    }
    // A directory where the file should be cannot be read.
    const ServerSettingsFile::Result folder = ServerSettingsFile::Read(dir.Path(), "/");
    EXPECT_FALSE(folder.ok);
}

TEST(ServerSettingsFile, TheCommandLineWins) {
    const Args file = {"--store", "/a.sqlite", "--feed-interval", "30"};
    struct Case {
        Args command;
        Args merged;
    };
    // The file's options come first, so the command line's --store follows and is read later. A
    // command line with --interval or --history drops the file's options entirely.
    const Case cases[] = {
        {{}, file},
        {{"--store", "/b.sqlite"},
         {"--store", "/a.sqlite", "--feed-interval", "30", "--store", "/b.sqlite"}},
        {{"--interval", "20"}, {"--interval", "20"}},
        {{"--history", "h.txt"}, {"--history", "h.txt"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerSettingsFile::Merge(file, c.command), c.merged);

    const std::map<std::string, std::string> variables = {{"XDG_CONFIG_HOME", "/cfg"},
                                                          {"HOME", "/home/u"}};
    // Builds a getenv-like lookup over a map. A name that is not in the map gives nullptr.
    const auto reader = [](const std::map<std::string, std::string>& v) {
        return [&v](const char* name) -> const char* {
            const auto found = v.find(name);
            return found == v.end() ? nullptr : found->second.c_str();
        };
    };
    EXPECT_EQ(ServerSettingsFile::DefaultPath(reader(variables)),
              "/cfg/veltra-jlk3/appserver.conf");
    // A relative XDG_CONFIG_HOME is passed over for HOME/.config. With neither variable set,
    // DefaultPath gives an empty path.
    const std::map<std::string, std::string> homeOnly = {{"XDG_CONFIG_HOME", "rel"},
                                                         {"HOME", "/home/u"}};
    EXPECT_EQ(ServerSettingsFile::DefaultPath(reader(homeOnly)),
              "/home/u/.config/veltra-jlk3/appserver.conf");
    EXPECT_EQ(ServerSettingsFile::DefaultPath(reader({})), "");
}

}  // namespace
}  // namespace veltra
