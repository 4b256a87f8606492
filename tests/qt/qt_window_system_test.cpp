// The desktop window system on its own: a small window of every kind of control,
// driven through real widget events, with a recording event handler.
#include "faces/qt/qt_window_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

#include "app/process_exit.h"
#include "faces/qt/balloon_tip.h"
#include "faces/qt/page_view.h"
#include "faces/qt/spin_edit.h"
#include "tests/qt/qt_test_environment.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

// Offscreen platform, so a window can be shown and focused without a display; the environment
// exists before any test here runs.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Platform::kOffscreen));

constexpr const char* kWindow = "测试窗口";

// Records every event as a line of text in calls, except characters and navigations, which have
// their own lists; the return values it hands back are set by each test.
struct Recorder : WindowEvents {
    void OnClick(std::string_view, std::string_view control) override {
        calls.push_back("click " + std::string(control));
        if (onClick) onClick(control);
    }
    void OnSliderMoved(std::string_view, std::string_view control) override {
        calls.push_back("slider " + std::string(control));
    }
    void OnFocusLost(std::string_view, std::string_view control) override {
        calls.push_back("focus-lost " + std::string(control));
    }
    int OnCharacter(std::string_view, std::string_view, int code) override {
        characters.push_back(code);
        // The answer tells the window system what to do with the key; the default of 0 makes the
        // plan box take no action.
        return characterAnswer(code);
    }
    bool OnRightButtonUp(std::string_view, std::string_view) override {
        calls.push_back("right-up");
        // true, the default, means the program has consumed the right button and the box shows no
        // menu.
        return consumeRightButton;
    }
    bool OnBeforeNavigate(std::string_view, std::string_view, std::string_view url) override {
        navigations.emplace_back(url);
        // true refuses the navigation; each request is recorded whether it is refused or not.
        return cancelNavigation;
    }
    void OnTimer(std::string_view, std::string_view) override {
        ++ticks;
        if (onTimer) onTimer();
    }
    void OnCloseRequest(std::string_view window) override {
        calls.push_back("close " + std::string(window));
        if (onClose) onClose();
    }

    std::vector<std::string> calls;
    std::vector<int> characters;
    std::function<int(int)> characterAnswer = [](int) { return 0; };
    bool consumeRightButton = true;
    std::vector<std::string> navigations;
    bool cancelNavigation = false;
    int ticks = 0;
    std::function<void()> onTimer;
    std::function<void()> onClose;
    std::function<void(std::string_view)> onClick;
};

// Controls are listed so that later ones lie above earlier ones. The panel at x 90 to 130 and y 25
// to 55 overlaps the label at x 10 to 90 and the transparent label at x 100 to 180. The panel
// button's fifth argument names its parent, 面板.
WindowDesign TestWindow() {
    using K = ControlKind;
    WindowDesign w;
    w.name = kWindow;
    w.caption = "标题";
    w.geometry = {30, 40, 400, 300};
    w.background = "background";
    w.systemFrame = false;
    auto& c = w.controls;
    c.push_back(MakeControl("标题栏", K::kTransparentLabel, {0, 0, 300, 20}, "可拖动的标题"));
    c.back().look = ControlLook::kWindowTitle;
    c.push_back(MakeControl("标签", K::kLabel, {10, 30, 80, 20}, "普通标签"));
    c.push_back(MakeControl("透明标签", K::kTransparentLabel, {100, 30, 80, 20}, "透明"));
    c.push_back(MakeControl("面板", K::kPanel, {90, 25, 40, 30}));  // covers part of both labels
    c.push_back(MakeControl("面板按钮", K::kButton, {2, 2, 30, 20}, "按", "面板"));
    c.push_back(MakeControl("隐藏面板", K::kPanel, {200, 60, 100, 40}));
    c.back().visible = false;
    c.push_back(MakeControl("计划框", K::kPlanEditBox, {10, 60, 180, 80}));
    c.push_back(MakeControl("组合框", K::kComboBox, {200, 110, 60, 22}));
    c.back().items = {"1", "2", "3"};
    c.push_back(MakeControl("滑块", K::kSlider, {10, 150, 150, 16}));
    c.push_back(MakeControl("注数", K::kSpinEditBox, {170, 148, 60, 22}, "25"));
    c.push_back(MakeControl("列表", K::kListView, {240, 140, 150, 100}));
    c.back().columns = {{"期号", 90}, {"号码", 50}};
    c.back().rows = {{"样例", "0,0,0"}};
    // A timer has no visible widget, so its geometry is all zero and it is looked up as a QTimer.
    c.push_back(MakeControl("时钟", K::kTimer, {0, 0, 0, 0}));
    c.push_back(MakeControl("浏览框", K::kBrowser, {10, 180, 220, 110}));
    c.push_back(MakeControl("提示", K::kBalloonTip, {5, 5, 80, 24}));
    c.back().visible = false;
    c.push_back(MakeControl("关闭", K::kPictureButton, {372, 0, 28, 33}));
    c.back().picture = "button-close";
    return w;
}

class QtWindowSystemTest : public ::testing::Test {
  protected:
    // Every test starts from the same hidden window, with the recorder already attached so that no
    // event is missed.
    void SetUp() override {
        windows.SetEventHandler(&events);
        ASSERT_TRUE(windows.CreateWindow(TestWindow()));
        window = windows.WindowWidgetOf(kWindow);
        ASSERT_NE(window, nullptr);
    }
    void Show() {
        windows.ShowWindow(kWindow);
        ASSERT_TRUE(window->isVisible());
    }
    template <typename T = QWidget>
    T* Widget(const char* name) {
        return test::FindControl<T>(window, name);
    }
    std::string Text(const char* name) const { return windows.Text(kWindow, name); }

    QtWindowSystem windows;
    Recorder events;
    QWidget* window = nullptr;
};

// The record window is opened only by ShowRecordWindow; RefreshRecordWindow before then must not
// create it.
TEST_F(QtWindowSystemTest, ARefreshedRecordWindowTakesNeitherTheFrontNorTheFocus) {
    Show();
    RecordView view;
    view.status = "第一次";
    windows.RefreshRecordWindow(view);
    EXPECT_EQ(windows.RecordWindowWidget(), nullptr) << "a refresh opens nothing";
    windows.ShowRecordWindow(view);
    RecordWindow* record = windows.RecordWindowWidget();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(record));
    // The user goes back to the main window; a draw refreshes the record window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    view.status = "第二次";
    windows.RefreshRecordWindow(view);
    // Lets the refresh reach the label and gives any activation it might cause a chance to happen
    // before the active window is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(test::FindControl<QLabel>(record, record_control::kStatusLabel)->text(),
              QStringLiteral("第二次"));
    EXPECT_EQ(QApplication::activeWindow(), window) << "the focus stays where the user is";
    record->close();
}

TEST_F(QtWindowSystemTest, BuildsEveryControlAsANamedWidgetInDescriptionOrder) {
    const WindowDesign design = TestWindow();
    // A second window of an existing name is refused, and the one already built is left as it was.
    EXPECT_FALSE(windows.CreateWindow(design));  // one window of a name
    EXPECT_EQ(window->objectName().toStdString(), kWindow);
    EXPECT_EQ(window->windowTitle().toStdString(), "标题");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->geometry(), QRect(30, 40, 400, 300));
    EXPECT_FALSE(window->isVisible());  // built hidden

    for (const ControlDesign& c : design.controls) {
        SCOPED_TRACE(c.name);
        if (c.kind == ControlKind::kTimer) {
            EXPECT_NE(test::FindControl<QTimer>(window, c.name.c_str()), nullptr);
            continue;
        }
        QWidget* widget = Widget(c.name.c_str());
        ASSERT_NE(widget, nullptr);
        // The balloon tip is a separate window, so its parent and geometry are not those of the
        // design.
        if (c.kind == ControlKind::kBalloonTip) continue;  // a window of its own, placed when shown
        const QWidget* parent = c.parent.empty() ? window : Widget(c.parent.c_str());
        EXPECT_EQ(widget->parentWidget(), parent);
        EXPECT_EQ(widget->geometry(),
                  QRect(c.geometry.x, c.geometry.y, c.geometry.width, c.geometry.height));
        EXPECT_EQ(widget->isHidden(), !c.visible);
        EXPECT_EQ(windows.Geometry(kWindow, c.name), c.geometry);
        EXPECT_EQ(windows.Visible(kWindow, c.name), c.visible);
    }
    EXPECT_EQ(Widget<QLabel>("标签")->text(), "普通标签");
    EXPECT_TRUE(Widget("标签")->autoFillBackground());
    EXPECT_FALSE(Widget("透明标签")->autoFillBackground());
    EXPECT_EQ(Widget<QPushButton>("面板按钮")->text(), "按");
    EXPECT_EQ(Text("注数"), "25");
    EXPECT_EQ(Text("组合框"), "1");
    EXPECT_EQ(windows.ComboSelection(kWindow, "组合框"), 0);

    auto* list = Widget<QTreeWidget>("列表");
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), "期号");
    EXPECT_EQ(list->columnWidth(0), 90);
    EXPECT_EQ(list->columnWidth(1), 50);
    EXPECT_EQ(windows.ListRowCount(kWindow, "列表"), 1);
    EXPECT_EQ(windows.ListCell(kWindow, "列表", 0, 1), "0,0,0");

    // A later control lies on top: the panel covers the labels where they overlap.
    Show();
    // The point (125, 40) lies in both the panel and the transparent label; the panel was added
    // later, so it is the widget found there.
    EXPECT_EQ(window->childAt(125, 40), Widget("面板"));
    EXPECT_EQ(window->childAt(20, 35), Widget("标签"));
    // Nothing of a missing window or control: empty reads, no effect.
    EXPECT_EQ(windows.Text("无此窗口", "标签"), "");
    EXPECT_EQ(windows.Text(kWindow, "无此控件"), "");
    windows.SetText(kWindow, "无此控件", "x");
    EXPECT_EQ(windows.Geometry(kWindow, "无此控件"), Rect{});
}

TEST_F(QtWindowSystemTest, PropertiesWrittenByTheProgram) {
    windows.SetText(kWindow, "标签", "第一行\r\n第二行");
    // The program reads back the text exactly as it wrote it, CRLF included, while the label shows
    // plain newlines.
    EXPECT_EQ(Text("标签"), "第一行\r\n第二行");                  // as written
    EXPECT_EQ(Widget<QLabel>("标签")->text(), "第一行\n第二行");  // as shown
    windows.SetGeometry(kWindow, "计划框", {12, 70, 170, 60});
    EXPECT_EQ(Widget("计划框")->geometry(), QRect(12, 70, 170, 60));
    windows.SetVisible(kWindow, "隐藏面板", true);
    EXPECT_FALSE(Widget("隐藏面板")->isHidden());
    windows.SetWindowCaption(kWindow, "新标题");
    EXPECT_EQ(windows.WindowCaption(kWindow), "新标题");

    windows.SetComboSelection(kWindow, "组合框", 2);
    EXPECT_EQ(Text("组合框"), "3");
    // The combo has three items, indexes 0 to 2, so index 3 clears the selection and the text
    // reads as empty.
    windows.SetComboSelection(kWindow, "组合框", 3);  // no such item: no selection
    EXPECT_EQ(windows.ComboSelection(kWindow, "组合框"), -1);
    EXPECT_EQ(Text("组合框"), "");

    // The list starts with one sample row. After p1 and then p2 are inserted at index 0, the rows
    // are p2, p1, 样例; p0 at index 99 becomes row 3, and row 4 does not exist, so it reads as
    // empty.
    windows.InsertListRow(kWindow, "列表", 0, {"p1", "1,2,3"});
    windows.InsertListRow(kWindow, "列表", 0, {"p2", "4,5,6"});
    windows.InsertListRow(kWindow, "列表", 99, {"p0", "6,6,6"});  // past the end: appended
    EXPECT_EQ(windows.ListCell(kWindow, "列表", 0, 0), "p2");
    EXPECT_EQ(windows.ListCell(kWindow, "列表", 1, 0), "p1");
    EXPECT_EQ(windows.ListCell(kWindow, "列表", 3, 0), "p0");
    EXPECT_EQ(windows.ListCell(kWindow, "列表", 4, 0), "");
    windows.ClearListRows(kWindow, "列表");
    EXPECT_EQ(windows.ListRowCount(kWindow, "列表"), 0);

    windows.SetClipboardText("a\r\nb");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\nb");  // the desktop's line ends
}

TEST_F(QtWindowSystemTest, SliderReportsOnlyTheUsersMovesAndSpinBoxSteps) {
    Show();
    // The slider starts at 0, below the new minimum of 5, so it moves up to 5.
    windows.SetSliderRange(kWindow, "滑块", 5, 10);  // clamps 0 to 5 without a report
    EXPECT_EQ(windows.SliderPosition(kWindow, "滑块"), 5);
    windows.SetSliderPosition(kWindow, "滑块", 12);  // the program's own position: clamped
    EXPECT_EQ(windows.SliderPosition(kWindow, "滑块"), 10);
    windows.SetSliderPosition(kWindow, "滑块", 7);
    EXPECT_EQ(windows.SliderPosition(kWindow, "滑块"), 7);
    EXPECT_TRUE(events.calls.empty()) << "positions set by the program are not moves";
    // From 7, one Left key step gives 6, and only this move is reported.
    QTest::keyClick(Widget("滑块"), Qt::Key_Left);  // the user moves it
    EXPECT_EQ(windows.SliderPosition(kWindow, "滑块"), 6);
    EXPECT_EQ(events.calls, std::vector<std::string>{"slider 滑块"});

    // The bet box takes any text; its arrows step within the spin range.
    windows.SetSpinRange(kWindow, "注数", 5, 10);
    auto* spin = Widget<SpinEdit>("注数");
    windows.SetText(kWindow, "注数", "9");
    // The range is 5 to 10: 9 steps up to 10, and a further step stays at 10.
    spin->stepBy(1);
    EXPECT_EQ(Text("注数"), "10");
    spin->stepBy(1);
    EXPECT_EQ(Text("注数"), "10");
    windows.SetText(kWindow, "注数", "abc");
    EXPECT_EQ(Text("注数"), "abc");
    events.calls.clear();
    spin->setFocus();
    ASSERT_TRUE(test::WaitFor([&] { return spin->hasFocus(); }));
    Widget("面板按钮")->setFocus();
    // The focus leaves the spin box asynchronously, so the test waits for the report instead of
    // checking right away.
    ASSERT_TRUE(test::WaitFor([&] { return !events.calls.empty(); }));
    EXPECT_EQ(events.calls, std::vector<std::string>{"focus-lost 注数"});
    EXPECT_EQ(Text("注数"), "abc");  // not corrected on the way out
}

TEST_F(QtWindowSystemTest, PlanBoxTakesNoTypingAndCopiesOnTheProgramsWord) {
    Show();
    const std::string plan = "001期 第一行\r\n002期 第二行\r\n003期 第三行";
    windows.SetText(kWindow, "计划框", plan);
    auto* box = Widget<QPlainTextEdit>("计划框");
    box->setFocus();
    // The program answers Ctrl+C and Ctrl+X with a copy, everything else with nothing.
    events.characterAnswer = [](int code) { return code == 3 || code == 24 ? 3 : 0; };

    // None of these keys may change the text: typing, deleting, a new line and both paste
    // shortcuts all go to the program, which answers 0 and so allows nothing.
    QTest::keyClicks(box, "ab");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Return);
    QGuiApplication::clipboard()->setText("粘贴的");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box->toPlainText().toStdString(), "001期 第一行\n002期 第二行\n003期 第三行");
    EXPECT_EQ(Text("计划框"), plan);
    // One code per key that types a character, in the order the keys were pressed.
    EXPECT_EQ(events.characters, (std::vector<int>{'a', 'b', 8, 13, 22}));  // Delete types nothing

    // Select the first line with the keyboard, then Ctrl+X: copied, nothing removed.
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "001期 第一行");
    EXPECT_EQ(Text("计划框"), plan);
    // Shift+Down extends the selection into the second line, so Ctrl+C copies both lines, joined
    // by a newline.
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "001期 第一行\n002期 第二行");
    EXPECT_EQ(events.characters.back(), 3);

    // The right button: consumed by the program, no menu; left to the box, its menu.
    QTest::mouseClick(box->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    events.consumeRightButton = false;
    QTest::mouseClick(box->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    ASSERT_TRUE(
        test::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    // The context menu is closed so that no popup is left open for the next test.
    QApplication::activePopupWidget()->close();
    EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "right-up"), 2);
}

TEST_F(QtWindowSystemTest, CaretAtTheEndKeepsTheNewestLinesInView) {
    std::string plan;
    // Sixty long lines make the text taller than the 80-pixel box, so the scroll bar has room to
    // move.
    for (int i = 1; i <= 60; ++i) plan += std::to_string(i) + "期 和值大小【大】\r\n";
    plan += "最后一行";
    // Written while the window is still hidden, as at start-up.
    windows.SetText(kWindow, "计划框", plan);
    // Position -1 puts the caret at the end; this is done while the window is still hidden, and it
    // must still scroll to the bottom once the window is shown.
    windows.SetSelectionStart(kWindow, "计划框", -1);
    Show();
    auto* box = Widget<QPlainTextEdit>("计划框");
    // A QTextDocument counts one extra character for its final paragraph separator, so the last
    // caret position is one less than characterCount.
    EXPECT_EQ(box->textCursor().position(), box->document()->characterCount() - 1);
    ASSERT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    // A refresh on the shown box does the same.
    windows.SetText(kWindow, "计划框", plan + "\r\n又一行");
    // Replacing the text scrolls back to the top, so the caret has to be moved to the end again.
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);
    windows.SetSelectionStart(kWindow, "计划框", -1);
    EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
}

TEST_F(QtWindowSystemTest, TimersTickAtTheirPeriodAndStopAtZero) {
    auto* timer = test::FindControl<QTimer>(window, "时钟");
    EXPECT_FALSE(timer->isActive());
    // A period greater than 0 starts the timer; the timer is idle when the window is built.
    windows.SetTimerPeriod(kWindow, "时钟", 10);
    EXPECT_EQ(windows.TimerPeriod(kWindow, "时钟"), 10);
    EXPECT_EQ(timer->interval(), 10);
    // Waiting for three ticks shows that the timer repeats instead of firing only once.
    ASSERT_TRUE(test::WaitFor([&] { return events.ticks >= 3; }));
    windows.SetTimerPeriod(kWindow, "时钟", 0);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(windows.TimerPeriod(kWindow, "时钟"), 0);
}

TEST_F(QtWindowSystemTest, ClicksCloseRequestsAndDestroyingFromInsideAHandler) {
    Show();
    events.onClick = [&](std::string_view control) {
        // The window is destroyed from inside the click handler of its own close button, while
        // that button's click signal is still being delivered.
        if (control == "关闭") windows.DestroyWindow(kWindow);  // inside the button's own signal
    };
    QTest::mouseClick(Widget("面板按钮"), Qt::LeftButton);
    EXPECT_EQ(events.calls.back(), "click 面板按钮");

    // close() only asks: the recorder reports the request, and because it does not call
    // DestroyWindow the window stays visible.
    window->close();  // the user asks; the program decides, and here it does nothing
    EXPECT_EQ(events.calls.back(), "close " + std::string(kWindow));
    EXPECT_TRUE(window->isVisible());

    // The QPointer turns null once the widget is actually deleted, which happens only after later
    // events are processed, so the test waits for it.
    QPointer<QWidget> gone = window;
    QTest::mouseClick(Widget("关闭"), Qt::LeftButton);
    EXPECT_FALSE(windows.WindowExists(kWindow));
    EXPECT_FALSE(gone->isVisible());
    ASSERT_TRUE(test::WaitFor([&] { return gone.isNull(); }));
}

TEST_F(QtWindowSystemTest, DraggingTheTitleMovesTheWindow) {
    Show();
    QWidget* title = Widget("标题栏");
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(title, QPoint(60, 40));
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(60, 40));
    // The drag runs from (10, 10) to (60, 40), a move of (50, 30), so the window at (30, 40) ends
    // up at (80, 70).
    EXPECT_EQ(window->pos(), QPoint(80, 70));
    EXPECT_EQ(windows.WindowGeometry(kWindow), (Rect{80, 70, 400, 300}));
}

TEST_F(QtWindowSystemTest, BalloonTipPointsAtItsPointAndGoesAway) {
    Show();
    windows.ShowBalloonTip(kWindow, "提示", "已复制到剪辑版", 200, 150);
    auto* tip = Widget<BalloonTip>("提示");
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->Text(), "已复制到剪辑版");
    EXPECT_EQ(tip->StemTip(), QPoint(200, 150));
    EXPECT_TRUE(windows.Visible(kWindow, "提示"));
    // The tip hides itself after BalloonTip::kShownMs; the extra 5000 ms gives slow event delivery
    // a margin.
    EXPECT_TRUE(test::WaitFor([&] { return !tip->isVisible(); }, BalloonTip::kShownMs + 5000));
}

TEST_F(QtWindowSystemTest, MessageBoxesAreModalWithoutCaption) {
    Show();
    {
        // The answerer must exist before ShowMessage, because the box is modal and ShowMessage
        // returns only after the answerer has clicked a button.
        test::MessageBoxAnswerer ok("确定");
        EXPECT_EQ(windows.ShowMessage("第一句\r\n第二句", MessageButtons::kOk), MessageResult::kOk);
        ASSERT_EQ(ok.Boxes().size(), 1u);
        EXPECT_EQ(ok.Boxes()[0].text, "第一句\n第二句");
        // The box has no window title: the caption is empty.
        EXPECT_EQ(ok.Boxes()[0].caption, "");
        EXPECT_EQ(ok.Boxes()[0].buttons, std::vector<std::string>{"确定"});
    }
    // Each answer needs its own answerer, and every answerer sees exactly one box.
    for (const char* answer : {"确定", "取消"}) {
        test::MessageBoxAnswerer answerer(answer);
        const MessageResult result = windows.ShowMessage("更新？", MessageButtons::kOkCancel);
        EXPECT_EQ(result,
                  answer == std::string("确定") ? MessageResult::kOk : MessageResult::kCancel);
        ASSERT_EQ(answerer.Boxes().size(), 1u);
        EXPECT_EQ(answerer.Boxes()[0].buttons, (std::vector<std::string>{"确定", "取消"}));
    }
}

// A handler that ends the program (throws) never unwinds through Qt: the exception
// comes out of the call of ours that let the handler run, and the message loop ends.
TEST_F(QtWindowSystemTest, AHandlerEndingTheProgramLeavesEveryLoop) {
    // A 1 ms timer ends the process on its first tick; RunMessageLoop must throw ProcessExit
    // instead of returning normally.
    events.onTimer = [] { EndProcess(7); };
    windows.SetTimerPeriod(kWindow, "时钟", 1);
    try {
        windows.RunMessageLoop();
        ADD_FAILURE() << "the loop ended normally";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.code, 7);
    }
    // One tick only: no further timer event ran after the exception.
    EXPECT_EQ(events.ticks, 1);  // nothing ran after the end

    // From inside ProcessPendingEvents, also when a message box is open.
    events.ticks = 0;
    windows.SetTimerPeriod(kWindow, "时钟", 0);
    events.onClose = [] { EndProcess(3); };
    // The close is posted to run once ShowMessage's modal loop is running. onClose throws there,
    // and the exception has to come out of ShowMessage with the box gone.
    QTimer::singleShot(0, window, [this] { window->close(); });
    EXPECT_THROW(windows.ShowMessage("等待", MessageButtons::kOk), ProcessExit);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QTimer::singleShot(0, window, [this] { window->close(); });
    // The posted close runs during one of the ProcessPendingEvents calls. The lambda returns false
    // until the exception with code 3 comes out.
    EXPECT_TRUE(test::WaitFor([&] {
        try {
            windows.ProcessPendingEvents();
            return false;
        } catch (const ProcessExit& exit) {
            return exit.code == 3;
        }
    }));
}

TEST_F(QtWindowSystemTest, QuitEndsTheMessageLoopWithItsCode) {
    // QuitMessageLoop is called from a timer handler, so it runs while RunMessageLoop is active;
    // its code becomes RunMessageLoop's return value.
    events.onTimer = [this] { windows.QuitMessageLoop(4); };
    windows.SetTimerPeriod(kWindow, "时钟", 1);
    EXPECT_EQ(windows.RunMessageLoop(), 4);
}

// A tiny web server for the advert box: a page with a link and a picture.
class PageServer {
  public:
    PageServer() {
        // Port 0 makes the system choose a free port, which Url reads back through serverPort.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // Each connection is answered on its first readyRead, and each socket is the
                // context object of its own connection.
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { Answer(socket); });
            }
        });
        // A 4 by 4 red PNG, held in memory; it is served at /dot.png, and Picture() lets a test
        // write the same bytes to a file.
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
    }
    QString Url(const char* path) const {
        return QString("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    // Counts requests per path, so a test can check whether a page or picture was fetched, and how
    // often.
    QMap<QString, int> requests;
    // Served for every path other than / and /dot.png; a test may replace it before the page is
    // loaded.
    QByteArray otherPage = "<html><body><p>另一页</p></body></html>";
    const QByteArray& Picture() const { return picture; }

  private:
    void Answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        // The path is the second space-separated word of the request line; value(1) gives an empty
        // array when there is no second word.
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        ++requests[path];
        QByteArray type = "text/html; charset=utf-8", body;
        if (path == "/") {
            body =
                "<html><body><p>广告页</p><p><a href=\"/next\">下一页</a></p>"
                "<img src=\"/dot.png\" width=\"4\" height=\"4\"></body></html>";
        } else if (path == "/dot.png") {
            type = "image/png";
            body = picture;
        } else {
            body = otherPage;
        }
        // Content-Length and Connection: close mark where the body ends, and the server then
        // disconnects.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QTcpServer server;
    QByteArray picture;
};

// The position of the first link in a browser box, in its viewport.
QPoint FirstLink(QTextBrowser* page) {
    for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isAnchor()) continue;
            QTextCursor cursor(page->document());
            // Position + 1 places the cursor just inside the link's first character, so the center
            // of its rectangle lies on the link. No link gives a null point.
            cursor.setPosition(it.fragment().position() + 1);
            return page->cursorRect(cursor).center();
        }
    }
    return {};
}

TEST_F(QtWindowSystemTest, BrowserLoadsPagesWithPicturesAndAsksBeforeFollowingLinks) {
    Show();
    PageServer server;
    auto* page = Widget<PageView>("浏览框");
    // The first SetBrowserAddress is refused, so no page is loaded and the address reads as empty.
    events.cancelNavigation = true;  // the program may refuse even its own address
    windows.SetBrowserAddress(kWindow, "浏览框", server.Url("/").toStdString());
    EXPECT_EQ(windows.BrowserAddress(kWindow, "浏览框"), "");
    EXPECT_EQ(events.navigations.size(), 1u);

    events.cancelNavigation = false;
    windows.SetBrowserAddress(kWindow, "浏览框", server.Url("/").toStdString());
    EXPECT_EQ(windows.BrowserAddress(kWindow, "浏览框"), server.Url("/").toStdString());
    const auto picture = [&] {
        return page->document()
            ->resource(QTextDocument::ImageResource, QUrl(server.Url("/dot.png")))
            .value<QImage>();
    };
    // The picture is fetched after the page text, so the test waits for both before checking the
    // size and the request count.
    ASSERT_TRUE(test::WaitFor(
        [&] { return page->toPlainText().contains("广告页") && !picture().isNull(); }));
    EXPECT_EQ(picture().size(), QSize(4, 4));
    EXPECT_EQ(server.requests.value("/dot.png"), 1);

    // A click on the link asks first; refused, the box stays where it is.
    events.cancelNavigation = true;
    QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, FirstLink(page));
    // Three navigation requests: the refused address, the allowed one and the click on the link.
    ASSERT_EQ(events.navigations.size(), 3u);
    EXPECT_EQ(events.navigations.back(), server.Url("/next").toStdString());
    EXPECT_EQ(windows.BrowserAddress(kWindow, "浏览框"), server.Url("/").toStdString());
    // A refused link is never fetched from the server.
    EXPECT_EQ(server.requests.value("/next"), 0);
    // Allowed, it goes there.
    events.cancelNavigation = false;
    QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, FirstLink(page));
    EXPECT_EQ(windows.BrowserAddress(kWindow, "浏览框"), server.Url("/next").toStdString());
    ASSERT_TRUE(test::WaitFor([&] { return page->toPlainText().contains("另一页"); }));

    // A page that cannot be fetched leaves the box empty, and nothing hangs.
    windows.SetBrowserAddress(kWindow, "浏览框", "http://127.0.0.1:9/");
    EXPECT_TRUE(page->toPlainText().isEmpty());
    EXPECT_TRUE(test::WaitFor([&] { return !page->Loading(); }));
    EXPECT_TRUE(page->toPlainText().isEmpty());
}

// A server page naming local files (a picture, a FIFO that would block whoever opens
// it, a style sheet): none of them is read; only web addresses are fetched.
TEST_F(QtWindowSystemTest, BrowserLoadsNoLocalFiles) {
    Show();
    PageServer server;
    test::TempDir dir;
    // The same PNG bytes the server serves, so the local picture would decode if it were read.
    const std::filesystem::path picture = dir.Write("dot.png", server.Picture().toStdString());
    const std::filesystem::path fifo = dir.Path() / "fifo";
    // Opening a FIFO with no writer blocks, so reading it would make the wait below time out.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const QUrl local = QUrl::fromLocalFile(QString::fromStdString(picture.string()));
    const QUrl localFifo = QUrl::fromLocalFile(QString::fromStdString(fifo.string()));
    server.otherPage = "<html><head><link rel=\"stylesheet\" href=\"" + local.toEncoded() +
                       "\"></head><body><p>本地</p><img src=\"" + local.toEncoded() +
                       "\"><img src=\"" + localFifo.toEncoded() +
                       "\"><img src=\"/dot.png\"></body></html>";
    auto* page = Widget<PageView>("浏览框");
    windows.SetBrowserAddress(kWindow, "浏览框", server.Url("/local").toStdString());
    const auto image = [&](const QUrl& url) {
        return page->document()->resource(QTextDocument::ImageResource, url).value<QImage>();
    };
    // Waiting until the web picture has arrived and loading has finished means every resource has
    // been asked for; only then does the absence of the local ones show anything.
    ASSERT_TRUE(test::WaitFor([&] {
        return page->toPlainText().contains("本地") && !page->Loading() &&
               !image(QUrl(server.Url("/dot.png"))).isNull();
    }));
    EXPECT_TRUE(image(local).isNull());
    EXPECT_TRUE(image(localFifo).isNull());
    EXPECT_TRUE(page->document()
                    ->resource(QTextDocument::StyleSheetResource, local)
                    .toByteArray()
                    .isEmpty());
}

}  // namespace
}  // namespace veltra
