/*
 * Runs RunUpdaterCommand in-process against a local DownloadServer and a temporary run directory.
 * The environment's restart hook only records its calls. Each test writes an old program and runs
 * the command with a product name, old and new versions, a download address and a file name. It
 * checks exit code, messages, the program's bytes and mode, the directory listing, the request
 * count and recorded restarts. Success exits 0 and leaves mode 0755. A refused download or
 * signature exits 1 with 原程序未改动 and leaves everything unchanged; a wrong command line exits 2.
 */
#include "updater/updater_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <sstream>

#include "base/update_signature.h"
#include "tests/support/child_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_keys.h"
#include "tests/updater/download_server.h"
#include "tests/updater/test_payload.h"

namespace veltra {
namespace {

using test::Listing;
using test::Mode;
using test::ReadBytes;

struct CommandRun {
    int code;
    std::string out;
    std::string err;
};

// One call of the restart hook: the program path and the arguments it would have been started
// with.
struct Restart {
    std::filesystem::path program;
    std::vector<std::string> args;
};

class UpdaterCommandTest : public ::testing::Test {
  protected:
    // The trusted key is the development public key, so only files signed with the matching
    // development private key pass. The restart hook records calls instead of starting a process.
    UpdaterCommandTest() {
        environment.trustedKey = test::DevelopmentPublicKey();
        environment.restart = [this](const std::filesystem::path& program,
                                     const std::vector<std::string>& args) {
            restarts.push_back({program, args});
        };
    }

    const std::string payload = test::NewProgramBytes();
    const std::string oldBytes = "#!/bin/sh\necho old program\n";
    test::TempDir temp;
    test::DownloadServer server{payload, test::Sign(payload, test::DevelopmentPrivateKey())};
    UpdaterEnvironment environment;
    std::vector<Restart> restarts;

    // The program to replace, with a mode that differs from what the updater sets.
    std::filesystem::path AddProgram(const std::string& name) {
        const std::filesystem::path path = temp.Write(name, oldBytes);
        // 0750 differs from the 0755 that a successful update leaves, so a mode check shows
        // whether the file was touched.
        chmod(path.c_str(), 0750);
        return path;
    }

    // Arguments follow --dir in this order: product name, old version, new version, download
    // address and the program's file name.
    CommandRun Update(const std::string& address, const std::string& exeName) {
        std::ostringstream out, err;
        const int code = RunUpdaterCommand(
            {"--dir", temp.Path().string(), "程序", "1.41", "1.42", address, exeName}, environment,
            out, err);
        return {code, out.str(), err.str()};
    }

    // Old bytes, the 0750 mode and a listing holding only the program together show that the file
    // was not replaced and no partial download was left.
    void ExpectUntouched(const std::filesystem::path& program) {
        EXPECT_EQ(ReadBytes(program), oldBytes);
        EXPECT_EQ(Mode(program), 0750u);
        EXPECT_EQ(Listing(temp.Path()), std::set<std::string>{program.filename().string()})
            << "a temporary file was left behind";
    }
};

TEST_F(UpdaterCommandTest, ReplacesTheProgramWithTheDownload) {
    struct Case {
        const char* path;
        const char* why;
    };
    const Case cases[] = {
        {"/program", "with Content-Length"},
        {"/chunked", "size unknown in advance"},
        {"/redirect", "after a redirect"},
    };
    // AddProgram runs for every case, so each one starts from the old bytes and mode 0750.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::filesystem::path program = AddProgram("prog");
        const CommandRun run = Update(server.Url(c.path), "prog");
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadBytes(program), payload);
        EXPECT_EQ(Mode(program), 0755u);
        EXPECT_EQ(Listing(temp.Path()), std::set<std::string>{"prog"});
        EXPECT_NE(run.out.find("更新完成"), std::string::npos) << run.out;
        // The new program starts, with no word of the failure path.
        ASSERT_EQ(restarts.size(), 1u);
        EXPECT_EQ(restarts[0].program, program);
        EXPECT_TRUE(restarts[0].args.empty());
        // Cleared so the next case's size check sees only its own restart.
        restarts.clear();
    }
}

TEST_F(UpdaterCommandTest, OnlyAFileSignedWithTheTrustedKeyReplacesTheProgram) {
    const std::string developmentKey = test::DevelopmentPrivateKey();
    const std::string signature = test::Sign(payload, developmentKey);
    std::string tampered = payload;
    // Flipping the lowest bit of the middle byte keeps the size but changes the bytes the
    // signature covers.
    tampered[tampered.size() / 2] ^= 0x01;
    struct Case {
        const char* why;
        std::string served;
        std::optional<std::string> signatureFile;  // nullopt: no .sig at all
        const char* reason;                        // empty: the update goes through
    };
    const Case cases[] = {
        {"good signature", payload, signature, ""},
        {"good signature as base64", payload, test::Base64(signature) + "\n", ""},
        {"no signature", payload, std::nullopt, "没有取到更新文件的签名"},
        {"another key", payload, test::Sign(payload, test::NewPrivateKey()), "签名验证失败"},
        {"file changed in transit", tampered, signature, "签名验证失败"},
        {"signature of another file", payload, test::Sign(oldBytes, developmentKey),
         "签名验证失败"},
        {"truncated signature", payload, signature.substr(0, 40), "签名文件格式不对"},
        {"truncated base64", payload, test::Base64(signature).substr(0, 60), "签名文件格式不对"},
        {"empty signature", payload, std::string(), "签名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::filesystem::path program = dir.Write("prog", oldBytes);
        // &c - cases is the case's index, so each case serves its own files, case-0 up to case-8.
        const std::string name = std::string("case-") + std::to_string(&c - cases);
        server.SetFile(name, c.served);
        if (c.signatureFile) server.SetFile(name + ".sig", *c.signatureFile);
        restarts.clear();
        std::ostringstream out, err;
        // --program-option --headless must reach the restarted program whether the update succeeds
        // or fails.
        const int code =
            RunUpdaterCommand({"--dir", dir.Path().string(), "--program-option", "--headless",
                               "程序", "1.41", "1.42", server.Url("/files/" + name), "prog"},
                              environment, out, err);
        // The program is started again in both outcomes, replaced or not.
        ASSERT_EQ(restarts.size(), 1u);
        EXPECT_EQ(restarts[0].program, program);
        // An empty reason marks the cases that must go through.
        if (*c.reason == '\0') {
            EXPECT_EQ(code, 0) << err.str();
            EXPECT_EQ(ReadBytes(program), c.served);
            EXPECT_EQ(restarts[0].args, std::vector<std::string>{"--headless"});
            continue;
        }
        EXPECT_EQ(code, 1);
        EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("原程序未改动"), std::string::npos) << err.str();
        EXPECT_EQ(ReadBytes(program), oldBytes);
        EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"prog"});
        // The old program starts again and is told why.
        ASSERT_EQ(restarts[0].args.size(), 3u);
        EXPECT_EQ(restarts[0].args[0], "--headless");
        EXPECT_EQ(restarts[0].args[1], "--update-error");
        EXPECT_NE(restarts[0].args[2].find(c.reason), std::string::npos) << restarts[0].args[2];
    }
}

// A release signed with the script docs/signed-updates.md names is what the updater accepts.
TEST_F(UpdaterCommandTest, TheSigningScriptMakesSignaturesTheUpdaterAccepts) {
    const std::filesystem::path release = temp.Write("release.bin", payload);
    // Runs the repository's signing script as a child process on a copy of the payload, with the
    // development private key file.
    const test::ChildRun signing =
        test::RunChild(std::filesystem::path(VELTRA_SOURCE_DIR) / "scripts" / "sign-update.sh",
                       {release.string(), test::DevelopmentPrivateKeyPath().string()}, temp.Path());
    ASSERT_EQ(signing.code, 0) << signing.err;
    const std::string signature = test::FileBytes(release.string() + ".sig");
    // The .sig file it writes holds the raw 64-byte signature, not base64 text.
    EXPECT_EQ(signature.size(), 64u);
    const std::span<const unsigned char> bytes(
        reinterpret_cast<const unsigned char*>(payload.data()), payload.size());
    EXPECT_TRUE(VerifyUpdateSignature(bytes, signature, test::DevelopmentPublicKey()).ok);
    // Appending a single byte must make the same signature fail.
    const std::string other = payload + "x";
    EXPECT_FALSE(
        VerifyUpdateSignature({reinterpret_cast<const unsigned char*>(other.data()), other.size()},
                              signature, test::DevelopmentPublicKey())
            .ok);
}

TEST_F(UpdaterCommandTest, ProgressIsPrintedAsLinesOffATerminal) {
    AddProgram("prog");
    const CommandRun run = Update(server.Url("/program"), "prog");
    ASSERT_EQ(run.code, 0) << run.err;
    // The output stream here is not a terminal, so progress comes as whole lines ending in \n and
    // is never redrawn with \r.
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    const size_t done = run.out.find("已下载 100% (0.3 MB / 0.3 MB)\n");
    EXPECT_NE(done, std::string::npos) << run.out;
    // The final progress line must come before the completion message.
    EXPECT_LT(done, run.out.find("更新完成"));
}

TEST_F(UpdaterCommandTest, ExeSuffixFallsBackToTheBareName) {
    struct Case {
        std::vector<std::string> present;
        std::string exeName;
        std::string replaced;
    };
    // A .exe name with only the bare file present replaces the bare file. When both files exist,
    // the exact name given is the one replaced, with or without the suffix.
    const Case cases[] = {
        {{"prog"}, "prog.exe", "prog"},
        {{"prog", "prog.exe"}, "prog.exe", "prog.exe"},
        {{"prog", "prog.exe"}, "prog", "prog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exeName + " -> " + c.replaced);
        test::TempDir dir;
        for (const std::string& name : c.present) dir.Write(name, oldBytes);
        std::ostringstream out, err;
        const int code = RunUpdaterCommand({"--dir", dir.Path().string(), "程序", "1.41", "1.42",
                                            server.Url("/program"), c.exeName},
                                           environment, out, err);
        EXPECT_EQ(code, 0) << err.str();
        for (const std::string& name : c.present) {
            EXPECT_EQ(ReadBytes(dir.Path() / name), name == c.replaced ? payload : oldBytes)
                << name;
        }
        // The file count stays the same, so no file is created under either name.
        EXPECT_EQ(Listing(dir.Path()).size(), c.present.size());
    }
}

TEST_F(UpdaterCommandTest, FailedDownloadLeavesTheProgramUntouched) {
    struct Case {
        std::string address;
        std::string reason;  // expected in the message
    };
    const Case cases[] = {
        {server.Url("/missing"), "HTTP 404"},     {server.Url("/empty"), "下载的文件是空的"},
        {server.Url("/truncated"), "下载不完整"}, {server.UnreachableUrl(), "无法连接下载地址"},
        {server.Url("/loop"), "重定向次数过多"},  {server.Url("/to-file"), "不支持的协议"},
        {"ftp://127.0.0.1/program", "http://"},   {"file:///etc/passwd", "http://"},
    };
    // Added once for all cases: each case must leave it as it was, so a later case would also
    // catch a change made by an earlier one.
    const std::filesystem::path program = AddProgram("prog");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const CommandRun run = Update(c.address, "prog");
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("原程序未改动"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("更新完成"), std::string::npos) << run.out;
        ExpectUntouched(program);
        ASSERT_EQ(restarts.size(), 1u);
        EXPECT_EQ(restarts[0].program, program);
        // Without --program-option, the restart gets just --update-error and the message, so the
        // reason is the second argument.
        ASSERT_EQ(restarts[0].args.size(), 2u);
        EXPECT_NE(restarts[0].args[1].find(c.reason), std::string::npos);
        restarts.clear();
    }
}

// A download larger than a generous multiple of the program it replaces is refused:
// announced (1 GiB) before anything is written, or counted as it arrives (chunked).
TEST_F(UpdaterCommandTest, OversizedDownloadIsRefused) {
    const std::filesystem::path program = AddProgram("prog");
    // /huge announces 1 GiB in its header, which the default limit refuses before anything is
    // written.
    const CommandRun huge = Update(server.Url("/huge"), "prog");
    EXPECT_EQ(huge.code, 1);
    EXPECT_NE(huge.err.find("下载的文件过大"), std::string::npos) << huge.err;
    ExpectUntouched(program);

    // The old program is a few bytes: with no floor the cap is 16 times that, far
    // below the payload.
    environment.minimumDownloadCap = 0;
    // /program has a Content-Length over the cap and /chunked has none, so the limit is hit once
    // as announced and once by counting bytes.
    for (const char* path : {"/program", "/chunked"}) {
        SCOPED_TRACE(path);
        const CommandRun run = Update(server.Url(path), "prog");
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("超过 " + std::to_string(oldBytes.size() * 16) + " 字节"),
                  std::string::npos)
            << run.err;
        ExpectUntouched(program);
    }
    // A payload within 16 times the old program's size goes through.
    const std::filesystem::path big = AddProgram("big");
    // size/16 + 1 times 16 always exceeds the payload size. For a 320,000-byte payload, the file
    // is 20,001 bytes and the cap 320,016.
    std::filesystem::resize_file(big, payload.size() / 16 + 1);
    EXPECT_EQ(Update(server.Url("/chunked"), "big").code, 0);
}

// The offered version and the download address come from the application server:
// their control characters never reach the terminal.
TEST_F(UpdaterCommandTest, ServerTextsArePrintedWithoutControlCharacters) {
    AddProgram("prog");
    // The literal is split after \x9b because a hex escape takes in every following hex digit, and
    // the 6 would otherwise join it.
    const std::string hostile =
        "\x1b]2;owned\x07\x1b[2J\xc2\x9b"
        "6n";
    std::ostringstream out, err;
    const int code = RunUpdaterCommand({"--dir", temp.Path().string(), "程序", "1.41",
                                        "1.42" + hostile, server.Url("/missing") + hostile, "prog"},
                                       environment, out, err);
    EXPECT_EQ(code, 1);
    // Neither stream may hold the escape byte, the bell, or the two-byte UTF-8 form of a C1
    // control.
    for (const std::string& text : {out.str(), err.str()}) {
        for (const char* control : {"\x1b", "\x07", "\xc2\x9b"}) {
            EXPECT_EQ(text.find(control), std::string::npos) << text;
        }
    }
    // Only the control bytes are dropped: the printable text around them stays, so the version and
    // the address still appear apart from those bytes.
    EXPECT_NE(out.str().find("1.42]2;owned[2J6n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("/missing]2;owned[2J6n"), std::string::npos) << out.str();
}

TEST_F(UpdaterCommandTest, StalledDownloadTimesOut) {
    const std::filesystem::path program = AddProgram("prog");
    // /stall sends its first 1024 bytes and then nothing, so a 300 ms transfer limit ends the
    // download quickly.
    environment.download.transferTimeout = std::chrono::milliseconds(300);
    const CommandRun run = Update(server.Url("/stall"), "prog");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("下载超时"), std::string::npos) << run.err;
    ExpectUntouched(program);
}

TEST_F(UpdaterCommandTest, CancelStopsTheDownloadAndRemovesThePartialFile) {
    const std::filesystem::path program = AddProgram("prog");
    // The download options hold the flag's address, so the command sees the value the hook sets on
    // the server thread.
    volatile std::sig_atomic_t cancel = 0;
    environment.download.cancel = &cancel;
    size_t filesDuringDownload = 0;
    // The hook runs once /stall has sent its first piece, so the listing taken there sees the old
    // program and the partial download side by side.
    server.OnStall([&] {
        filesDuringDownload = Listing(temp.Path()).size();
        cancel = 1;
    });
    const CommandRun run = Update(server.Url("/stall"), "prog");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("已取消"), std::string::npos) << run.err;
    EXPECT_EQ(filesDuringDownload, 2u) << "the download goes to a file of its own";
    ExpectUntouched(program);
}

TEST_F(UpdaterCommandTest, RefusesNamesOutsideTheRunDirectory) {
    // The name comes from another program's command line: it must not reach out of
    // the run directory, whatever it says.
    const std::filesystem::path program = AddProgram("prog");
    // Covers a parent step, a subdirectory, an absolute path, the two dot names, an empty name and
    // a backslash separator.
    for (const std::string& name :
         {std::string("../prog"), std::string("sub/prog"), temp.Path().string() + "/prog",
          std::string(".."), std::string("."), std::string(""), std::string("a\\prog")}) {
        SCOPED_TRACE(name);
        const CommandRun run = Update(server.Url("/program"), name);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("不含路径的文件名"), std::string::npos) << run.err;
        ExpectUntouched(program);
    }
    // The name is checked before any request goes out.
    EXPECT_EQ(server.Requests(), 0) << "nothing is downloaded for a refused name";
}

TEST_F(UpdaterCommandTest, MissingProgramIsAnErrorAndNothingIsCreated) {
    for (const char* name : {"prog", "prog.exe"}) {
        const CommandRun run = Update(server.Url("/program"), name);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("找不到要更新的程序"), std::string::npos) << run.err;
    }
    // A directory under the given name is refused as not a regular file, and nothing else may
    // appear beside it.
    std::filesystem::create_directory(temp.Path() / "dir");
    const CommandRun run = Update(server.Url("/program"), "dir");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("不是普通文件"), std::string::npos) << run.err;
    EXPECT_EQ(Listing(temp.Path()), std::set<std::string>{"dir"});
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_TRUE(restarts.empty()) << "no program to start again";
}

TEST_F(UpdaterCommandTest, WrongCommandLineShowsTheUsage) {
    // Each line lacks an option's value, has one argument too few or too many, or gives an empty
    // --dir; all must exit with 2 and print the usage.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"程序", "1.41", "1.42", "http://127.0.0.1/"},
        {"程序", "1.41", "1.42", "http://127.0.0.1/", "prog", "extra"},
        {"--dir"},
        {"--dir", "", "程序", "1.41", "1.42", "http://127.0.0.1/", "prog"},
        {"--program-option"},
    };
    for (const auto& line : lines) {
        std::ostringstream out, err;
        EXPECT_EQ(RunUpdaterCommand(line, environment, out, err), 2);
        EXPECT_NE(err.str().find("用法"), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace veltra
