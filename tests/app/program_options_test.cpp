// The program's command line and its choice between the window and the terminal.
#include "app/program_options.h"

#include <gtest/gtest.h>

#include <map>

namespace veltra {
namespace {

// Without QT_QPA_PLATFORM or with it empty, a non-empty DISPLAY or WAYLAND_DISPLAY is enough.
// offscreen and vnc, options after a colon included, need no display. xcb needs DISPLAY and
// ignores WAYLAND_DISPLAY, and wayland or wayland-egl needs WAYLAND_DISPLAY. A semicolon list
// passes when any platform it names has its display.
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
        // Labels each failure with the case's variables, since the cases have no names.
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
        {{"--data-dir"}, "--data-dir needs a directory"},
        {{"--data-dir", ""}, "--data-dir needs a directory"},
    };
    for (const Case& c : cases) {
        const ProgramOptionsResult parsed = ParseProgramOptions(c.args);
        EXPECT_FALSE(parsed.ok);
        // rfind at position 0 checks only that the error starts with the expected text, so further
        // detail may follow.
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
    }
    const ProgramOptionsResult verbose = ParseProgramOptions({"--verbose", "--headless"});
    ASSERT_TRUE(verbose.ok);
    EXPECT_TRUE(verbose.options.verbose);
    const ProgramOptionsResult record =
        ParseProgramOptions({"--data-dir", "/tmp/r", "--notify", "--headless"});
    ASSERT_TRUE(record.ok);
    EXPECT_EQ(record.options.dataDirectory, "/tmp/r");
    EXPECT_TRUE(record.options.notify);
    // forwarded keeps the given arguments in their order, --headless included.
    EXPECT_EQ(record.options.forwarded,
              (std::vector<std::string>{"--data-dir", "/tmp/r", "--notify", "--headless"}))
        << "an updated program keeps its record where it was";
}

// XDG_DATA_HOME is used only when it is set, non-empty and absolute. Otherwise the directory goes
// under HOME's .local/share, and with neither variable the result is empty.
TEST(ProgramOptions, TheRecordsDefaultDirectory) {
    struct Case {
        const char* dataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/veltra-jlk3"},
        {nullptr, "/home/u", "/home/u/.local/share/veltra-jlk3"},
        {"relative", "/home/u", "/home/u/.local/share/veltra-jlk3"},  // not absolute: ignored
        {"", "/home/u", "/home/u/.local/share/veltra-jlk3"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Only the two names are answered, so every other variable reads as unset.
        const auto environment = [&](const char* name) -> const char* {
            if (std::string(name) == "XDG_DATA_HOME") return c.dataHome;
            if (std::string(name) == "HOME") return c.home;
            return nullptr;
        };
        EXPECT_EQ(DefaultDataDirectory(environment), c.expected)
            << (c.dataHome ? c.dataHome : "(unset)");
    }
}

}  // namespace
}  // namespace veltra
