// The design of the two windows.
#include "app/main_window_design.h"

namespace veltra {

WindowDesign MainWindowDesign() {
    using K = ControlKind;
    WindowDesign w;
    w.name = kMainWindow;
    // Window at (50, 50), 1000 wide and 667 high; every control below gives x, y, width and height
    // in that order.
    w.geometry = {50, 50, 1000, 667};
    w.background = artwork::kBackground;
    // The window draws its own title band, with the minimise and close buttons.
    w.systemFrame = false;
    auto& c = w.controls;
    // The title spans x 9 to 815, leaving the right edge to four 28-wide buttons packed leftwards:
    // close at 972, minimise 944, record 916, trend 888.
    c.push_back(MakeControl(control::kTitle, K::kTransparentLabel, {9, 4, 806, 24},
                            "Korvex重庆时时彩计划全能版"));
    c.back().look = ControlLook::kWindowTitle;
    c.push_back(MakeControl(control::kMinimiseButton, K::kPictureButton, {944, 0, 28, 33}));
    c.back().picture = artwork::kMinimise;
    c.push_back(MakeControl(control::kCloseButton, K::kPictureButton, {972, 0, 28, 33}));
    c.back().picture = artwork::kClose;
    c.push_back(MakeControl(control::kRecordButton, K::kPictureButton, {916, 0, 28, 33}));
    c.back().picture = artwork::kRecord;
    c.back().toolTip = "记录与走势";
    c.push_back(MakeControl(control::kTrendButton, K::kPictureButton, {888, 0, 28, 33}));
    c.back().picture = artwork::kTrend;
    c.back().toolTip = "走势与遗漏";
    c.push_back(MakeControl("透明标签1", K::kTransparentLabel, {7, 37, 83, 32}, "实时开奖"));
    c.back().look = ControlLook::kHeading;
    c.push_back(MakeControl(control::kCurrentPeriod, K::kTransparentLabel, {14, 108, 154, 16},
                            "当前期号:00000000-00"));
    for (int i = 0; i < 5; ++i) {
        // Die label i sits at x = 193 + 60·i, so at 193, 253, 313, 373 and 433, each 27 wide at y
        // 99.
        c.push_back(MakeControl(control::kDrawNumber[i], K::kTransparentLabel,
                                {193 + 60 * i, 99, 27, 28}, "0"));
        c.back().look = ControlLook::kDie;
    }
    // The two decoration panels sit on top of labels 2 and 4, which show the commas
    // of a three-number draw: the user sees the dice in labels 1, 3 and 5.
    c.push_back(MakeControl("画板2", K::kPanel, {240, 80, 54, 64}));
    c.push_back(MakeControl("画板3", K::kPanel, {354, 80, 58, 64}));
    // Created hidden; MainView::ShowDrawSource shows it only when the server stated the source.
    c.push_back(MakeControl(control::kDrawSource, K::kLabel, {14, 146, 520, 18}));
    c.back().look = ControlLook::kNotice;
    c.back().visible = false;
    c.push_back(
        MakeControl("透明标签17", K::kTransparentLabel, {50, 170, 115, 16}, "开奖剩余时间："));
    c.push_back(
        MakeControl(control::kDrawTime, K::kTransparentLabel, {184, 166, 152, 24}, "00：00：00"));
    c.back().look = ControlLook::kCountdown;
    // A timer has no area; its period is set later by MainView::SetCountdownStopped (0 or 100 ms).
    c.push_back(MakeControl(control::kCountdownTimer, K::kTimer, {506, 73, 0, 0}));
    c.push_back(MakeControl(control::kPlanBox, K::kPlanEditBox, {5, 222, 530, 396}));
    // This panel lies over the top right of the plan box (x 332 to 518, y 222 to 254); the
    // controls that name it as their last argument have positions inside it, which is why they
    // start near 0.
    c.push_back(MakeControl("画板_期数设置", K::kPanel, {332, 222, 186, 32}));
    c.push_back(MakeControl("透明标签7", K::kTransparentLabel, {12, 4, 77, 24}, "公式期数设置",
                            "画板_期数设置"));
    c.push_back(
        MakeControl(control::kPeriodCombo, K::kComboBox, {89, 5, 40, 20}, "", "画板_期数设置"));
    // These three items are the only period counts MainWindowEvents::PeriodSwitch can read.
    c.back().items = {"1", "2", "3"};
    c.push_back(
        MakeControl(control::kPeriodSwitch, K::kButton, {128, 0, 57, 31}, "切换", "画板_期数设置"));
    // The bet panel starts hidden and, when shown, lies over the plan box from y 272 to 332; the
    // slider, count box, label and button inside it are placed relative to it.
    c.push_back(MakeControl(control::kBetPanel, K::kPanel, {5, 272, 531, 60}));
    c.back().visible = false;
    c.push_back(
        MakeControl(control::kBetSlider, K::kSlider, {19, 24, 368, 16}, "", control::kBetPanel));
    // The bet count box starts at 25 before any setting is applied.
    c.push_back(MakeControl(control::kBetCount, K::kSpinEditBox, {392, 23, 32, 19}, "25",
                            control::kBetPanel));
    c.push_back(MakeControl("透明标签5", K::kTransparentLabel, {443, 22, 17, 20}, "注",
                            control::kBetPanel));
    c.push_back(MakeControl(control::kBetConfirm, K::kButton, {457, 22, 60, 20}, "确认修改",
                            control::kBetPanel));
    c.push_back(
        MakeControl(control::kClearButton, K::kButton, {176, 621, 146, 34}, "清理计划并重新获取"));
    c.push_back(MakeControl(control::kCopyButton, K::kButton, {457, 622, 57, 31}, "复制"));
    // Hidden until MainWindowEvents::Copy shows it above the copy button.
    c.push_back(MakeControl(control::kBalloonTip, K::kBalloonTip, {355, 628, 80, 24}));
    c.back().visible = false;
    c.push_back(MakeControl("透明标签2", K::kTransparentLabel, {546, 37, 182, 32}, "历史开奖"));
    c.back().look = ControlLook::kHeading;
    c.push_back(MakeControl("标签1", K::kLabel, {546, 69, 180, 25}, "     开奖期号        开奖号"));
    c.back().look = ControlLook::kColumnHeader;
    c.push_back(MakeControl(control::kHistoryList, K::kListView, {546, 93, 180, 562}));
    c.back().columns = {{"开奖期号", 100}, {"开奖号", 62}};
    // One placeholder row; MainView::AddHistoryRow inserts each draw above it.
    c.back().rows = {{"00000000-00", "0,0,0"}};
    c.push_back(MakeControl(control::kAdvertBox, K::kBrowser, {736, 42, 259, 613}));
    // Both lines have no area and stay hidden, yet PlanDisplay::RefreshRecordLine still writes its
    // text to the record line.
    c.push_back(MakeControl(control::kRecordLine, K::kLabel, {0, 0, 0, 0}));
    c.back().visible = false;
    c.push_back(MakeControl(control::kHistoryLine, K::kLabel, {0, 0, 0, 0}));
    c.back().visible = false;
    return w;
}

WindowDesign LoadingWindowDesign() {
    WindowDesign w;
    w.name = kLoadingWindow;
    // The message label fills the space below the picture, from y 144 to the window's bottom at
    // 184; no systemFrame is set here, so this window keeps the design's default frame.
    w.geometry = {50, 50, 300, 184};
    w.controls.push_back(
        MakeControl(control::kLoadingPicture, ControlKind::kPictureBox, {0, 51, 300, 93}));
    w.controls.back().picture = artwork::kLoading;
    w.controls.push_back(MakeControl(control::kLoadingMessage, ControlKind::kLabel,
                                     {0, 144, 300, 40}, "正在获取网络数据,请稍后……"));
    w.controls.back().look = ControlLook::kMessage;
    return w;
}

}  // namespace veltra
