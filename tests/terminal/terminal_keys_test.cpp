// The terminal view's additions for the record: the honest record's line after the
// plan, a balloon as one line, the bell on a notification, and the single keys read
// from a terminal (a pseudo-terminal here).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window_design.h"
#include "platform/headless/terminal_view.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

constexpr const char* kLine = "实盘记录：近7天 预测12期 中10期 83.33%，随机 87.50%；全部 预测12期 中10期 83.33%，随机 87.50%";

// What the program would do: records the clicks and answers the export.
class RecordingEvents : public WindowEvents {
  public:
    void OnClick(std::string_view window, std::string_view control) override {
        clicks.push_back(std::string(window) + "/" + std::string(control));
    }
    RecordExport OnRecordExport() override {
        return {"吉林快3记录-test.csv", "\xEF\xBB\xBFok", ""};
    }
    std::vector<std::string> clicks;
};

class TerminalKeysTest : public ::testing::Test {
  protected:
    TerminalKeysTest() {
        windows.CreateWindow(MainWindowDesign());
        windows.SetText(kMainWindow, control::kPlanBox, "013-015期 和值大小【小】 等开\r\n");
        windows.SetText(kMainWindow, control::kRecordLine, kLine);
        windows.ShowWindow(kMainWindow);
        windows.SetEventHandler(&events);
    }
    ~TerminalKeysTest() override {
        view.reset();
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }

    TerminalView& Open(bool outputIsTerminal) {
        view = std::make_unique<TerminalView>(windows, out, outputIsTerminal, in, false, false);
        view->SetScreenSizeSource([] { return TerminalView::ScreenSize{30, 120}; });
        view->Attach();
        return *view;
    }
    void OpenPty() { ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    void Type(const std::string& keys) {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        view->Idle();
    }
    std::string Take() {
        std::string text = out.str();
        out.str("");
        return text;
    }

    HeadlessWindowSystem windows;
    RecordingEvents events;
    std::ostringstream out;
    std::istringstream in;
    std::unique_ptr<TerminalView> view;
    int master = -1;
    int slave = -1;
};

TEST_F(TerminalKeysTest, ThePlainLogPrintsTheRecordLineAfterThePlanAndABalloonOnce) {
    Open(false);
    view->Flush();
    const std::string first = Take();
    const size_t plan = first.find("013-015期");
    const size_t line = first.find(std::string(kLine) + "\n");
    ASSERT_NE(plan, std::string::npos) << first;
    ASSERT_NE(line, std::string::npos) << first;
    EXPECT_LT(plan, line);

    // A changed record alone prints its line; a balloon is one line, once.
    const std::string next = "实盘记录：近7天 预测13期 中10期 76.92%，随机 87.50%；全部 预测13期 中10期 76.92%，随机 87.50%";
    windows.SetText(kMainWindow, control::kRecordLine, next);
    windows.ShowBalloonTip(kMainWindow, control::kBalloonTip, "实盘记录无法保存，程序照常运行：x", 0, 0);
    view->Flush();
    EXPECT_EQ(Take(), next + "\n提示：实盘记录无法保存，程序照常运行：x\n");
    view->Flush();
    EXPECT_EQ(Take(), "");
    // Without a record the line is empty and nothing is printed for it.
    windows.SetText(kMainWindow, control::kRecordLine, "");
    view->Flush();
    EXPECT_EQ(Take(), "");
}

TEST_F(TerminalKeysTest, KeysOnATerminalSwitchClearExportAndQuit) {
    OpenPty();
    Open(true);
    ASSERT_TRUE(view->EnableKeys(slave));
    termios mode{};
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u) << "single keys, no echo";
    EXPECT_NE(mode.c_lflag & ISIG, 0u) << "Ctrl+C still ends the program";
    view->Flush();
    const std::string screen = Take();
    EXPECT_NE(screen.find("1 2 3 期数并切换  c 清理计划并重新获取  e 导出CSV  q 退出"),
              std::string::npos);
    EXPECT_NE(screen.find(kLine), std::string::npos);

    Type("2");
    EXPECT_EQ(windows.ComboSelection(kMainWindow, control::kPeriodCombo), 1);
    Type("c");
    EXPECT_EQ(events.clicks, (std::vector<std::string>{
                                 std::string(kMainWindow) + "/" + control::kPeriodSwitch,
                                 std::string(kMainWindow) + "/" + control::kClearButton}));

    test::TempDir dir;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    Type("e");
    std::filesystem::current_path(before);
    EXPECT_EQ(test::FileBytes(dir.Path() / "吉林快3记录-test.csv"), "\xEF\xBB\xBFok");
    EXPECT_NE(Take().find("已导出：吉林快3记录-test.csv"), std::string::npos);

    windows.ShowNotification("吉林快3 第20261211012期 1,2,3", "");
    EXPECT_EQ(Take(), "\a") << "the bell on a live draw";

    EXPECT_FALSE(windows.QuitRequested());
    Type("x");  // not a key of ours
    EXPECT_FALSE(windows.QuitRequested());
    Type("q");
    EXPECT_TRUE(windows.QuitRequested());

    view->Detach();
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    EXPECT_NE(mode.c_lflag & ICANON, 0u) << "the terminal's mode is given back";
    EXPECT_NE(mode.c_lflag & ECHO, 0u);
}

TEST_F(TerminalKeysTest, WithoutATerminalNothingChangesButTheRecordLine) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    Open(false);
    EXPECT_FALSE(view->EnableKeys(pipeEnds[0]));
    ASSERT_EQ(write(pipeEnds[1], "q", 1), 1);
    view->Idle();
    EXPECT_FALSE(windows.QuitRequested());
    windows.ShowNotification("吉林快3 第20261211012期 1,2,3", "");
    EXPECT_EQ(Take().find('\a'), std::string::npos) << "a log gets no bell";
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
}  // namespace veltra
