// The program's command line and its choice between the window and the terminal.
#include "app/program_options.h"

#include <gtest/gtest.h>

#include <map>

namespace veltra {
namespace {

TEST(DisplayAvailable, NeedsADisplayThePlatformCanUse) {
    struct Case {
        std::map<std::string, std::string> variables;
        bool available;
    };
    const Case cases[] = {
        {{}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"DISPLAY", ""}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true},
        {{{"QT_QPA_PLATFORM", "xcb"}}, false},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}}, false},
        {{{"QT_QPA_PLATFORM", "wayland-egl"}, {"WAYLAND_DISPLAY", "w"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
        {{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":0"}}, true},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.variables) shown += name + "=" + value + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(DisplayAvailable([&](const char* name) -> const char* {
                      const auto found = c.variables.find(name);
                      return found == c.variables.end() ? nullptr : found->second.c_str();
                  }),
                  c.available);
    }
}

constexpr const char* kMain = "http://127.0.0.1:19300/appinit.php";
constexpr const char* kFallback = "http://127.0.0.1:19200/";

// --server replaces both endpoints: the build's fallback (which any local user could
// listen on) is tried only without --server, or where --fallback names one.
TEST(ProgramOptions, EndpointsOfARun) {
    struct Case {
        std::vector<std::string> args;
        std::string main;
        std::string fallback;
    } cases[] = {
        {{}, kMain, kFallback},
        {{"--server", "http://10.0.0.5:8080"}, "http://10.0.0.5:8080/appinit.php", ""},
        {{"--server", "https://example.org/init"}, "https://example.org/init", ""},
        {{"--server", "http://10.0.0.5", "--fallback", "http://10.0.0.6:81"},
         "http://10.0.0.5/appinit.php",
         "http://10.0.0.6:81/"},
        {{"--fallback", "http://10.0.0.6/x"}, kMain, "http://10.0.0.6/x"},
    };
    for (const Case& c : cases) {
        const ProgramOptionsResult parsed = ParseProgramOptions(c.args);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        const Endpoints endpoints = EndpointsFor(parsed.options, kMain, kFallback);
        EXPECT_EQ(endpoints.main, c.main);
        EXPECT_EQ(endpoints.fallback, c.fallback) << c.main;
    }
}

TEST(ProgramOptions, WrongCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fallback"}, "--fallback needs an address"},
        {{"--fallback", "ftp://10.0.0.6/"}, "--fallback needs an http or https address"},
        {{"--server", "file:///etc/passwd"}, "--server needs an http or https address"},
        {{"--bogus"}, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        const ProgramOptionsResult parsed = ParseProgramOptions(c.args);
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
    const ProgramOptionsResult verbose = ParseProgramOptions({"--verbose", "--headless"});
    ASSERT_TRUE(verbose.ok);
    EXPECT_TRUE(verbose.options.verbose);
}

}  // namespace
}  // namespace veltra
