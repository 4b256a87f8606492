// The main window and the loading window: every control with its design position,
// size and text (their names: window/main_window_controls.h).
#pragma once

#include "window/main_window_controls.h"
#include "window/window_design.h"

namespace veltra {


// Artwork names of the pictures the windows show.
namespace artwork {
inline constexpr const char* kBackground = "background";         // 1000 x 700
inline constexpr const char* kBetBackground = "background-bet";  // 1000 x 782
inline constexpr const char* kMinimise = "button-minimise";      // 28 x 33
inline constexpr const char* kClose = "button-close";            // 28 x 33
inline constexpr const char* kRecord = "button-record";          // 28 x 33
inline constexpr const char* kTrend = "button-trend";            // 28 x 33
inline constexpr const char* kLoading = "loading";               // 377 x 126
}  // namespace artwork

WindowDesign MainWindowDesign();
WindowDesign LoadingWindowDesign();

}  // namespace veltra
