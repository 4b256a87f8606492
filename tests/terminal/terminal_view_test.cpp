/*
 * Drives TerminalView over a HeadlessWindowSystem whose main window is filled through MainView, in
 * two modes. One is a plain log that prints only lines whose content changed, with no escape
 * sequences; the other is a terminal screen redrawn in place within a fixed size. The fixture's
 * Open builds a fresh view over the shared window system, with the screen size read from the
 * fixture's size field. StartUp puts the window in its start-up state and shows it, and Take
 * drains what the view wrote, so each check sees only the newest output.
 */
#include "faces/headless/terminal_view.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>

#include "app/loading_window.h"
#include "app/main_view.h"
#include "app/main_window_design.h"
#include "base/text_split.h"
#include "faces/headless/display_width.h"

namespace veltra {
namespace {

constexpr const char* kTitle = "Veltra吉林快3平刷和值大小";

// Serial 1 gives "20261211001" and serial 12 gives "20261211012"; the padding only covers serials
// up to 99.
std::string Period(int serial) {
    return "202612110" + std::string(serial < 10 ? "0" : "") + std::to_string(serial);
}

// Serial 12 gives "1,3,3" and serial 13 gives "2,4,3", the values the expected output spells out.
std::string Numbers(int serial) {
    return std::to_string(serial % 6 + 1) + "," + std::to_string((serial + 2) % 6 + 1) + ",3";
}

// A plan box of forecastLines lines, a blank line, the statistics and the warning.
std::string PlanText(int forecastLines, const std::string& last) {
    std::string text;
    for (int i = 1; i < forecastLines; ++i) {
        // substr(8) keeps the serial part, "001" for serial 1; lines end in "\r\n" as window text
        // does, and the view prints them with "\n".
        text += Period(i).substr(8) + "期 和值大小【大】 <" + Numbers(i) + ">→中\r\n";
    }
    text += last + "\r\n\r\n当前计划统计：总计9期，中8期，挂1期，中奖率为88.89%\r\n";
    // The warning has no line break after it.
    return text + "彩票有风险，投注需谨慎！";
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    // Searching again from at + 1 also counts overlapping matches.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string WithoutEscapes(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape is dropped together with the byte after it and everything up to the first
        // letter; the outer loop's ++i then steps past that letter, so "\x1b[?7l" vanishes whole.
        // Only sequences of this shape are recognised.
        if (text[i] != '\x1b') {
            plain += text[i];
            continue;
        }
        // ESC [ parameters final-letter
        for (i += 2; i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i])); ++i) {
        }
    }
    return plain;
}

class TerminalViewTest : public ::testing::Test {
  protected:
    // The window is created once per test; Open may replace the view over it several times.
    TerminalViewTest() { windows.CreateWindow(MainWindowDesign()); }

    TerminalView& Open(bool outputIsTerminal, bool inputIsTerminal = false,
                       bool acceptUpdate = false, const std::string& typed = "") {
        // The earlier view is destroyed before the next is built, so two never exist at once.
        view.reset();
        // Reads in an earlier case may have left eof or fail set, and str() alone does not reset
        // them.
        in.clear();
        in.str(typed);
        view = std::make_unique<TerminalView>(windows, out, outputIsTerminal, in, inputIsTerminal,
                                              acceptUpdate);
        // The lambda reads the field on every call, so a test that sets size before Open gets that
        // size.
        view->SetScreenSizeSource([this] { return size; });
        view->Attach();
        return *view;
    }

    // The main window as start-up leaves it, with `draws` history rows.
    void StartUp(int draws = 12, int planLines = 3) {
        main.SetTitle(kTitle);
        // Cleared first, so StartUp can run again for each reopened view without duplicating rows.
        windows.ClearListRows(kMainWindow, control::kHistoryList);
        // Rows 1 to draws, oldest first; the current draw repeats the newest row.
        for (int i = 1; i <= draws; ++i) main.AddHistoryRow(Period(i), Numbers(i));
        main.ShowCurrentDraw("当前期号：" + Period(draws), Numbers(draws));
        main.SetDrawTime("04：59");
        windows.SetText(kMainWindow, control::kPlanBox,
                        PlanText(planLines, "013-015期 和值大小【小】 等开"));
        // Shown last: until then the log prints nothing, as the first test checks.
        windows.ShowWindow(kMainWindow);
    }

    std::string Take() {
        std::string text = out.str();
        out.str("");
        return text;
    }

    HeadlessWindowSystem windows;
    MainView main{windows};
    std::ostringstream out;
    std::istringstream in;
    // Rows first, then columns.
    TerminalView::ScreenSize size{30, 100};
    std::unique_ptr<TerminalView> view;
};

TEST_F(TerminalViewTest, PlainOutputShowsTheMainWindowOnceItIsShown) {
    Open(false);
    main.SetTitle(kTitle);
    main.SetDrawTime("04：59");
    view->Flush();
    EXPECT_EQ(Take(), "");  // still hidden: start-up is not over

    StartUp();
    view->Flush();
    // Three plan lines are the two settled forecasts and the open one. The current draw is printed
    // with spaces, while history rows keep their commas.
    std::string expected =
        "标题：Veltra吉林快3平刷和值大小\n"
        "当前期号：20261211012 1 3 3\n"
        "开奖剩余时间：04：59\n"
        "计划：\n"
        "001期 和值大小【大】 <2,4,3>→中\n"
        "002期 和值大小【大】 <3,5,3>→中\n"
        "013-015期 和值大小【小】 等开\n"
        "\n"
        "当前计划统计：总计9期，中8期，挂1期，中奖率为88.89%\n"
        "彩票有风险，投注需谨慎！\n";
    // The newest ten draws, oldest first.
    for (int i = 3; i <= 12; ++i) expected += "历史开奖：" + Period(i) + " " + Numbers(i) + "\n";
    EXPECT_EQ(Take(), expected);
}

TEST_F(TerminalViewTest, PlainOutputPrintsOnlyWhatChanged) {
    Open(false);
    StartUp();
    view->Flush();
    Take();

    main.SetDrawTime("04：59");  // written again, unchanged
    view->Flush();
    EXPECT_EQ(Take(), "");

    main.SetDrawTime("04：58");  // the count going on: not logged
    view->Flush();
    EXPECT_EQ(Take(), "");

    // A new draw: panel, plan and history on one working tick.
    main.SetDrawTime("正在开奖……");
    main.ShowCurrentDraw("当前期号：" + Period(13), "4,5,6");
    windows.SetText(kMainWindow, control::kPlanBox,
                    ReplaceAll(PlanText(3, "013-015期 和值大小【小】 <013期-4,5,6>→挂"),
                               "总计9期，中8期，挂1期，中奖率为88.89%",
                               "总计10期，中8期，挂2期，中奖率为80.00%"));
    main.AddHistoryRow(Period(13), "4,5,6");
    view->Flush();
    // Only the plan from its third line on changed, so the heading names the line it starts from
    // and the two settled forecasts are not repeated.
    EXPECT_EQ(Take(),
              "当前期号：20261211013 4 5 6\n"
              "开奖剩余时间：正在开奖……\n"
              "计划（第 3 行起）：\n"
              "013-015期 和值大小【小】 <013期-4,5,6>→挂\n"
              "\n"
              "当前计划统计：总计10期，中8期，挂2期，中奖率为80.00%\n"
              "彩票有风险，投注需谨慎！\n"
              "历史开奖：20261211013 4,5,6\n");

    // The list rebuilt from scratch: its newest ten rows again.
    windows.ClearListRows(kMainWindow, control::kHistoryList);
    // Twenty rows, 21 to 40; only 31 to 40 are printed, 31 first.
    for (int i = 21; i <= 40; ++i) main.AddHistoryRow(Period(i), Numbers(i));
    view->Flush();
    const std::string rebuilt = Take();
    EXPECT_EQ(Count(rebuilt, "历史开奖："), 10);
    EXPECT_EQ(rebuilt.find("历史开奖：" + Period(31)), 0u);
    EXPECT_NE(rebuilt.find("历史开奖：" + Period(40) + " " + Numbers(40) + "\n"),
              std::string::npos);
}

TEST_F(TerminalViewTest, TheDrawsSourceFollowsTheTitleAndIsPrintedWhenItChanges) {
    Open(false);
    main.ShowDrawSource({"simulator", "", "", true, -1});
    StartUp(1, 1);
    view->Flush();
    // rfind at position 0 tests a prefix; the source line sits between the title and the current
    // draw.
    EXPECT_EQ(Take().rfind("标题：Veltra吉林快3平刷和值大小\n"
                           "开奖来源：模拟开奖：不是真实开奖结果\n"
                           "当前期号：",
                           0),
              0u);
    main.ShowDrawSource({"store", "", "http://feed/x"});
    view->Flush();
    EXPECT_EQ(Take(), "开奖来源：真实开奖：跟随 http://feed/x\n");
    // Not said: no line, in the log or on the screen.
    main.ShowDrawSource({});
    view->Flush();
    EXPECT_EQ(Take(), "");
    // A fresh terminal view, opened after the source was emptied, draws no source line.
    Open(true);
    view->Flush();
    EXPECT_EQ(Take().find("开奖来源"), std::string::npos);
    main.ShowDrawSource({"demo", "", "", true, -1});
    view->Flush();
    EXPECT_NE(Take().find("开奖来源：模拟开奖：不是真实开奖结果"), std::string::npos);
}

// A log gets one countdown line when a count starts (when the next draw is expected)
// and one when the drawing begins; never one a second, never the window's placeholder.
TEST_F(TerminalViewTest, PlainLogTellsTheCountdownOnlyWhenItsStateChanges) {
    Open(false);
    StartUp();
    main.SetDrawTime("00：00：00");  // as designed, before the first working tick
    view->Flush();
    EXPECT_EQ(Take().find("开奖剩余时间"), std::string::npos);

    struct Step {
        const char* shown;
        const char* logged;  // empty: nothing
    } steps[] = {
        {"05：00", "开奖剩余时间：05：00\n"},
        {"04：59", ""},
        {"04：58", ""},
        {"00：01", ""},
        {"00：00", ""},
        {"正在开奖……", "开奖剩余时间：正在开奖……\n"},
        {"正在开奖……", ""},
        {"09：57", "开奖剩余时间：09：57\n"},  // the new draw taken, the next one expected
        {"09：56", ""},
        {"19：56", "开奖剩余时间：19：56\n"},  // a later draw expected than before
        {"1440：00", "开奖剩余时间：1440：00\n"},
        {"1439：59", ""},
    };
    // As the steps expect, a line is logged when a count starts or drawing begins. A count starts
    // whenever the shown time rises above the one before, as 09：56 to 19：56 does. Ticks down and
    // repeats log nothing.
    for (const Step& step : steps) {
        main.SetDrawTime(step.shown);
        view->Flush();
        EXPECT_EQ(Take(), step.logged) << step.shown;
    }
}

TEST_F(TerminalViewTest, PlainOutputHasNoEscapesAndShowsMessages) {
    Open(false);
    LoadingWindow(windows).Show("正在获取网络数据,请稍后……");
    windows.ShowMessage("初始化失败：连接超时 错误代码：9999", MessageButtons::kOk);
    StartUp();
    LoadingWindow(windows).Close();
    view->Idle();
    const std::string text = Take();
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    // The loading window is printed while start-up blocks, before any loop turn.
    EXPECT_EQ(text.find("正在获取网络数据,请稍后……\n消息：初始化失败：连接超时 错误代码：9999\n"),
              0u);
    EXPECT_NE(text.find("当前期号：20261211012 1 3 3\n"), std::string::npos);
}

// Server texts reach the terminal: their control characters never do, so a period
// number or a message cannot clear the screen, retitle the window or answer back.
TEST_F(TerminalViewTest, ControlCharactersFromTheServerNeverReachTheTerminal) {
    // Escapes, a bell, a two-byte control, DEL and Ctrl+E, mixed with printable text.
    const std::string hostile =
        "\x1b]2;owned\x07\x1b[2J\xc2\x9b"
        "6n\x7f\x05";
    for (const bool terminal : {false, true}) {
        Open(terminal);
        StartUp();
        // The same text arrives through every channel: current draw, history row, plan box and
        // message box.
        main.ShowCurrentDraw("当前期号：" + hostile, "1,2,3");
        main.AddHistoryRow(hostile, hostile);
        windows.SetText(kMainWindow, control::kPlanBox, "计划\t" + hostile + "\r\n下一行");
        windows.ShowMessage("错误：" + hostile, MessageButtons::kOk);
        view->Idle();
        const std::string text = Take();
        // On a terminal, the view's own escapes are removed before the printable rest is checked.
        const std::string shown = terminal ? WithoutEscapes(text) : text;
        // The view's own escapes start with "ESC [" and never clear the whole screen.
        for (const char* control : {"\x1b]", "\x1b[2J", "\x07", "\xc2\x9b", "\x7f", "\x05", "\t"}) {
            // These checks run on the raw output, so even the view's own escapes must contain none
            // of these sequences.
            EXPECT_EQ(text.find(control), std::string::npos) << terminal << " " << control;
        }
        if (!terminal) {
            EXPECT_EQ(text.find('\x1b'), std::string::npos);
        }
        // The printable bytes remain in order once the controls are dropped, so the text is
        // filtered rather than discarded.
        EXPECT_NE(shown.find("]2;owned[2J6n"), std::string::npos) << terminal;
        // The tab became a single space.
        EXPECT_NE(shown.find("计划 ]2;owned"), std::string::npos) << terminal;
        EXPECT_NE(shown.find("下一行"), std::string::npos) << terminal;
    }
}

TEST_F(TerminalViewTest, ManyChangesGiveOneDrawPerFlush) {
    for (const bool terminal : {false, true}) {
        Open(terminal);
        StartUp();
        // Idle draws the start-up screen, which Take then discards.
        view->Idle();
        Take();
        // Fifty countdown writes and one history row, all before a single Idle.
        for (int s = 59; s >= 10; --s) main.SetDrawTime("04：" + std::to_string(s));
        main.AddHistoryRow(Period(13), Numbers(13));
        view->Idle();
        const std::string drawn = Take();
        if (terminal) {
            // "\x1b[H" homes the cursor once per redraw, so one count means one draw covered every
            // change.
            EXPECT_EQ(Count(drawn, "\x1b[H"), 1);
        } else {
            EXPECT_EQ(drawn, "历史开奖：20261211013 2,4,3\n");
        }
        // The screen shows only the final time, "04：10"; the log shows no tick at all.
        EXPECT_EQ(Count(drawn, "04："), terminal ? 1 : 0);

        // This Idle has nothing new, and the repeated value after it must not cause a draw either.
        view->Idle();
        main.SetDrawTime("04：10");  // the countdown writing the same second again
        view->Idle();
        EXPECT_EQ(Take(), "") << terminal;
    }
}

TEST_F(TerminalViewTest, TerminalScreenFitsAndKeepsTheNewestLines) {
    // A side-by-side layout puts "│" between the plan and the history; at 50 columns the two are
    // stacked and no bar appears.
    struct Case {
        TerminalView::ScreenSize size;
        bool sideBySide;
    } cases[] = {{{30, 100}, true}, {{24, 80}, true}, {{24, 50}, false}};
    for (const Case& c : cases) {
        size = c.size;
        Open(true);
        // Forty plan lines and twelve draws are more than any of these screens can hold.
        StartUp(12, 40);
        view->Flush();
        const std::string drawn = Take();
        SCOPED_TRACE(std::to_string(c.size.rows) + "x" + std::to_string(c.size.columns));

        // Each redraw turns off line wrapping and homes the cursor first, then ends by clearing
        // below its last line and turning wrapping back on.
        EXPECT_EQ(drawn.rfind("\x1b[?7l\x1b[H", 0), 0u);
        EXPECT_TRUE(drawn.ends_with("\x1b[J\x1b[?7h"));
        EXPECT_NE(drawn.find("\x1b[1mVeltra吉林快3平刷和值大小\x1b[0m"), std::string::npos);
        EXPECT_NE(drawn.find("当前期号：20261211012   \x1b[1m1 3 3\x1b[0m"), std::string::npos);
        EXPECT_NE(drawn.find("开奖剩余时间：04：59"), std::string::npos);
        // The plan box's end (statistics, warning) and the newest draw are in view.
        EXPECT_NE(drawn.find("彩票有风险，投注需谨慎！"), std::string::npos);
        EXPECT_NE(drawn.find("当前计划统计：总计9期"), std::string::npos);
        // The oldest plan lines are dropped so the plan's end stays visible.
        EXPECT_EQ(drawn.find("001期 和值大小"), std::string::npos);
        // On the screen, two spaces separate the period from the numbers.
        EXPECT_NE(drawn.find(Period(12) + "  " + Numbers(12)), std::string::npos);
        // The oldest history rows are dropped in the same way.
        EXPECT_EQ(drawn.find(Period(2)), std::string::npos);

        const std::string plain = WithoutEscapes(drawn);
        // At most rows-1 line breaks, so the last line never pushes the screen up.
        EXPECT_LE(Count(plain, "\n"), c.size.rows - 1);  // a redraw never scrolls
        int barColumn = -1;
        std::istringstream lines(plain);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(DisplayWidth(line), c.size.columns) << line;
            const size_t bar = line.find("│");
            if (bar == std::string::npos) continue;
            // Width in columns up to the bar, so wide characters count two.
            const int column = DisplayWidth(line.substr(0, bar));
            if (barColumn < 0) barColumn = column;
            EXPECT_EQ(column, barColumn) << line;  // the history column lines up
        }
        EXPECT_EQ(barColumn >= 0, c.sideBySide);
    }
}

TEST_F(TerminalViewTest, MessageBoxesAreAnsweredFromTheTerminalOrDeclined) {
    // As the cases show, an OK-only box needs no answer. OK/Cancel is declined when stdin is not a
    // terminal, and accepted under auto-accept even if "n" is typed. Otherwise one line is read:
    // y, YES with spaces, 确定, or ok without a newline accept, while n, an empty line, or end of
    // input decline.
    struct Case {
        MessageButtons buttons;
        bool inputIsTerminal;
        bool acceptUpdate;
        const char* typed;
        MessageResult answer;
        const char* printed;
    } cases[] = {
        {MessageButtons::kOk, false, false, "", MessageResult::kOk, ""},
        {MessageButtons::kOkCancel, false, false, "y\n", MessageResult::kCancel,
         "确定/取消：取消（标准输入不是终端）\n"},
        {MessageButtons::kOkCancel, false, true, "", MessageResult::kOk,
         "确定/取消：确定（自动接受）\n"},
        {MessageButtons::kOkCancel, true, true, "n\n", MessageResult::kOk,
         "确定/取消：确定（自动接受）\n"},
        {MessageButtons::kOkCancel, true, false, "y\n", MessageResult::kOk,
         "确定/取消？[y/N] 确定/取消：确定\n"},
        {MessageButtons::kOkCancel, true, false, " YES \n", MessageResult::kOk,
         "确定/取消？[y/N] 确定/取消：确定\n"},
        {MessageButtons::kOkCancel, true, false, "确定\n", MessageResult::kOk,
         "确定/取消？[y/N] 确定/取消：确定\n"},
        {MessageButtons::kOkCancel, true, false, "ok", MessageResult::kOk,
         "确定/取消？[y/N] 确定/取消：确定\n"},
        {MessageButtons::kOkCancel, true, false, "n\n", MessageResult::kCancel,
         "确定/取消？[y/N] 确定/取消：取消\n"},
        {MessageButtons::kOkCancel, true, false, "\n", MessageResult::kCancel,
         "确定/取消？[y/N] 确定/取消：取消\n"},
        {MessageButtons::kOkCancel, true, false, "", MessageResult::kCancel,
         "确定/取消？[y/N] 确定/取消：取消\n"},
    };
    // Each case opens a log view, with stdin a terminal or not, auto-accept on or off, and the
    // typed text as its input.
    for (const Case& c : cases) {
        Open(false, c.inputIsTerminal, c.acceptUpdate, c.typed);
        Take();
        EXPECT_EQ(windows.ShowMessage("发现新版本1.5\r\n是否更新？", c.buttons), c.answer)
            << c.typed;
        // The message's "\r\n" is printed as "\n", then the prompt and the answer follow.
        EXPECT_EQ(Take(), std::string("消息：发现新版本1.5\n是否更新？\n") + c.printed) << c.typed;
    }

    // On a terminal the box stays at the screen's foot with its answer.
    Open(true, false, false);
    EXPECT_EQ(windows.ShowMessage("发现新版本1.5", MessageButtons::kOkCancel),
              MessageResult::kCancel);
    EXPECT_NE(Take().find("消息：发现新版本1.5  确定/取消：取消（标准输入不是终端）"),
              std::string::npos);
}

// Ends the loop with exit code 1 if the view never does, so a fault fails instead
// of hanging.
class QuitOnTimer : public WindowEvents {
  public:
    explicit QuitOnTimer(WindowSystem& windows) : windows(windows) {}
    // Quitting with 1 makes the check for 0 fail if the signal did not end the loop first.
    void OnTimer(std::string_view, std::string_view) override { windows.QuitMessageLoop(1); }
    WindowSystem& windows;
};

TEST_F(TerminalViewTest, SignalEndsTheMessageLoopCleanly) {
    for (const int sig : {SIGINT, SIGTERM}) {
        HeadlessWindowSystem loop;
        loop.CreateWindow(MainWindowDesign());
        QuitOnTimer guard(loop);
        loop.SetEventHandler(&guard);
        loop.SetTimerPeriod(kMainWindow, control::kCountdownTimer, 1000);
        TerminalView terminal(loop, out, false, in, false, false);
        terminal.Attach();
        // Installed after Attach, and restored at the end of each turn, so every signal is tested
        // from a fresh install.
        ASSERT_TRUE(TerminalView::InstallSignalHandlers());

        // A turn before the signal must not request a quit.
        terminal.Idle();
        EXPECT_FALSE(loop.QuitRequested());
        // raise does not return until the handler has run, so the quit is already pending when the
        // loop starts.
        std::raise(sig);
        // 0, not the timer's 1: the signal's request came first.
        EXPECT_EQ(loop.RunMessageLoop(), 0) << sig;
        // The handler is gone: a second signal would end a stuck program at once.
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
        TerminalView::RestoreSignalHandlers();
    }
}

}  // namespace
}  // namespace veltra
