// The names of the main window, the loading window and their controls: the window's
// own names, shared by the logic that drives the windows and by every face that shows
// them (the desktop window, the terminal view).
#pragma once

namespace veltra {

inline constexpr const char* kMainWindow = "主窗口";
inline constexpr const char* kLoadingWindow = "载入窗口";

namespace control {
inline constexpr const char* kTitle = "透明标签_窗口标题";
inline constexpr const char* kMinimiseButton = "图形按钮2";
inline constexpr const char* kCloseButton = "图形按钮1";
// Opens the record window; left of the minimise button.
inline constexpr const char* kRecordButton = "图形按钮3";
// Opens the trend window (走势与遗漏); left of the record button.
inline constexpr const char* kTrendButton = "图形按钮4";
// The honest record in one line; hidden in the window (the record window shows it),
// printed by the terminal view after the plan.
inline constexpr const char* kRecordLine = "标签_实盘记录";
// The history backfill's line, when it starts and when it ends; hidden in the window
// (the record and trend windows show its progress), printed by the terminal view.
inline constexpr const char* kHistoryLine = "标签_补齐历史";
inline constexpr const char* kCurrentPeriod = "透明标签_当前期号";
// Where the draws come from, under the live draw; hidden when the server does not say.
inline constexpr const char* kDrawSource = "标签_开奖来源";
inline constexpr const char* kDrawNumber[5] = {"透明标签_开奖1", "透明标签_开奖2", "透明标签_开奖3",
                                               "透明标签_开奖4", "透明标签_开奖5"};
inline constexpr const char* kDrawTime = "透明标签_开奖时间";
inline constexpr const char* kCountdownTimer = "时钟_剩余开奖时间";
inline constexpr const char* kPlanBox = "编辑框_计划";
inline constexpr const char* kPeriodCombo = "组合框_公式期数";
inline constexpr const char* kPeriodSwitch = "超级按钮_期数切换";
inline constexpr const char* kBetPanel = "画板1";
inline constexpr const char* kBetSlider = "多功能条1";
inline constexpr const char* kBetCount = "编辑框_注数";
inline constexpr const char* kBetConfirm = "按钮_修改注数";
inline constexpr const char* kClearButton = "超级按钮_清理计划";
inline constexpr const char* kCopyButton = "超级按钮_复制";
inline constexpr const char* kBalloonTip = "气球提示框1";
inline constexpr const char* kHistoryList = "超级列表框_历史开奖";
inline constexpr const char* kAdvertBox = "超文本浏览框1";
inline constexpr const char* kLoadingPicture = "图片框1";
inline constexpr const char* kLoadingMessage = "标签1";
}  // namespace control

}  // namespace veltra
