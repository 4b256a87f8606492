/*
 * Tests the two launch paths. OpenWebAddress hands a URL to xdg-open only when it is an http or
 * https address with a host and with no space, control character or leading option.
 * SystemProcessLauncher starts a program with each argument as a separate word. A recording
 * launcher stands in for the system one, so rejected URLs can be shown to start nothing.
 */
#include "platform/process_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

TEST(ProcessLauncher, OnlyWebAddressesReachTheUrlOpener) {
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"http://127.0.0.1:19300/advert.html", true},
        {"HTTPS://example.cn/a?b=c#d", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-x http://a", false},
        {"http://a b", false},
        {"http://a\nrm -rf /", false},
        {"http://", false},
        {"http:///path", false},
        {"", false},
        {"ftp://host/file", false},
        {"http://a\x7f", false},
    };
    // Records the program and its words instead of starting anything, and reports success.
    struct Recorder : ProcessLauncher {
        bool Launch(const std::string& program, const std::vector<std::string>& args) override {
            launches.push_back(program);
            for (const auto& a : args) launches.push_back(a);
            return true;
        }
        std::vector<std::string> launches;
    };
    for (const Case& c : cases) {
        Recorder recorder;
        EXPECT_EQ(OpenWebAddress(recorder, c.url), c.accepted) << c.url;
        if (c.accepted) {
            // An accepted URL goes through unchanged as the single argument.
            EXPECT_EQ(recorder.launches, (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(recorder.launches.empty());
        }
    }
}

TEST(ProcessLauncher, StartsProgramsWithSeparateWordsAndReportsFailure) {
    test::TempDir dir;
    // A named pipe carries the program's output back, and reading it also waits for the detached
    // program.
    const std::string fifo = (dir.Path() / "words").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SystemProcessLauncher launcher;
    // The words reach the program unsplit and unexpanded: no shell reads them.
    ASSERT_TRUE(launcher.Launch(
        "/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", fifo, "a b", "$HOME", "; rm"}));
    std::ifstream in(fifo);  // blocks until the detached program opens the pipe
    std::string words((std::istreambuf_iterator<char>(in)), {});
    // sh -c takes the word after the script as $0, the pipe path, and the rest as $@; each is
    // printed whole, so 'a b' stays one word and '$HOME' is not expanded.
    EXPECT_EQ(words, "a b|$HOME|; rm|");
    // A program that does not exist makes Launch return false.
    EXPECT_FALSE(launcher.Launch((dir.Path() / "no-such-program").string(), {}));
}

}  // namespace
}  // namespace veltra
