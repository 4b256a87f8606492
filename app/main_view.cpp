// The main view.
#include "app/main_view.h"

#include "app/draw_source_text.h"
#include "app/main_window_design.h"
#include "base/text_integer.h"

namespace veltra {

// Writes the countdown label's text exactly as given, with no formatting of its own.
void MainView::SetDrawTime(std::string_view text) {
    windows.SetText(kMainWindow, control::kDrawTime, text);
}

void MainView::AddHistoryRow(std::string_view period, std::string_view numbers) {
    // Row 0 is the top, so each new draw lands above the older rows and the list reads newest
    // first; nothing here removes rows, so the list only grows.
    windows.InsertListRow(kMainWindow, control::kHistoryList, 0,
                          {std::string(period), std::string(numbers)});
}

void MainView::ShowCurrentDraw(std::string_view label, std::string_view numbers) {
    windows.SetText(kMainWindow, control::kCurrentPeriod, label);
    // Each label reads one byte at the same index: "3,4,5" gives labels 3, 0, 4, 0, 5, and "12"
    // gives 1, 2, 0, 0, 0.
    for (size_t i = 0; i < 5; ++i) {
        // One byte per label: the numbers are ASCII, and anything else reads as 0.
        const std::string_view character =
            i < numbers.size() ? numbers.substr(i, 1) : std::string_view();
        windows.SetText(kMainWindow, control::kDrawNumber[i],
                        std::to_string(IntegerOfText(character)));
    }
}

void MainView::SetTitle(std::string_view text) {
    windows.SetText(kMainWindow, control::kTitle, text);
    windows.SetWindowCaption(kMainWindow, text);
}

void MainView::ShowDrawSource(const DrawSourceInfo& source) {
    const DrawSourceText shown = DescribeDrawSource(source);
    if (shown.shown) {
        windows.SetText(kMainWindow, control::kDrawSource, shown.text);
        windows.SetBackgroundColour(kMainWindow, control::kDrawSource, shown.background);
    }
    // Visibility is set in both cases, so an unstated source hides the label; the text and colour
    // from an earlier call stay on the hidden control.
    windows.SetVisible(kMainWindow, control::kDrawSource, shown.shown);
}

void MainView::SetCountdownStopped(bool stopped) {
    windows.SetTimerPeriod(kMainWindow, control::kCountdownTimer, stopped ? 0 : 100);
}

int MainView::ReadPeriodSetting() const {
    // A period count read here is 1, 2 or 3 from the combo's items.
    return SaturateInt32(IntegerOfText(windows.Text(kMainWindow, control::kPeriodCombo)));
}

int MainView::ReadBetCount() const {
    // The box can hold any number typed in; MainWindowEvents::BetCountConfirm clamps it to the
    // product's range.
    return SaturateInt32(IntegerOfText(windows.Text(kMainWindow, control::kBetCount)));
}

void MainView::WriteBetCount(int count) {
    windows.SetText(kMainWindow, control::kBetCount, std::to_string(count));
}

}  // namespace veltra
