// Main window handlers.
#include "app/main_window_events.h"

#include <algorithm>
#include <cstdint>

#include "app/main_window_design.h"
#include "base/text_integer.h"

namespace veltra {

void MainWindowEvents::PeriodSwitch() {
    const int v = context.view.ReadPeriodSetting();
    // An unchanged setting writes nothing and rebuilds nothing; with no item selected the read is
    // 0, which differs from any stored count and is saved and rebuilt like any other.
    if (v == context.state.periodCount) return;
    context.state.periodCount = v;
    settings.WriteSetting("公式期数", std::to_string(v));
    // The rebuild clears every forecast and replays the stored draws, so the plans show forecasts
    // for the new count at once.
    context.planDisplay.Rebuild(context.state.periodCount);
}

void MainWindowEvents::BetCountConfirm() {
    const int n = context.view.ReadBetCount();
    // Out-of-range input is written back clamped: with betMax 500, typing 900 puts 500 in the box.
    if (n < context.profile.betMin) {
        context.view.WriteBetCount(context.profile.betMin);
    } else if (n > context.profile.betMax) {
        context.view.WriteBetCount(context.profile.betMax);
    }
    // The box is read again after the clamp, so the plan and the saved setting both get the
    // clamped value, not the typed one.
    context.planDisplay.SetBetCount(context.view.ReadBetCount());
    settings.WriteSetting("选择注数", std::to_string(context.view.ReadBetCount()));
    context.windows.ShowMessage("更改获取注数成功！", MessageButtons::kOk);
}

void MainWindowEvents::SliderMoved() {
    // Moving the slider copies its position into the count box; BetCountLeft copies the box back
    // to the slider, which keeps the two in step.
    context.windows.SetText(
        kMainWindow, control::kBetCount,
        std::to_string(context.windows.SliderPosition(kMainWindow, control::kBetSlider)));
}

void MainWindowEvents::BetCountLeft() {
    context.windows.SetSliderPosition(kMainWindow, control::kBetSlider,
                                      context.view.ReadBetCount());
}

void MainWindowEvents::Copy() {
    context.windows.SetClipboardText(context.windows.Text(kMainWindow, control::kPlanBox));
    const Rect window = context.windows.WindowGeometry(kMainWindow);
    const Rect button = context.windows.Geometry(kMainWindow, control::kCopyButton);
    // The tip points at the middle of the copy button's top edge in screen terms: window (50, 50)
    // and button (457, 622, width 57) give (535, 672).
    context.windows.ShowBalloonTip(kMainWindow, control::kBalloonTip, "已复制到剪辑版",
                                   window.x + button.x + button.width / 2, window.y + button.y);
}

void MainWindowEvents::ClearAndRebuild() {
    context.planDisplay.ClearAndRebuild(context.state.periodCount);
    context.windows.ShowMessage("清理成功！计划已经重新获取。", MessageButtons::kOk);
}

int MainWindowEvents::PlanBoxCharacter(int code) {
    constexpr int kCopy = 3;
    constexpr int kCut = 24;
    // Ctrl+C arrives as 3 and Ctrl+X as 24; both come back as a copy, and every other character
    // yields 0.
    if (code == kCopy || code == kCut) return kCopy;
    return 0;
}

bool MainWindowEvents::AdvertNavigation() {
    // Before start-up completes, nothing is opened and false is returned.
    if (!context.state.startupComplete) return false;
    OpenWebAddress(context.launcher,
                   context.windows.BrowserAddress(kMainWindow, control::kAdvertBox));
    return true;
}

void MainWindowEvents::Close() {
    // Destroying the main window ends the message loop and with it the program.
    context.windows.DestroyWindow(kMainWindow);
    context.windows.QuitMessageLoop(0);
}

void MainWindowEvents::Minimise() {
    context.windows.MinimiseWindow(kMainWindow);
}

}  // namespace veltra
