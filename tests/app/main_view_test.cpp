/*
 * Exercises MainView against a HeadlessWindowSystem, which builds windows from MainWindowDesign in
 * memory and lets a test read back each control's text, geometry, visibility, colour, list rows
 * and timer period. The fixture builds the window system and the view as members, then creates the
 * main window, and each test calls a MainView method and inspects the resulting control state. Its
 * tests cover the design layout, the draw-source label, the spreading of draw digits over labels,
 * history rows and the settings controls. The remaining tests check LoadingWindow's show-once rule
 * and the headless system's virtual clock, slider clamping and combo text.
 */
#include "app/main_view.h"

#include <gtest/gtest.h>

#include "app/draw_source_text.h"
#include "app/loading_window.h"
#include "app/main_window_design.h"
#include "faces/headless/headless_window_system.h"

namespace veltra {
namespace {

class MainViewTest : public ::testing::Test {
  protected:
    // Members are built before the constructor body runs, so `view` is constructed before this
    // call creates the main window it later writes to.
    MainViewTest() { windows.CreateWindow(MainWindowDesign()); }
    // Concatenates the text of every label in control::kDrawNumber in order, so all digit slots
    // can be compared with one string.
    std::string Numbers() const {
        std::string shown;
        for (const char* label : control::kDrawNumber) shown += windows.Text(kMainWindow, label);
        return shown;
    }

    // Declared before `view` because members are initialised in declaration order and `view` is
    // built from this object.
    HeadlessWindowSystem windows;
    MainView view{windows};
};

TEST_F(MainViewTest, WindowHoldsEveryControlAtItsDesignPlace) {
    // The window starts hidden at its design geometry, so these checks read the layout before
    // anything is shown.
    EXPECT_EQ(windows.WindowGeometry(kMainWindow), (Rect{50, 50, 1000, 667}));
    EXPECT_FALSE(windows.WindowVisible(kMainWindow));
    // The record and trend buttons, the hidden line of the honest record and the hidden
    // label of the draws' source included.
    EXPECT_EQ(windows.Window(kMainWindow)->controls.size(), 37u);
    EXPECT_FALSE(windows.Visible(kMainWindow, control::kDrawSource));
    EXPECT_EQ(windows.Geometry(kMainWindow, control::kTrendButton), (Rect{888, 0, 28, 33}));
    EXPECT_EQ(windows.Geometry(kMainWindow, control::kRecordButton), (Rect{916, 0, 28, 33}));
    EXPECT_EQ(windows.Control(kMainWindow, control::kRecordButton)->design.toolTip, "记录与走势");
    EXPECT_FALSE(windows.Visible(kMainWindow, control::kRecordLine));
    EXPECT_EQ(windows.Geometry(kMainWindow, control::kPlanBox), (Rect{5, 222, 530, 396}));
    EXPECT_EQ(windows.Text(kMainWindow, control::kCurrentPeriod), "当前期号:00000000-00");
    EXPECT_EQ(windows.Text(kMainWindow, "标签1"), "     开奖期号        开奖号");
    EXPECT_FALSE(windows.Visible(kMainWindow, control::kBetPanel));
    EXPECT_EQ(windows.Control(kMainWindow, control::kBetSlider)->design.parent, control::kBetPanel);
    EXPECT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 1);
    EXPECT_EQ(view.ReadPeriodSetting(), 1);  // the first item is selected at design time
}

TEST_F(MainViewTest, TheDrawsSourceIsShownInWordsAndColour) {
    struct Case {
        DrawSourceInfo source;
        bool shown;
        const char* text;
        unsigned colour;
    };
    // A default DrawSourceInfo hides the label. For a followed feed that did not answer, the fifth
    // field gives the age of the latest draw in seconds: 7300 reads as 2 hours, whole hours
    // rounded down, and -1 means there is no draw record yet. An unrecognised kind gets a
    // cautionary text in kNotLiveColour.
    const Case cases[] = {
        {{}, false, "", 0},  // a server that does not say
        {{"simulator", "", "", true, -1}, true, "模拟开奖：不是真实开奖结果", kSimulatedColour},
        {{"demo", "", "", true, -1}, true, "模拟开奖：不是真实开奖结果", kSimulatedColour},
        {{"history", "draws.txt", "", true, -1},
         true,
         "历史记录回放：不是实时开奖结果（draws.txt）",
         kNotLiveColour},
        {{"store", "", "", true, -1}, true, "真实开奖：本地开奖记录", kRealColour},
        {{"store", "", "http://feed/x", true, 30},
         true,
         "真实开奖：跟随 http://feed/x",
         kRealColour},
        {{"store", "", "http://feed/x", false, 7300},
         true,
         "真实开奖：跟随 http://feed/x；开奖源未应答，最新一期开奖于 2 小时前",
         kRealColour},
        {{"store", "", "http://feed/x", false, -1},
         true,
         "真实开奖：跟随 http://feed/x；开奖源未应答，尚无开奖记录",
         kRealColour},
        {{"tomorrow's", "", "", true, -1}, true, "开奖来源不明：不能确认是真实开奖结果", kNotLiveColour},
    };
    for (const Case& c : cases) {
        view.ShowDrawSource(c.source);
        EXPECT_EQ(windows.Visible(kMainWindow, control::kDrawSource), c.shown) << c.source.kind;
        // A hidden label's text and colour are not checked, only its visibility.
        if (!c.shown) continue;
        EXPECT_EQ(windows.Text(kMainWindow, control::kDrawSource), c.text);
        EXPECT_EQ(windows.Control(kMainWindow, control::kDrawSource)->colour, c.colour);
    }
    // Ages round down to the largest whole unit: 59 seconds is under a minute, 3599 seconds is 59
    // minutes, and 259200 seconds is 3 days.
    EXPECT_EQ(AgeWords(59), "不到 1 分钟");
    EXPECT_EQ(AgeWords(3599), "59 分钟");
    EXPECT_EQ(AgeWords(86400 * 3), "3 天");
}

TEST_F(MainViewTest, ShowCurrentDrawWritesOneCharacterPerLabel) {
    struct Case {
        const char* numbers;
        const char* shown;
    } cases[] = {{"12345", "12345"},
                 {"1,2,3", "10203"},
                 {"456", "45600"},
                 {"", "00000"},
                 {"6,6,6,9,9", "60606"}};
    for (const Case& c : cases) {
        view.ShowCurrentDraw("当前期号：20261211043", c.numbers);
        EXPECT_EQ(Numbers(), c.shown) << c.numbers;
    }
    EXPECT_EQ(windows.Text(kMainWindow, control::kCurrentPeriod), "当前期号：20261211043");
}

TEST_F(MainViewTest, HistoryRowsGoOnTop) {
    // The design puts one row in the list, so it is cleared first to make the row count exact.
    windows.ClearListRows(kMainWindow, control::kHistoryList);
    view.AddHistoryRow("p1", "1,2,3");
    view.AddHistoryRow("p2", "4,5,6");
    ASSERT_EQ(windows.ListRowCount(kMainWindow, control::kHistoryList), 2);
    // Each new row is inserted at index 0, so the second row added, p2, is on top and p1's numbers
    // are now in row 1.
    EXPECT_EQ(windows.ListCell(kMainWindow, control::kHistoryList, 0, 0), "p2");
    EXPECT_EQ(windows.ListCell(kMainWindow, control::kHistoryList, 1, 1), "1,2,3");
}

TEST_F(MainViewTest, SettingsControlsTitleAndTimer) {
    // The period setting is the selected index plus one: index 1 reads 2, and index 3, which names
    // no item, reads 0.
    windows.SetComboSelection(kMainWindow, control::kPeriodCombo, 1);
    EXPECT_EQ(view.ReadPeriodSetting(), 2);
    windows.SetComboSelection(kMainWindow, control::kPeriodCombo, 3);  // names no item
    EXPECT_EQ(view.ReadPeriodSetting(), 0);
    // Text with no leading digits reads as 0.
    windows.SetText(kMainWindow, control::kBetCount, "abc");
    EXPECT_EQ(view.ReadBetCount(), 0);
    view.WriteBetCount(7);
    EXPECT_EQ(view.ReadBetCount(), 7);
    // Numbers beyond 32 bits saturate: 4294967298 must not read as 2.
    const std::pair<const char*, int> typed[] = {{"4294967298", INT32_MAX},
                                                 {"99999999999999999999", INT32_MAX},
                                                 {"-4294967295", INT32_MIN},
                                                 {"12注", 12}};
    // Reading stops at the first character that is not a digit, so "12注" reads 12, while
    // out-of-range values clamp to the int limits.
    for (const auto& [text, count] : typed) {
        windows.SetText(kMainWindow, control::kBetCount, text);
        EXPECT_EQ(view.ReadBetCount(), count) << text;
    }
    view.SetTitle("标题");
    EXPECT_EQ(windows.Text(kMainWindow, control::kTitle), "标题");
    EXPECT_EQ(windows.WindowCaption(kMainWindow), "标题");
    view.SetDrawTime("04：59");
    EXPECT_EQ(windows.Text(kMainWindow, control::kDrawTime), "04：59");
    // Running the countdown sets its timer period to 100, and stopping it sets the period to 0,
    // which halts the timer.
    view.SetCountdownStopped(false);
    EXPECT_EQ(windows.TimerPeriod(kMainWindow, control::kCountdownTimer), 100);
    view.SetCountdownStopped(true);
    EXPECT_EQ(windows.TimerPeriod(kMainWindow, control::kCountdownTimer), 0);
}

TEST(LoadingWindow, ShowsOnceAndClosesQuietly) {
    HeadlessWindowSystem windows;
    LoadingWindow loading(windows);
    // Close before any Show returns false, because there is no window to close.
    EXPECT_FALSE(loading.Close());
    ASSERT_TRUE(loading.Show("正在连接服务器……"));
    EXPECT_TRUE(windows.WindowVisible(kLoadingWindow));
    EXPECT_EQ(windows.PendingEventRuns(), 1);  // painted before the caller blocks
    // A second Show is refused and leaves the first message in place.
    EXPECT_FALSE(loading.Show("第二次"));
    EXPECT_EQ(windows.Text(kLoadingWindow, control::kLoadingMessage), "正在连接服务器……");
    EXPECT_EQ(windows.WindowGeometry(kLoadingWindow), (Rect{50, 50, 300, 184}));
    EXPECT_TRUE(loading.Close());
    // Close destroys the loading window rather than only hiding it.
    EXPECT_FALSE(windows.WindowExists(kLoadingWindow));
}

// Records the timer events the window system delivers.
struct TimerLog : WindowEvents {
    // Stores only the timer's name, so a test can count the ticks.
    void OnTimer(std::string_view, std::string_view timer) override { ticks.emplace_back(timer); }
    std::vector<std::string> ticks;
};

// With a period of 100, the first tick fires once 100 units have passed and not at 99. A further
// 1000 units then add 10 ticks, for 11 in all, and a period of 0 stops the ticks.
TEST(HeadlessWindowSystem, TimersFireOnTheVirtualClock) {
    HeadlessWindowSystem windows;
    TimerLog log;
    windows.SetEventHandler(&log);
    windows.CreateWindow(MainWindowDesign());
    windows.AdvanceTime(1000);
    EXPECT_TRUE(log.ticks.empty());  // stopped at design time
    windows.SetTimerPeriod(kMainWindow, control::kCountdownTimer, 100);
    windows.AdvanceTime(99);
    EXPECT_TRUE(log.ticks.empty());
    windows.AdvanceTime(1);
    EXPECT_EQ(log.ticks.size(), 1u);
    windows.AdvanceTime(1000);
    EXPECT_EQ(log.ticks.size(), 11u);
    windows.SetTimerPeriod(kMainWindow, control::kCountdownTimer, 0);
    windows.AdvanceTime(1000);
    EXPECT_EQ(log.ticks.size(), 11u);
}

TEST(HeadlessWindowSystem, SlidersClampAndComboTextFollowsTheSelection) {
    HeadlessWindowSystem windows;
    windows.CreateWindow(MainWindowDesign());
    // Positions are clamped into the set range, so 12 reads 10 and -3 reads 5.
    windows.SetSliderRange(kMainWindow, control::kBetSlider, 5, 10);
    windows.SetSliderPosition(kMainWindow, control::kBetSlider, 12);
    EXPECT_EQ(windows.SliderPosition(kMainWindow, control::kBetSlider), 10);
    windows.SetSliderPosition(kMainWindow, control::kBetSlider, -3);
    EXPECT_EQ(windows.SliderPosition(kMainWindow, control::kBetSlider), 5);
    // The combo's text follows the selected item, and selection -1 clears it.
    windows.SetComboSelection(kMainWindow, control::kPeriodCombo, 2);
    EXPECT_EQ(windows.Text(kMainWindow, control::kPeriodCombo), "3");
    windows.SetComboSelection(kMainWindow, control::kPeriodCombo, -1);
    EXPECT_EQ(windows.Text(kMainWindow, control::kPeriodCombo), "");
}

}  // namespace
}  // namespace veltra
