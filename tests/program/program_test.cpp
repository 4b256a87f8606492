// The whole program, started in-process on the headless window system against the
// local application server, with an injected clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "app/main_window_design.h"
#include "app/process_exit.h"
#include "app/settings_file.h"
#include "app/startup_report.h"
#include "base/gbk_text.h"
#include "faces/headless/headless_window_system.h"
#include "tests/support/app_server_process.h"
#include "tests/support/child_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/machine_zones.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"
#include "tests/support/update_keys.h"
#include "updater/carried_updater.h"

namespace veltra {
namespace {

// Start() resets the injected clock to this instant, and StartServer passes it to the server as
// --now unless a test gives another. This keeps the program and the server agreeing on which draw
// is the newest.
constexpr int64_t k1005 = 1796954700;  // 2026-12-11 10:05:00 at UTC+8: draw 010 is the newest
// The tests expect this name as the window caption and the title text, as the settings file's
// section name, and as the updater's first word. With ".exe" appended, it is also the updater's
// last word.
constexpr const char* kProduct = "Veltra吉林快3平刷和值大小";

using test::RecordingLauncher;

// The tests use this as an address where nothing answers. Startup against it and against the
// matching fallback ends with the unreachable-server failure.
std::string ClosedEndpoint() {
    return "http://127.0.0.1:9/appinit.php";
}

// Each test first calls StartServer, then Start, which builds the Application over the fixture's
// windows, clock, launcher, transport and environment. Members are built in declaration order, so
// dir must come before environment, whose initializer reads dir.Path().
class ProgramTest : public ::testing::Test {
  protected:
    // Starts a server with the given options and the program against it.
    void StartServer(std::vector<std::string> args = {}, int64_t now = k1005) {
        // The fixed options are appended after the caller's own. For example, {"--offer-version",
        // "1.5"} reaches the server as six words ending in the secret.
        args.push_back("--now");
        args.push_back(std::to_string(now));
        args.push_back("--secret");
        args.push_back("program-test");
        // The new server is built before the old one is destroyed. Tests that restart on the same
        // ports therefore call server.reset() first, so the ports are free.
        server = std::make_unique<test::AppServerProcess>(args);
        // A fatal assertion in a helper returns only from the helper. The endpoints are then left
        // unset, and the test goes on against whatever they held.
        ASSERT_TRUE(server->Running()) << server->Error();
        // Application reads the endpoints from environment when it is constructed, so StartServer
        // must run before Start for the program to reach this server.
        environment.mainEndpoint = server->MainUrl();
        environment.fallbackEndpoint = server->FallbackUrl();
    }
    // The clock is reset on every call because earlier steps in a test may have moved it.
    // Application::Start's result is returned, and exitCode is written through its reference.
    bool Start() {
        clock.now = k1005;
        // The Application is kept in the fixture so that tests can read State(), Book(), Draws()
        // and Context() after Start, including after a failed start.
        application =
            std::make_unique<Application>(windows, clock, launcher, transport, environment);
        return application->Start(exitCode);
    }
    // Reads only the fixture's window system. Tests that build their own HeadlessWindowSystem read
    // it through a lambda of their own.
    std::string Text(const char* control) const { return windows.Text(kMainWindow, control); }
    std::string Plan() const { return Text(control::kPlanBox); }
    // Each unit of n advances time by 100, one period of the countdown timer. Tick(3) therefore
    // lets that timer fire three times.
    void Tick(int n = 3) { windows.AdvanceTime(100 * n); }
    // The bytes are read undecoded so they can be compared with a GBK-encoded expectation. If the
    // file is missing, the stream fails and the result is empty.
    std::string SettingsBytes() const {
        std::ifstream in(dir.Path() / "配置.ini", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // Declared first, so the UTC+8 zone ("CST-8" in POSIX form) is in force before every other
    // member is built, and is restored only after all of them are destroyed.
    test::ScopedTimeZone zone{"CST-8"};
    test::TempDir dir;
    std::unique_ptr<test::AppServerProcess> server;
    HeadlessWindowSystem windows;
    test::ManualClock clock;
    RecordingLauncher launcher;
    HttpTransport transport;
    // The lambda hands the updater-writing step to WriteCarriedUpdater. The update tests therefore
    // run the real updater file that the program writes out.
    Environment environment{dir.Path(),
                            dir.Path(),
                            "",
                            "",
                            [](const std::filesystem::path& p) { return WriteCarriedUpdater(p); },
                            std::nullopt};
    // Stays null until Start is called.
    std::unique_ptr<Application> application;
    // The -1 sentinel shows whether Start wrote an exit code; the failing tests expect 0.
    int exitCode = -1;
};

TEST_F(ProgramTest, NormalStartShowsDrawsPlanAndCountdown) {
    StartServer();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(windows.WindowVisible(kMainWindow));
    EXPECT_FALSE(windows.WindowExists(kLoadingWindow));
    EXPECT_TRUE(windows.Messages().empty());
    EXPECT_EQ(windows.WindowCaption(kMainWindow), kProduct);
    EXPECT_EQ(Text(control::kTitle), kProduct);
    // The local server's simulated day says so under the draw.
    EXPECT_TRUE(windows.Visible(kMainWindow, control::kDrawSource));
    EXPECT_EQ(Text(control::kDrawSource), "模拟开奖：不是真实开奖结果");
    // With no settings file, the period count starts at 3.
    EXPECT_EQ(application->State().periodCount, 3);
    EXPECT_TRUE(application->State().startupComplete);

    // The list is not capped at 50: after one more draw it holds 51 rows.
    ASSERT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 50);
    // Row 0 is the newest draw. Column 0 holds the eleven-character period: the date followed by a
    // three-digit serial.
    EXPECT_EQ(windows.ListCell(kMainWindow, control::kHistoryList, 0, 0), "20261211010");
    // Today's draws 001 to 010 fill rows 0 to 9, so row 10 is the previous day's serial 082.
    EXPECT_EQ(windows.ListCell(kMainWindow, control::kHistoryList, 10, 0),
              "20261210082");  // the day before
    EXPECT_EQ(Text(control::kCurrentPeriod), "当前期号：20261211010");
    // The numbers cell has one character between its digits, so positions 0, 2 and 4 are the three
    // digits shown in kDrawNumber 0, 2 and 4.
    const std::string numbers = windows.ListCell(kMainWindow, control::kHistoryList, 0, 1);
    EXPECT_EQ(Text(control::kDrawNumber[0]), numbers.substr(0, 1));
    EXPECT_EQ(Text(control::kDrawNumber[2]), numbers.substr(2, 1));
    EXPECT_EQ(Text(control::kDrawNumber[4]), numbers.substr(4, 1));

    // The plan lines are joined with CRLF. The open forecast is marked 等开 and followed by blank
    // lines, then the statistics, then the closing risk notice.
    EXPECT_NE(Plan().find("期 和值大小【"), std::string::npos);
    EXPECT_NE(Plan().find("等开\r\n\r\n\r\n当前计划统计：总计"), std::string::npos);
    EXPECT_TRUE(Plan().ends_with("%\r\n彩票有风险，投注需谨慎！"));
    // After filling, the plan box has no selection.
    EXPECT_EQ(windows.Control(kMainWindow, control::kPlanBox)->selectionStart, -1);
    EXPECT_EQ(
        windows.BrowserAddress(kMainWindow, control::kAdvertBox).rfind("http://127.0.0.1:", 0), 0u);
    // The countdown timer's period is 100, one Tick unit.
    EXPECT_EQ(windows.TimerPeriod(kMainWindow, control::kCountdownTimer), 100);
    // For the first two periods the placeholder still shows. On the third, the countdown shows the
    // five minutes left until the 10:10 draw.
    Tick(2);
    EXPECT_EQ(Text(control::kDrawTime), "00：00：00");
    Tick(1);
    EXPECT_EQ(Text(control::kDrawTime), "05：00");
}

TEST_F(ProgramTest, ANewDrawReachesPanelPlanAndHistoryOnOneWorkingTick) {
    StartServer();
    ASSERT_TRUE(Start());
    Tick(3);
    // At the draw instant of 10:10 the countdown reads zero.
    clock.now = k1005 + 300;
    Tick(3);
    EXPECT_EQ(Text(control::kDrawTime), "00：00");
    // One second past the draw, the panel switches to the drawing state while the server still
    // lacks draw 011.
    clock.now += 1;
    Tick(3);
    EXPECT_EQ(Text(control::kDrawTime), "正在开奖……");
    // No new draw has been published yet, so the history is unchanged.
    EXPECT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 50);

    // The server publishes draw 011: the same server, restarted on its ports later.
    const std::string mainUrl = server->MainUrl(), fallbackUrl = server->FallbackUrl();
    const std::string mainPort =
        mainUrl.substr(mainUrl.rfind(':') + 1, mainUrl.find('/', 7) - mainUrl.rfind(':') - 1);
    const std::string fallbackPort = fallbackUrl.substr(
        fallbackUrl.rfind(':') + 1, fallbackUrl.find('/', 7) - fallbackUrl.rfind(':') - 1);
    // The old server must release its ports before the new one binds them.
    server.reset();
    // Restarted at 10:10:10, the server's simulated day now includes draw 011.
    StartServer({"--main-port", mainPort, "--fallback-port", fallbackPort}, k1005 + 310);
    clock.now = k1005 + 310;
    // A single three-period tick is enough for the panel, the plan and the history all to take the
    // new draw.
    Tick(3);
    EXPECT_EQ(Text(control::kCurrentPeriod), "当前期号：20261211011");
    EXPECT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 51);
    EXPECT_EQ(windows.ListCell(kMainWindow, control::kHistoryList, 0, 0), "20261211011");
    // The open forecast was verified against the new draw.
    const PlanRecord* plan = application->Book().PlanAt(1);
    ASSERT_NE(plan, nullptr);
    bool verified = false;
    // Passes if any entry of that plan record was checked against serial 011.
    for (const ForecastEntry& e : plan->entries) verified |= e.drawSerial == "011";
    EXPECT_TRUE(verified);
    // After the verification, a new open forecast is shown.
    EXPECT_NE(Plan().find("等开"), std::string::npos);
    EXPECT_EQ(application->Draws().Count(), 51);
    Tick(3);
    // The clock reads 10:10:10 and the next draw is at 10:20, so 590 s remain, shown as 09：50.
    EXPECT_EQ(Text(control::kDrawTime), "09：50");
}

TEST_F(ProgramTest, PeriodSwitchWritesOnceAndRebuilds) {
    StartServer();
    ASSERT_TRUE(Start());
    // The combo still shows the current count, so the click writes nothing and no settings file
    // appears.
    windows.Click(kMainWindow, control::kPeriodSwitch);  // unchanged: nothing written
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "配置.ini"));

    // Index 0 is the one-period choice, matching the stored-setting cases where "1" selects item
    // 0.
    windows.SelectComboItem(kMainWindow, control::kPeriodCombo, 0);
    windows.Click(kMainWindow, control::kPeriodSwitch);
    EXPECT_EQ(application->State().periodCount, 1);
    // The settings file is GBK-encoded with CRLF line ends, under a section named after the
    // product.
    EXPECT_EQ(SettingsBytes(),
              Utf8ToGbk(std::string("[") + kProduct + "]\r\n公式期数=1\r\n").value());
    // The test takes the absence of "-0" and the presence of "→" as the sign of single-period
    // lines.
    EXPECT_EQ(Plan().find("-0"), std::string::npos);  // single-period lines only
    EXPECT_NE(Plan().find("→"), std::string::npos);

    // Clicking again with the same choice must leave the modification time untouched, which shows
    // that nothing was rewritten.
    const auto written = std::filesystem::last_write_time(dir.Path() / "配置.ini");
    windows.Click(kMainWindow, control::kPeriodSwitch);
    EXPECT_EQ(std::filesystem::last_write_time(dir.Path() / "配置.ini"), written);
}

TEST_F(ProgramTest, ClearCopyAndThePlanBoxFilter) {
    StartServer();
    ASSERT_TRUE(Start());
    windows.Click(kMainWindow, control::kClearButton);
    // Clearing reports through exactly one message box, and the plan is rebuilt at once.
    ASSERT_EQ(windows.Messages().size(), 1u);
    EXPECT_EQ(windows.Messages()[0].text, "清理成功！计划已经重新获取。");
    EXPECT_NE(Plan().find("当前计划统计"), std::string::npos);

    windows.Click(kMainWindow, control::kCopyButton);
    // The clipboard receives the plan text exactly as shown.
    EXPECT_EQ(windows.ClipboardText(), Plan());
    const auto* tip = windows.Control(kMainWindow, control::kBalloonTip);
    EXPECT_EQ(tip->balloonText, "已复制到剪辑版");
    // 57 / 2 is integer division, giving 28, so the tip is expected at x 535 and y 672: the middle
    // of a 57-wide span starting at 457, shifted by 50, and 622 shifted by 50.
    EXPECT_EQ(tip->balloonX, 50 + 457 + 57 / 2);
    EXPECT_EQ(tip->balloonY, 50 + 622);

    // TypeCharacter returns the character the box keeps, or 0 when it is swallowed. Ctrl+C (3)
    // passes and Ctrl+X (24) comes back as Ctrl+C, so cutting only copies. Plain letters and
    // Ctrl+V are dropped.
    EXPECT_EQ(windows.TypeCharacter(kMainWindow, control::kPlanBox, 3), 3);
    EXPECT_EQ(windows.TypeCharacter(kMainWindow, control::kPlanBox, 24), 3);
    EXPECT_EQ(windows.TypeCharacter(kMainWindow, control::kPlanBox, 'a'), 0);
    EXPECT_EQ(windows.TypeCharacter(kMainWindow, control::kPlanBox, 22), 0);  // Ctrl+V
    EXPECT_TRUE(windows.RightButtonUp(kMainWindow, control::kPlanBox));

    // A link in the advert box after start-up goes to the URL opener, with the
    // box's own address, and the box stays on its page.
    const std::string advert = windows.BrowserAddress(kMainWindow, control::kAdvertBox);
    // FollowLink returning false means the box refused to navigate. The link's target is not
    // opened; the box's own address is handed to the launcher instead.
    EXPECT_FALSE(windows.FollowLink(kMainWindow, control::kAdvertBox, "http://elsewhere.example/"));
    EXPECT_EQ(windows.BrowserAddress(kMainWindow, control::kAdvertBox), advert);
    ASSERT_EQ(launcher.launches.size(), 1u);
    // The launcher records each launch as a program plus its arguments, so nothing is actually
    // opened.
    EXPECT_EQ(launcher.launches[0].first, "xdg-open");
    EXPECT_EQ(launcher.launches[0].second, std::vector<std::string>{advert});
}

TEST_F(ProgramTest, StoredPeriodSettingSelectsTheCombo) {
    StartServer();
    struct Case {
        const char* stored;
        int periodCount;
        int selection;
    } cases[] = {{"1", 1, 0}, {"2", 2, 1}, {"0", 0, -1}, {"x", 0, -1}, {"4", 0, -1}};
    for (const Case& c : cases) {
        // Rewritten before each program is built, because every Application reads the setting
        // during its own Start.
        SettingsFile(dir.Path() / "配置.ini", kProduct).WriteSetting("公式期数", c.stored);
        // A fresh window system per case keeps earlier cases' windows and selections out of the
        // check.
        HeadlessWindowSystem fresh;
        Application program(fresh, clock, launcher, transport, environment);
        ASSERT_TRUE(program.Start(exitCode)) << c.stored;
        EXPECT_EQ(program.State().periodCount, c.periodCount) << c.stored;
        EXPECT_EQ(fresh.ComboSelection(kMainWindow, control::kPeriodCombo), c.selection)
            << c.stored;
    }
}

// Draw times on the wire are Beijing time: with the server and the program each in any
// machine zone, the program counts down to the same instant, also on the day New York
// moves its clocks back (at 14:00 Beijing time, the instant of the coming draw).
TEST_F(ProgramTest, TheCountdownIsTheSameInEveryPairOfMachineZones) {
    constexpr int64_t k1355 = 1793512500;  // 2026-11-01 13:55:00 at UTC+8
    // The outer loop starts one server per machine zone. The inner loop then starts the program
    // under every zone against that server.
    for (const test::MachineZone& serverMachine : test::MachineZones()) {
        {
            test::ScopedTimeZone serverZone{serverMachine.tz};  // the server inherits it
            ASSERT_TRUE(test::ZoneInForce(serverMachine)) << serverMachine.Name();
            // The previous server stops before the next one starts, so the next one inherits this
            // iteration's zone.
            server.reset();
            StartServer({}, k1355);
        }
        for (const test::MachineZone& machine : test::MachineZones()) {
            const std::string pair =
                "server " + serverMachine.Name() + ", program " + machine.Name();
            // The program's zone replaces the fixture's UTC+8 only for this iteration and is
            // restored at the end of the loop body.
            test::ScopedTimeZone programZone{machine.tz};
            ASSERT_TRUE(test::ZoneInForce(machine)) << pair << ": no zone file (tzdata)";
            HeadlessWindowSystem fresh;
            // Reset on every pair because the previous pair advanced the shared clock by 301 s.
            clock.now = k1355;
            Application program(fresh, clock, launcher, transport, environment);
            ASSERT_TRUE(program.Start(exitCode)) << pair;
            const auto shown = [&](const char* control) {
                return fresh.Text(kMainWindow, control);
            };
            // The same newest period must show whichever zones the server and the program run in.
            EXPECT_EQ(shown(control::kCurrentPeriod), "当前期号：20261101033") << pair;
            // 300 is three countdown periods, the same as Tick(3) on the fixture's windows.
            fresh.AdvanceTime(300);
            EXPECT_EQ(shown(control::kDrawTime), "05：00") << pair;
            clock.now = k1355 + 300;
            fresh.AdvanceTime(300);
            // At 14:00 Beijing time every pair reads zero, including on the day New York turns its
            // clocks back.
            EXPECT_EQ(shown(control::kDrawTime), "00：00") << pair;
            clock.now += 1;
            fresh.AdvanceTime(300);
            EXPECT_EQ(shown(control::kDrawTime), "正在开奖……") << pair;
        }
    }
}

TEST_F(ProgramTest, UnreachableServerEndsWithItsMessageAndNoWindow) {
    // Both addresses point at the closed port, so neither endpoint answers.
    environment.mainEndpoint = ClosedEndpoint();
    environment.fallbackEndpoint = "http://127.0.0.1:9/";
    EXPECT_FALSE(Start());
    // Start leaves exit code 0, while the report built from the failure turns it into 1.
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(windows.Messages().size(), 1u);
    EXPECT_EQ(windows.Messages()[0].text.rfind("初始化连接服务器失败！", 0), 0u)
        << windows.Messages()[0].text;
    // The message carries error code 9999 for the failed connection.
    EXPECT_NE(windows.Messages()[0].text.find(" 错误代码：9999"), std::string::npos);
    EXPECT_FALSE(windows.WindowExists(kMainWindow));
    EXPECT_FALSE(windows.WindowExists(kLoadingWindow));

    // The terminal view then names the addresses tried and the local server, and the
    // program ends with a failure.
    EXPECT_EQ(application->State().startupFailure, StartupFailure::kServerUnreachable);
    // ReportStartupEnd is called directly with the failure and the environment. For this failure
    // it returns exit code 1; a declined update keeps 0.
    const StartupReport report =
        ReportStartupEnd(StartupFailure::kServerUnreachable, environment, 0);
    EXPECT_EQ(report.exitCode, 1);
    // Each tried address is listed on its own line, indented by two spaces, main first.
    EXPECT_NE(report.text.find("  " + ClosedEndpoint() + "\n  http://127.0.0.1:9/\n"),
              std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("appserver"), std::string::npos);
    // With no fallback named, only the main endpoint is tried and named.
    environment.fallbackEndpoint = "";
    HeadlessWindowSystem alone;
    Application single(alone, clock, launcher, transport, environment);
    EXPECT_FALSE(single.Start(exitCode));
    EXPECT_EQ(single.State().startupFailure, StartupFailure::kServerUnreachable);
    // The single-address start must run the event loop fewer times than the two-address start did.
    EXPECT_LT(alone.PendingEventRuns(), windows.PendingEventRuns()) << "no attempts at no address";
    // Only the fallback address ends in "9/", so its absence shows it is not named.
    EXPECT_EQ(
        ReportStartupEnd(StartupFailure::kServerUnreachable, environment, 0).text.find("9/\n"),
        std::string::npos);
}

TEST_F(ProgramTest, InstalledWithNoServerSaysWhatToRun) {
    // An installed layout below the test's directory: prefix/bin holds the program.
    struct Case {
        bool socketUnit;
        bool serverBeside;
        std::string command;
    };
    const std::filesystem::path prefix = dir.Path() / "usr";
    const std::filesystem::path bin = prefix / "bin";
    // With a socket unit file present, the hint is the systemctl command. With only the server
    // binary beside the program, it is that file's full path. With neither, it is the bare name.
    const Case cases[] = {
        {true, true, "systemctl --user start veltra-appserver.socket"},
        {false, true, (bin / "appserver").string()},
        {false, false, "appserver"},
    };
    for (const Case& c : cases) {
        // Removing the tree lets each case start without the previous case's unit file or server
        // binary.
        std::filesystem::remove_all(prefix);
        std::filesystem::create_directories(bin);
        if (c.socketUnit) {
            dir.Write("usr/lib/systemd/user/veltra-appserver.socket", "[Socket]\n");
        }
        if (c.serverBeside) dir.Write("usr/bin/appserver", "");
        environment.executableDirectory = bin;
        // The installed flag is what makes startup append a hint about what to run.
        environment.installed = true;
        environment.mainEndpoint = ClosedEndpoint();
        environment.fallbackEndpoint = "";
        HeadlessWindowSystem shown;
        Application program(shown, clock, launcher, transport, environment);
        EXPECT_FALSE(program.Start(exitCode));
        ASSERT_EQ(shown.Messages().size(), 1u);
        // The error as before, then what to run.
        EXPECT_EQ(shown.Messages()[0].text,
                  "初始化连接服务器失败！：服务器访问失败! 错误代码：9999\r\n"
                  "本地应用服务器没有运行，请在终端运行：\r\n" +
                      c.command);
        const StartupReport report =
            ReportStartupEnd(StartupFailure::kServerUnreachable, environment, 0);
        EXPECT_EQ(report.exitCode, 1);
        // In the terminal report, the same command closes a line after ": ".
        EXPECT_NE(report.text.find(": " + c.command + "\n"), std::string::npos) << report.text;
    }
}

TEST_F(ProgramTest, OnlyTheFallbackAnswering) {
    StartServer();
    // Only the fallback answers; startup still completes, reaching it through the fallback.
    environment.mainEndpoint = ClosedEndpoint();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(windows.WindowVisible(kMainWindow));
    EXPECT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 50);
}

TEST_F(ProgramTest, NewerVersionDeclinedEndsTheProgram) {
    StartServer({"--offer-version", "1.42"});
    // The scripted Cancel answers the OK/Cancel offer box.
    windows.ScriptAnswers({MessageResult::kCancel});
    EXPECT_FALSE(Start());
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(windows.Messages().size(), 1u);
    EXPECT_EQ(windows.Messages()[0].text,
              std::string(kProduct) + "已经更新至1.42\r\n点击确定立即更新");
    EXPECT_EQ(windows.Messages()[0].buttons, MessageButtons::kOkCancel);
    EXPECT_FALSE(windows.WindowExists(kMainWindow));
    // Declining launches nothing and leaves no main window.
    EXPECT_TRUE(launcher.launches.empty());
    // The terminal view says so on its last line.
    EXPECT_EQ(application->State().startupFailure, StartupFailure::kUpdateDeclined);
    const StartupReport report = ReportStartupEnd(StartupFailure::kUpdateDeclined, environment, 0);
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_NE(report.text.find("未更新，程序结束"), std::string::npos);
}

TEST_F(ProgramTest, NewerVersionAcceptedStartsTheUpdaterWithFiveWords) {
    StartServer({"--offer-version", "1.5"});
    windows.ScriptAnswers({MessageResult::kOk});
    EXPECT_FALSE(Start());
    EXPECT_EQ(exitCode, 0);
    // The updater is written into the test directory, which the fixture uses for both of its
    // directory fields.
    const std::filesystem::path updater = dir.Path() / "更新器";
    ASSERT_TRUE(std::filesystem::exists(updater));
    // The owner-execute bit must be set so the launcher can run the file.
    EXPECT_NE(std::filesystem::status(updater).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].first, updater.string());
    const auto& words = launcher.launches[0].second;
    // The five words are the product, the running version 1.41, the offered version, an address on
    // the local server, and the product file name with ".exe" appended.
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0], kProduct);
    EXPECT_EQ(words[1], "1.41");
    EXPECT_EQ(words[2], "1.5");
    EXPECT_EQ(words[3].rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(words[4], std::string(kProduct) + ".exe");
    EXPECT_FALSE(windows.WindowVisible(kMainWindow));
}

// The offer accepted, the updater the program wrote runs with the words it was
// given, against the local server that signs what it serves: only a download signed
// with the trusted key replaces the program; otherwise the old one starts again and
// hears why.
TEST_F(ProgramTest, SignedUpdateFromTheLocalServer) {
    // The signed case needs the build to trust the development key, so the test is skipped
    // otherwise.
    if (!test::BuildTrustsDevelopmentKey()) GTEST_SKIP() << "the build trusts another key";
    // Both programs are shell scripts that echo their arguments, so the child's output shows which
    // one the updater started and with which options.
    const std::string newProgram = "#!/bin/sh\necho new program \"$@\"\n";
    const std::string oldProgram = "#!/bin/sh\necho old program \"$@\"\n";
    test::TempDir files;
    const std::string update = files.Write("update.bin", newProgram).string();
    const std::string otherKey = files.Write("other.pem", test::NewPrivateKey()).string();
    const std::string developmentKey = test::DevelopmentPrivateKeyPath().string();
    struct Case {
        const char* why;
        std::vector<std::string> serverArgs;
        const char* reason;  // empty: updated
    };
    const Case cases[] = {
        {"signed with the development key", {"--update-key", developmentKey}, ""},
        {"no signature", {}, "没有取到更新文件的签名"},
        {"signed with another key", {"--update-key", otherKey}, "签名验证失败"},
        {"signature cut short",
         {"--update-key", developmentKey, "--fault", "broken:update=1"},
         "签名文件格式不对"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir run;
        // The old program is named after the product in the case's own directory, so a successful
        // update overwrites this file.
        const std::filesystem::path program = run.Write(kProduct, oldProgram);
        // The permissions are set to exactly owner read, write and execute, so the updater can
        // start it again.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::filesystem::create_directory(run.Path() / "logs");
        std::vector<std::string> args = {"--offer-version", "1.5", "--update-file", update};
        args.insert(args.end(), c.serverArgs.begin(), c.serverArgs.end());
        StartServer(args);
        // Both directories point at the case's directory, so the updater is written there and
        // replaces the program there.
        environment.currentDirectory = environment.executableDirectory = run.Path();
        // The updater passes these options on to the program it restarts, and the expected output
        // checks them.
        environment.programOptions = {"--headless", "--server", environment.mainEndpoint};
        // These local objects hide the fixture's windows and launcher, so each case counts only
        // its own messages and launches.
        HeadlessWindowSystem windows;
        windows.ScriptAnswers({MessageResult::kOk});
        RecordingLauncher launcher;
        clock.now = k1005;
        Application offered(windows, clock, launcher, transport, environment);
        EXPECT_FALSE(offered.Start(exitCode));
        ASSERT_EQ(launcher.launches.size(), 1u);
        const auto& [updater, words] = launcher.launches[0];
        // Each of the three program options is passed as "--program-option" followed by its value,
        // then the five usual words follow: 2 * 3 + 5 = 11.
        ASSERT_EQ(words.size(), 2u * 3 + 5);
        EXPECT_EQ(words[0], "--program-option");

        // The recorded launch is now actually run as a child process, with its logs kept in the
        // case's logs directory.
        const test::ChildRun updated = test::RunChild(updater, words, run.Path() / "logs");
        const std::string options = "--headless --server " + environment.mainEndpoint;
        // An empty reason marks the success case: the file now holds the new program, and that
        // program was started with the options.
        if (*c.reason == '\0') {
            EXPECT_EQ(test::FileBytes(program), newProgram);
            EXPECT_TRUE(updated.out.ends_with("new program " + options + "\n")) << updated.out;
            continue;
        }
        // On failure the old program stays in place and is started again with --update-error
        // followed by the reason, which also appears on the updater's error output.
        EXPECT_EQ(test::FileBytes(program), oldProgram);
        EXPECT_NE(updated.err.find(c.reason), std::string::npos) << updated.err;
        EXPECT_NE(updated.out.find("old program " + options + " --update-error "),
                  std::string::npos)
            << updated.out;
        EXPECT_NE(updated.out.find(c.reason), std::string::npos) << updated.out;
    }
}

// Started again by the updater after a failure, the program says why before anything
// else, then goes on as usual.
TEST_F(ProgramTest, AFailedUpdateIsReportedAtTheNextStart) {
    StartServer();
    // This is the same text the updater passes after --update-error when it restarts the program.
    environment.updateError = "签名验证失败 (bad signature)";
    ASSERT_TRUE(Start());
    ASSERT_FALSE(windows.Messages().empty());
    // The failure message is the first one shown and names the unchanged version 1.41.
    EXPECT_EQ(windows.Messages()[0].text,
              "更新失败，程序没有改动，仍是版本 1.41。\r\n签名验证失败 (bad signature)");
    EXPECT_EQ(windows.Messages()[0].buttons, MessageButtons::kOk);
    EXPECT_TRUE(windows.WindowVisible(kMainWindow));
}

TEST_F(ProgramTest, AnInstalledProgramLeavesUpdatesToThePackageManager) {
    StartServer({"--offer-version", "1.5"});
    environment.installed = true;
    // An installed program still completes startup when a newer version is offered.
    ASSERT_TRUE(Start());
    ASSERT_EQ(windows.Messages().size(), 1u);
    EXPECT_EQ(windows.Messages()[0].text, std::string(kProduct) +
                                              "已经更新至1.5\r\n请通过系统的软件包管理器（例如 "
                                              "apt）更新。");
    // Only an OK button is offered, so declining is not possible.
    EXPECT_EQ(windows.Messages()[0].buttons, MessageButtons::kOk);
    EXPECT_TRUE(launcher.launches.empty());
    // No updater is written and none is launched.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "更新器"));
    EXPECT_TRUE(windows.WindowVisible(kMainWindow));
}

TEST_F(ProgramTest, ClosingTheLoadingWindowEndsStartUp) {
    StartServer();
    // The hook runs while startup processes pending events, and closes the loading window as soon
    // as it exists. Start then returns false with exit code 0.
    windows.SetPendingEventHook([this] {
        if (windows.WindowExists(kLoadingWindow)) windows.RequestClose(kLoadingWindow);
    });
    EXPECT_FALSE(Start());
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(windows.WindowVisible(kMainWindow));
}

// A product whose plan name carries a bet range: the bet-count panel appears.
class BetRangeTest : public ProgramTest {
  protected:
    BetRangeTest() {
        // Only the plan name changes. Its "5-10注" gives the bet range the panel clamps to.
        ProductProfile product = ThisProduct();
        product.planName = "平刷和值5-10注";
        environment.product = product;
    }
};

TEST_F(BetRangeTest, LayoutDefaultAndClampedCounts) {
    StartServer();
    ASSERT_TRUE(Start());
    EXPECT_EQ(application->Profile().betPrefix, "和值");
    EXPECT_TRUE(windows.Visible(kMainWindow, control::kBetPanel));
    // The bet panel spans y 222 to 282, and the plan box is moved down to start at 293, below it.
    EXPECT_EQ(windows.Geometry(kMainWindow, control::kBetPanel), (Rect{5, 222, 531, 60}));
    EXPECT_EQ(windows.Geometry(kMainWindow, control::kPlanBox), (Rect{5, 293, 530, 325}));
    EXPECT_EQ(windows.Window(kMainWindow)->background, artwork::kBetBackground);
    // The default is the range's midpoint: 7.5 between 5 and 10 becomes 7.
    EXPECT_EQ(windows.SliderPosition(kMainWindow, control::kBetSlider), 7);  // midpoint 7.5
    EXPECT_EQ(Text(control::kBetCount), "7");
    EXPECT_EQ(application->Context().planDisplay.ShownPlan(), "和值7注");

    // A stored 99 lies above the range, so the next start clamps it to 10.
    SettingsFile(dir.Path() / "配置.ini", kProduct).WriteSetting("选择注数", "99");
    HeadlessWindowSystem again;
    Application second(again, clock, launcher, transport, environment);
    ASSERT_TRUE(second.Start(exitCode));
    EXPECT_EQ(again.SliderPosition(kMainWindow, control::kBetSlider), 10);
    EXPECT_EQ(second.Context().planDisplay.ShownPlan(), "和值10注");
}

TEST_F(BetRangeTest, ConfirmClampsStoresAndReports) {
    StartServer();
    ASSERT_TRUE(Start());
    const size_t before = windows.Messages().size();
    // The typed 3 lies below the range, so confirming corrects it to 5, stores 5 and reports
    // success.
    windows.SetText(kMainWindow, control::kBetCount, "3");
    windows.Click(kMainWindow, control::kBetConfirm);
    EXPECT_EQ(Text(control::kBetCount), "5");
    EXPECT_EQ(application->Context().planDisplay.ShownPlan(), "和值5注");
    EXPECT_EQ(SettingsFile(dir.Path() / "配置.ini", kProduct).ReadSetting("选择注数", ""), "5");
    ASSERT_GT(windows.Messages().size(), before);
    EXPECT_EQ(windows.Messages().back().text, "更改获取注数成功！");

    windows.SetText(kMainWindow, control::kBetCount, "12");
    // Leaving the field moves the slider to the clamped 10 but leaves the typed text as it is.
    windows.LeaveFocus(kMainWindow, control::kBetCount);
    EXPECT_EQ(windows.SliderPosition(kMainWindow, control::kBetSlider), 10);
    EXPECT_EQ(Text(control::kBetCount), "12");  // corrected only by the confirm button
    // Moving the slider writes its position back into the count field.
    windows.MoveSlider(kMainWindow, control::kBetSlider, 6);
    EXPECT_EQ(Text(control::kBetCount), "6");
}

TEST_F(ProgramTest, ALeftoverUpdaterIsRemovedAtStart) {
    StartServer();
    // The temporary stream writes and closes at the end of the statement, so the file exists
    // before Start runs.
    std::ofstream(dir.Path() / "更新器") << "old";
    ASSERT_TRUE(Start());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "更新器"));
}

}  // namespace
}  // namespace veltra
