#include "app/program_options.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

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
