/*
 * Tests ReadFileContents and ReplaceFileContents in a temporary directory. A read takes a byte cap
 * and returns a status that tells a missing path from one that exists but cannot be read whole;
 * the bytes are empty on any failure. A replacement writes the new content to a temporary file in
 * the target's directory and then renames it over the target. An optional callback runs once
 * between the two steps, and the tests use it to inspect, kill or sabotage the replacement. The
 * directory listing at the end of most tests shows that no temporary file was left behind.
 */
#include "platform/file_contents.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "tests/support/directory_entries.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

namespace fs = std::filesystem;

TEST(FileContents, ReadsTellMissingFromUnreadable) {
    test::TempDir dir;
    dir.Write("full", "a\r\nb");
    dir.Write("empty", "");
    dir.Write("at-cap", std::string(16, 'x'));
    dir.Write("over-cap", std::string(17, 'x'));
    fs::create_directory(dir.Path() / "folder");
    // A FIFO with no writer: opened without waiting, and refused.
    ASSERT_EQ(mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        FileReadStatus status;
        std::string bytes;
    };
    // A path through a regular file ("full/inner") counts as missing, like one under an absent
    // directory; a directory and a FIFO exist but fail.
    const Case cases[] = {
        {"full", FileReadStatus::kOk, "a\r\nb"},
        {"empty", FileReadStatus::kOk, ""},
        {"absent", FileReadStatus::kMissing, ""},
        {"absent/inner", FileReadStatus::kMissing, ""},
        {"full/inner", FileReadStatus::kMissing, ""},
        {"folder", FileReadStatus::kFailed, ""},
        {"fifo", FileReadStatus::kFailed, ""},
        {"at-cap", FileReadStatus::kOk, std::string(16, 'x')},
        {"over-cap", FileReadStatus::kFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cap of 16 bytes: a 16-byte file is read whole, while a 17-byte one fails rather than
        // being cut short.
        const FileReadResult result = ReadFileContents(dir.Path() / c.name, 16);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.bytes, c.bytes);
    }
    // Reading created nothing: only the entries made above are listed.
    EXPECT_EQ(test::DirectoryEntries(dir.Path()),
              (std::vector<std::string>{"at-cap", "empty", "fifo", "folder", "full", "over-cap"}));
}

TEST(FileContents, ReplacesAndCreatesWithoutLeavingTemporaryFiles) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "配置.ini";
    ASSERT_TRUE(ReplaceFileContents(file, "first"));
    EXPECT_EQ(test::FileBytes(file), "first");
    // A shorter write after a longer one must leave no tail of the old bytes, as the next check
    // shows.
    ASSERT_TRUE(ReplaceFileContents(file, "second, longer"));
    ASSERT_TRUE(ReplaceFileContents(file, "3"));
    EXPECT_EQ(test::FileBytes(file), "3");
    EXPECT_EQ(test::DirectoryEntries(dir.Path()), std::vector<std::string>{"配置.ini"});
}

TEST(FileContents, KeepsPermissionBitsAndSymbolicLinks) {
    test::TempDir dir;
    const fs::path real = dir.Write("real.ini", "old");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    const fs::path link = dir.Path() / "link.ini";
    // A relative link; replacing through it must write the file it points at and keep the link
    // itself.
    fs::create_symlink("real.ini", link);

    ASSERT_TRUE(ReplaceFileContents(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::FileBytes(real), "new");
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    // The replaced file keeps its 0640 mode instead of taking the mode of a newly created file.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(test::DirectoryEntries(dir.Path()),
              (std::vector<std::string>{"link.ini", "real.ini"}));
}

// Just before the rename the new content is complete in a temporary file beside the
// target, while the target still holds the whole old content: a crash at any point
// leaves one of the two whole.
TEST(FileContents, NewContentIsCompleteBeforeItReplacesTheOld) {
    test::TempDir dir;
    const fs::path file = dir.Write("配置.ini", "old content");
    int calls = 0;
    // The callback receives the temporary path just before the rename.
    const bool ok = ReplaceFileContents(file, "new content", [&](const fs::path& temporary) {
        ++calls;
        EXPECT_EQ(temporary.parent_path(), file.parent_path());
        EXPECT_EQ(test::FileBytes(temporary), "new content");
        EXPECT_EQ(test::FileBytes(file), "old content");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(test::FileBytes(file), "new content");
}

TEST(FileContents, ProcessKilledBeforeTheRenameLeavesTheOldFileWhole) {
    test::TempDir dir;
    const fs::path file = dir.Write("配置.ini", "old content");
    // The kill happens in a child process, so the test process survives it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL raised from the callback ends the child between writing the temporary file and
        // the rename.
        ReplaceFileContents(file, "new content", [](const fs::path&) { raise(SIGKILL); });
        // Reached only if the callback returns; _exit keeps the child from running the test
        // framework's exit handlers.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(test::FileBytes(file), "old content");

    // The next write is not disturbed by the temporary file the killed process left.
    ASSERT_TRUE(ReplaceFileContents(file, "next"));
    EXPECT_EQ(test::FileBytes(file), "next");
}

TEST(FileContents, FailedReplacementLeavesOldFileAndNoTemporary) {
    test::TempDir dir;
    const fs::path file = dir.Write("配置.ini", "old content");
    fs::create_directory(dir.Path() / "folder");
    dir.Write("folder/inside", "kept");

    // The rename fails: the temporary file is gone by then.
    EXPECT_FALSE(
        ReplaceFileContents(file, "new", [](const fs::path& temporary) { fs::remove(temporary); }));
    // The old file is untouched, and the final listing shows the removal left nothing behind.
    EXPECT_EQ(test::FileBytes(file), "old content");

    // The target is a directory, or its directory does not exist.
    EXPECT_FALSE(ReplaceFileContents(dir.Path() / "folder", "new"));
    // Replacing a directory fails and leaves what it holds alone.
    EXPECT_EQ(test::FileBytes(dir.Path() / "folder/inside"), "kept");
    EXPECT_FALSE(ReplaceFileContents(dir.Path() / "absent/配置.ini", "new"));
    // A path through a regular file fails as well.
    EXPECT_FALSE(ReplaceFileContents(dir.Path() / "配置.ini/inner", "new"));

    EXPECT_EQ(test::DirectoryEntries(dir.Path()), (std::vector<std::string>{"folder", "配置.ini"}));
}

TEST(FileContents, UnwritableDirectoryFailsWithoutDamage) {
    // Root ignores mode bits, so the failure below could not be produced.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    test::TempDir dir;
    const fs::path file = dir.Write("配置.ini", "old content");
    // A read-only directory blocks creating the temporary file beside the target.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    EXPECT_FALSE(ReplaceFileContents(file, "new"));
    // Write permission is restored right after the call, before any check can end the test.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    EXPECT_EQ(test::FileBytes(file), "old content");
    EXPECT_EQ(test::DirectoryEntries(dir.Path()), std::vector<std::string>{"配置.ini"});
}

}  // namespace
}  // namespace veltra
