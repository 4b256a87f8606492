// The real updater binary run as a child process, the way the program starts it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "tests/support/child_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_keys.h"
#include "tests/updater/download_server.h"
#include "tests/updater/test_payload.h"
#include "updater/carried_updater.h"

namespace veltra {
namespace {

using test::ChildRun;
using test::kCouldNotStart;
using test::Listing;
using test::Mode;
using test::ReadBytes;
using test::RunChild;

constexpr char kProgram[] = "Veltra吉林快3平刷和值大小";
constexpr uid_t kNobody = 65534;

// The updater becomes the program when it is done: both programs say how they were
// started.
class UpdaterProcessTest : public ::testing::Test {
  protected:
    const std::string payload = "#!/bin/sh\necho new program \"$@\"\n";
    const std::string oldBytes = "#!/bin/sh\necho old program \"$@\"\n";
    test::TempDir temp;
    test::DownloadServer server{payload, test::Sign(payload, test::DevelopmentPrivateKey())};
    std::filesystem::path app = temp.Path() / "app";
    std::filesystem::path logs = temp.Path() / "logs";
    std::filesystem::path program = app / kProgram;
    std::filesystem::path updater = app / "更新器";

    void SetUp() override {
        if (!test::BuildTrustsDevelopmentKey()) {
            GTEST_SKIP() << "this build trusts another update key than the development key";
        }
        std::filesystem::create_directories(app);
        std::filesystem::create_directories(logs);
        temp.Write("app/" + std::string(kProgram), oldBytes);
        chmod(program.c_str(), 0755);
        ASSERT_TRUE(WriteCarriedUpdater(updater));
    }

    // The five words the program starts its updater with.
    std::vector<std::string> Words(const std::string& address) const {
        return {kProgram, "1.41", "1.42", address, std::string(kProgram) + ".exe"};
    }
};

TEST_F(UpdaterProcessTest, CarriedUpdaterReplacesTheProgramBesideIt) {
    // No --dir: the updater works in its own directory, and the program's ".exe"
    // name finds the executable without a suffix. Then the new program runs, with
    // the options handed over.
    std::vector<std::string> words = {"--program-option", "--headless"};
    for (const std::string& word : Words(server.Url("/program"))) words.push_back(word);
    const ChildRun run = RunChild(updater, words, logs);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadBytes(program), payload);
    EXPECT_EQ(Mode(program), 0755u);
    EXPECT_EQ(Listing(app), (std::set<std::string>{kProgram, "更新器"}));
    EXPECT_NE(run.out.find("签名正确"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("更新完成"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("new program --headless\n")) << run.out;
}

TEST_F(UpdaterProcessTest, FailureStartsTheOldProgramWithTheReason) {
    const ChildRun run = RunChild(updater, Words(server.Url("/missing")), logs);
    EXPECT_EQ(run.code, 0) << "the old program's own exit code";
    EXPECT_NE(run.err.find("HTTP 404"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(program), oldBytes);
    EXPECT_EQ(Listing(app), (std::set<std::string>{kProgram, "更新器"}));
    EXPECT_NE(run.out.find("old program --update-error "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("HTTP 404"), std::string::npos) << run.out;
}

TEST_F(UpdaterProcessTest, ReadOnlyDirectoryLeavesTheProgramUntouched) {
    // Root writes through any mode bits, so as root the updater runs as nobody.
    std::optional<uid_t> asUser;
    if (geteuid() == 0) {
        asUser = kNobody;
        chmod(temp.Path().c_str(), 0755);
        chmod(logs.c_str(), 0777);
    }
    chmod(app.c_str(), 0555);
    const ChildRun run = RunChild(updater, Words(server.Url("/program")), logs, asUser);
    chmod(app.c_str(), 0755);
    if (run.code == kCouldNotStart) GTEST_SKIP() << "cannot run the updater as another user";

    EXPECT_EQ(run.code, 0) << "the old program, started again";
    EXPECT_NE(run.err.find("没有写入权限"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("old program --update-error "), std::string::npos) << run.out;
    EXPECT_EQ(ReadBytes(program), oldBytes);
    EXPECT_EQ(Mode(program), 0755u);
    EXPECT_EQ(Listing(app), (std::set<std::string>{kProgram, "更新器"}));
    EXPECT_EQ(server.Requests(), 0) << "an unwritable directory is found before downloading";
}

}  // namespace
}  // namespace veltra
