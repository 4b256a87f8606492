// The three commands a user runs answer --help and --version alike.
#include <gtest/gtest.h>

#include "tests/support/child_run.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

// Runs each binary as a child process with a temporary log directory. --version must print exactly
// the expected line and exit 0, --help must mention both options, and neither may write anything
// to stderr.
TEST(Commands, HelpAndVersion) {
    struct Case {
        const char* binary;
        const char* version;  // what --version prints
    };
    // All three report the same version number.
    const Case cases[] = {
        {VELTRA_PROGRAM_BINARY, "Veltra吉林快3平刷和值大小 1.41\n"},
        {VELTRA_APPSERVER_BINARY, "appserver 1.41\n"},
        {VELTRA_PLAN_REPLAY_BINARY, "plan-replay 1.41\n"},
    };
    // One directory is shared by all six runs.
    test::TempDir logs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binary);
        const test::ChildRun version = test::RunChild(c.binary, {"--version"}, logs.Path());
        EXPECT_EQ(version.code, 0) << version.err;
        EXPECT_EQ(version.out, c.version);
        EXPECT_EQ(version.err, "");
        const test::ChildRun help = test::RunChild(c.binary, {"--help"}, logs.Path());
        EXPECT_EQ(help.code, 0) << help.err;
        for (const char* option : {"--help", "--version"}) {
            EXPECT_NE(help.out.find(option), std::string::npos) << help.out;
        }
        EXPECT_EQ(help.err, "");
    }
}

}  // namespace
}  // namespace veltra
