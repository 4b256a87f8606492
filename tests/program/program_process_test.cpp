// The program as a whole process: a run without a window maps no Qt library; the
// desktop face module is found beside the program and in an installed layout; a
// missing or broken module falls back to the terminal view with a line saying why.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/app_server_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watched_process.h"

namespace veltra {
namespace {

namespace fs = std::filesystem;

// True when any mapped library path contains the text; a substring match, so versioned file names
// count.
bool AnyMapped(const std::set<std::string>& libraries, const std::string& part) {
    for (const std::string& library : libraries) {
        if (library.find(part) != std::string::npos) return true;
    }
    return false;
}

class ProgramProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test needs the server; the runtime directory gets owner-only permissions, and the
        // display variables are removed so that only a test setting QT_QPA_PLATFORM offers a
        // platform.
        ASSERT_TRUE(server.Running()) << server.Error();
        fs::create_directories(work.Path() / "runtime");
        fs::permissions(work.Path() / "runtime", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (work.Path() / "runtime").c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
    }
    // A copy of the program at bin/ of the work directory, for layouts of its own.
    fs::path CopyProgram() {
        // A copy lets a test build lib/ or drop a module beside the program without touching the
        // build tree.
        const fs::path bin = work.Path() / "bin";
        fs::create_directories(bin);
        const fs::path copy = bin / fs::path(VELTRA_PROGRAM).filename();
        fs::copy_file(VELTRA_PROGRAM, copy);
        return copy;
    }
    test::Child Start(const fs::path& program, std::vector<std::string> args, test::Watch watch) {
        // The program path becomes the first word, and --server with the server's URL is always
        // appended; other.txt, passed to Spawn, is what Other reads back, and with Watch::kOutput
        // it holds the error text checked below.
        args.insert(args.begin(), program.string());
        args.push_back("--server");
        args.push_back(server.MainUrl());
        return test::Spawn(args, work.Path().string(), watch, (work.Path() / "other.txt").string());
    }
    std::string Other() const { return test::FileBytes(work.Path() / "other.txt"); }

    test::TempDir work;
    test::AppServerProcess server{{"--interval", "3600"}};
};

TEST_F(ProgramProcess, TerminalViewMapsNoQtLibrary) {
    struct Case {
        const char* display;  // QT_QPA_PLATFORM, or null for none
        std::vector<std::string> args;
    };
    // Both ways into the terminal view: no platform at all, and the offscreen platform with
    // --headless.
    const Case cases[] = {{nullptr, {}}, {"offscreen", {"--headless"}}};
    for (const Case& c : cases) {
        if (c.display) setenv("QT_QPA_PLATFORM", c.display, 1);
        test::Child run = Start(VELTRA_PROGRAM, c.args, test::Watch::kOutput);
        // Waits for either heading of the terminal view; an index of 0 or more means one appeared.
        ASSERT_GE(test::WaitForText(run, {"计划：", "历史开奖："}), 0) << run.text;
        // The mapped libraries are read while the process still runs, before End stops it.
        const std::set<std::string> libraries = test::MappedLibraries(run.pid);
        test::End(run);
        // A non-empty list shows the map was read, so the two absence checks are not vacuous.
        EXPECT_FALSE(libraries.empty());
        EXPECT_FALSE(AnyMapped(libraries, "libQt")) << (c.display ? c.display : "no display");
        EXPECT_FALSE(AnyMapped(libraries, "veltra_face_qt"));
    }
}

#ifdef VELTRA_FACE_MODULE
TEST_F(ProgramProcess, DesktopFaceFoundBesideTheProgramAndWhereItIsInstalled) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Asks the program for a first-paint line, which is watched on the error stream.
    setenv("VELTRA_REPORT_FIRST_PAINT", "1", 1);
    // The build tree has the module beside the program; an installation under lib/.
    const fs::path installed = CopyProgram();
    // The installed layout: the copy in bin/ with the module under lib/veltra-jlk3 beside it.
    const fs::path modules = work.Path() / "lib" / "veltra-jlk3";
    fs::create_directories(modules);
    fs::copy_file(VELTRA_FACE_MODULE, modules / "veltra_face_qt.so");
    // The same checks run for the build-tree program and for the copy.
    for (const fs::path& program : {fs::path(VELTRA_PROGRAM), installed}) {
        test::Child run = Start(program, {}, test::Watch::kError);
        ASSERT_GE(test::WaitForText(run, {"first-paint 主窗口 "}), 0) << program << run.text;
        const std::set<std::string> libraries = test::MappedLibraries(run.pid);
        test::End(run);
        EXPECT_TRUE(AnyMapped(libraries, "libQt6Widgets")) << program;
        EXPECT_TRUE(AnyMapped(libraries, "veltra_face_qt.so")) << program;
    }
    // Unset so later tests do not inherit it.
    unsetenv("VELTRA_REPORT_FIRST_PAINT");
}

TEST_F(ProgramProcess, MissingOrBrokenModuleFallsBackToTheTerminalView) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path program = CopyProgram();
    struct Case {
        const char* moduleBytes;  // null: no module
        const char* reason;
    };
    // A missing module names the place searched; an unloadable file names the file.
    const Case cases[] = {{nullptr, "no veltra_face_qt.so beside the program"},
                          {"not a module", "veltra_face_qt.so"}};
    for (const Case& c : cases) {
        // Junk bytes under the module's name, so loading it fails.
        if (c.moduleBytes)
            std::ofstream(program.parent_path() / "veltra_face_qt.so") << c.moduleBytes;
        test::Child run = Start(program, {}, test::Watch::kOutput);
        ASSERT_GE(test::WaitForText(run, {"计划：", "历史开奖："}), 0) << run.text;
        const std::set<std::string> libraries = test::MappedLibraries(run.pid);
        test::End(run);
        const std::string error = Other();
        // The line is checked in three parts: its opening, the reason, and the tail naming the
        // terminal view.
        EXPECT_NE(error.find("the desktop window cannot be opened ("), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("); running in the terminal view\n"), std::string::npos) << error;
        // The failed load leaves no Qt library mapped.
        EXPECT_FALSE(AnyMapped(libraries, "libQt"));
    }
}
#endif

}  // namespace
}  // namespace veltra
