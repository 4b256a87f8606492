// The terminal view's additions for the record: the honest record's line after the
// plan, a balloon as one line, the bell on a notification, and the single keys read
// from a terminal (a pseudo-terminal here), the trend key among them.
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
#include "app/trend_display.h"
#include "faces/headless/terminal_view.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

constexpr const char* kLine =
    "实盘记录：近7天 预测12期 中10期 83.33%，随机 87.50%；全部 预测12期 中10期 83.33%，随机 87.50%";

// A dozen draws of one day, as the record would hold them.
std::vector<DiceDraw> TwelveDraws() {
    std::vector<DiceDraw> draws;
    const char* numbers[] = {"1,1,1", "1,2,3", "6,6,5", "2,4,6", "3,3,1", "4,5,6",
                             "1,1,6", "2,2,2", "5,3,1", "6,6,6", "3,4,4", "2,5,3"};
    for (int i = 0; i < 12; ++i) {
        const std::string period =
            "202612110" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
        draws.push_back({period, "20261211", *FacesOfNumbers(numbers[i])});
    }
    return draws;
}

// What the program would do: records the clicks, answers the export, and opens the
// trend window with the view the program builds from its record.
class RecordingEvents : public WindowEvents {
  public:
    explicit RecordingEvents(HeadlessWindowSystem& windows) : windows(windows) {}
    void OnClick(std::string_view window, std::string_view control) override {
        clicks.push_back(std::string(window) + "/" + std::string(control));
        if (control == control::kTrendButton) {
            windows.ShowTrendWindow(BuildTrendView(TwelveDraws(), {"20261211", "20261205"}));
        }
    }
    RecordExport OnRecordExport() override {
        return {"吉林快3记录-test.csv", "\xEF\xBB\xBFok", ""};
    }
    HeadlessWindowSystem& windows;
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
    RecordingEvents events{windows};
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
    const std::string next =
        "实盘记录：近7天 预测13期 中10期 76.92%，随机 87.50%；全部 预测13期 中10期 76.92%，随机 "
        "87.50%";
    windows.SetText(kMainWindow, control::kRecordLine, next);
    windows.ShowBalloonTip(kMainWindow, control::kBalloonTip, "实盘记录无法保存，程序照常运行：x",
                           0, 0);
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
    EXPECT_NE(
        screen.find("1 2 3 期数并切换  c 清理计划并重新获取  e 导出CSV  t 走势与遗漏  q 退出"),
        std::string::npos);
    EXPECT_NE(screen.find(kLine), std::string::npos);

    Type("2");
    EXPECT_EQ(windows.ComboSelection(kMainWindow, control::kPeriodCombo), 1);
    Type("c");
    EXPECT_EQ(events.clicks,
              (std::vector<std::string>{std::string(kMainWindow) + "/" + control::kPeriodSwitch,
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

    // t: the omissions of the sums and forms over the newest 100 draws in place of
    // the plan, with the fairness line; the window the program opened is closed again.
    Type("t");
    EXPECT_FALSE(windows.TrendWindowOpen());
    std::string trend = Take();
    EXPECT_NE(trend.find("走势与遗漏（近100期，共12期，20261211001 至 20261211012）"),
              std::string::npos)
        << trend;
    for (const char* row : {"和值3", "和值18", "三同号", "三连号", "公平性检验：与公平骰子相符"}) {
        EXPECT_NE(trend.find(row), std::string::npos) << row;
    }
    EXPECT_EQ(trend.find("号码1"), std::string::npos) << "sums and forms only";
    EXPECT_EQ(trend.find("013-015期"), std::string::npos) << "the plan gives way";
    EXPECT_NE(trend.find("t 返回计划  q 退出"), std::string::npos);
    Type("t");
    EXPECT_NE(Take().find("013-015期"), std::string::npos) << "t again: back to the plan";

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

TEST_F(TerminalKeysTest, ThePlainLogPrintsTheTrendTableOnce) {
    Open(false);
    view->Flush();
    Take();
    view->HandleKey('t');
    const std::string text = Take();
    EXPECT_TRUE(text.starts_with("走势与遗漏（近100期，共12期")) << text;
    // The header, 16 sums and 4 forms, each with its count and omissions.
    EXPECT_NE(text.find("\n和值3 "), std::string::npos);
    EXPECT_NE(text.find("\n三连号 "), std::string::npos);
    EXPECT_NE(text.find("公平性检验："), std::string::npos);
    EXPECT_NE(text.find("不预示"), std::string::npos);
    view->Flush();
    EXPECT_EQ(Take(), "") << "printed once, nothing kept on screen";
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
