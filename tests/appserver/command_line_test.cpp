/*
 * Tests CommandLine::Parse, which turns an argument list either into AppServerOptions or into a
 * failed Result with an error text. One test checks the defaults and that every value option lands
 * in its field. The other runs a table of bad argument lists and matches part of each error.
 */
#include "appserver/command_line.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(CommandLine, DefaultsAndEveryOption) {
    // With no arguments interval stays 0 and now stays empty, yet an explicit --interval 0 is
    // refused below, so 0 can only come from the default.
    const CommandLine::Result defaults = CommandLine::Parse({});
    ASSERT_TRUE(defaults.ok);
    EXPECT_EQ(defaults.options.listenAddress, "127.0.0.1");
    EXPECT_EQ(defaults.options.mainPort, 19300);
    EXPECT_EQ(defaults.options.fallbackPort, 19200);
    EXPECT_EQ(defaults.options.version, "1.41");
    EXPECT_EQ(defaults.options.interval, 0);
    EXPECT_FALSE(defaults.options.now);

    // Port 0 for both ports is accepted even though the two must otherwise differ. A negative seed
    // is kept as given, and --fault may repeat, each value appended in order.
    const CommandLine::Result all = CommandLine::Parse({"--listen",        "0.0.0.0",
                                                        "--main-port",     "0",
                                                        "--fallback-port", "0",
                                                        "--seed",          "-9",
                                                        "--interval",      "5",
                                                        "--offer-version", "1.5",
                                                        "--fault",         "refuse:init=2",
                                                        "--fault",         "empty",
                                                        "--now",           "1704067200",
                                                        "--secret",        "s",
                                                        "--update-file",   "u.bin",
                                                        "--update-key",    "k.pem",
                                                        "--threads",       "3"});
    ASSERT_TRUE(all.ok) << all.error;
    const AppServerOptions& o = all.options;
    EXPECT_EQ(o.listenAddress, "0.0.0.0");
    EXPECT_EQ(o.mainPort, 0);
    EXPECT_EQ(o.fallbackPort, 0);
    EXPECT_EQ(o.seed, -9);
    EXPECT_EQ(o.interval, 5);
    EXPECT_EQ(o.version, "1.5");
    EXPECT_EQ(o.faults, (std::vector<std::string>{"refuse:init=2", "empty"}));
    EXPECT_EQ(o.now, 1704067200);
    EXPECT_EQ(o.secret, "s");
    EXPECT_EQ(o.updatePath, "u.bin");
    EXPECT_EQ(o.updateKeyPath, "k.pem");
    EXPECT_EQ(o.threads, 3);
    // --help and --version set their flags even beside other options, and --history by itself is
    // accepted.
    EXPECT_TRUE(CommandLine::Parse({"--history", "h.txt", "--help"}).options.help);
    EXPECT_TRUE(CommandLine::Parse({"--version"}).options.showVersion);
}

TEST(CommandLine, RefusesWhatItCannotServe) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // --history, --store and --interval exclude each other pairwise, and --feed and --timetable
    // need --store. A timetable is a start time, a step in seconds and a count, refused when its
    // last draw falls on the next day: 08:30 plus 199 steps of 600 s ends past midnight, while 82
    // draws end at 22:00. A time of day written 8:30 is refused.
    const Case cases[] = {
        {{"--main-port"}, "--main-port needs a value"},
        {{"--main-port", "70000"}, "bad value for --main-port"},
        {{"--fallback-port", "-1"}, "bad value for --fallback-port"},
        {{"--main-port", "19300", "--fallback-port", "19300"}, "must differ"},
        {{"--interval", "0"}, "bad value for --interval"},
        {{"--interval", "5s"}, "bad value for --interval"},
        {{"--history", "h.txt", "--interval", "5"}, "exclude each other"},
        {{"--offer-version", ""}, "bad value for --offer-version"},
        {{"--offer-version", "1.5 beta"}, "no white space"},
        {{"--update-key", ""}, "bad value for --update-key"},
        {{"--fault", "refuse:nothing"}, "unknown target"},
        {{"--seed", "1e3"}, "bad value for --seed"},
        {{"--now", "yesterday"}, "bad value for --now"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"stray"}, "unexpected argument stray"},
        {{"--store", "s.db", "--history", "h.txt"}, "--history and --store exclude each other"},
        {{"--store", "s.db", "--interval", "20"}, "--store and --interval exclude each other"},
        {{"--feed", "http://127.0.0.1:1/x"}, "need --store"},
        {{"--timetable", "08:30,600,82"}, "need --store"},
        {{"--store", "s.db", "--feed", "ftp://x/y"}, "an http:// or https:// address"},
        {{"--store", "s.db", "--feed-interval", "0"}, "bad value for --feed-interval"},
        {{"--store", "s.db", "--timetable", "08:30,600,200"}, "falls on the next day"},
        {{"--store", "s.db", "--timetable", "8:30,600,82"}, "time of day"},
        {{"--secret", "a", "--secret-file", "f"}, "exclude each other"},
        {{"--public-url", "http://127.0.0.1:19300/"}, "(http://HOST:PORT, no path)"},
        {{"--public-url", "127.0.0.1:19300"}, "(http://HOST:PORT, no path)"},
    };
    // Only a part of each error is matched, so the wording around it may change without breaking
    // the test.
    for (const Case& c : cases) {
        const CommandLine::Result result = CommandLine::Parse(c.args);
        EXPECT_FALSE(result.ok) << c.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
    // Both ports at 0 pass the must-differ check, while both at 19300 do not.
    EXPECT_TRUE(CommandLine::Parse({"--main-port", "0", "--fallback-port", "0"}).ok);
}

}  // namespace
}  // namespace veltra
