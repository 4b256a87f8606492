// The terminal view of the headless window system.
#include "faces/headless/terminal_view.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

#include "base/printable_text.h"
#include "base/text_case.h"
#include "base/text_split.h"
#include "base/text_trim.h"
#include "faces/headless/display_width.h"
#include "window/main_window_controls.h"
#include "window/trend_view.h"

namespace veltra {
namespace {

constexpr size_t kHistoryRows = 10;
// Below this many columns for the plan, the history goes above the plan instead of
// beside it.
constexpr int kMinPlanColumns = 30;

constexpr const char* kBold = "\x1b[1m";
constexpr const char* kDim = "\x1b[2m";
constexpr const char* kPlain = "\x1b[0m";

volatile std::sig_atomic_t signalled = 0;
bool handlersInstalled = false;
struct sigaction previousInterrupt;
struct sigaction previousTerminate;

void OnSignal(int) {
    signalled = 1;
}

// The edit box keeps CR LF; the terminal wants LF.
std::string LineFeeds(std::string_view text) {
    return PrintableText(ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n"));
}

std::string OneLine(std::string_view text) {
    std::string line = LineFeeds(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

std::string Pad(std::string_view text, int columns) {
    std::string padded(CutToWidth(text, columns));
    padded.append(static_cast<size_t>(std::max(0, columns - DisplayWidth(padded))), ' ');
    return padded;
}

// The seconds of a countdown text "MM：SS" (minutes of any length); -1 for any other
// text, the drawing state and the window's "00：00：00" among them.
int64_t CountdownSeconds(std::string_view text) {
    constexpr std::string_view kColon = "：";
    const size_t colon = text.find(kColon);
    if (colon == 0 || colon == std::string_view::npos || colon > 10) return -1;
    const std::string_view minutes = text.substr(0, colon);
    const std::string_view seconds = text.substr(colon + kColon.size());
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (seconds.size() != 2 || !digits(minutes) || !digits(seconds)) return -1;
    return std::stoll(std::string(minutes)) * 60 + std::stoll(std::string(seconds));
}

TerminalView::ScreenSize StandardOutputSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return {};
    }
    return {size.ws_row, size.ws_col};
}

// y, yes, ok or 确定, in any letter case and with blanks around it.
bool Accepts(std::string_view answer) {
    const std::string_view word = Trim(answer);
    return EqualsNoCase(word, "y") || EqualsNoCase(word, "yes") || EqualsNoCase(word, "ok") ||
           word == "确定";
}

}  // namespace

struct TerminalView::TerminalMode {
    termios mode{};
};

TerminalView::TerminalView(HeadlessWindowSystem& windows, std::ostream& output,
                           bool outputIsTerminal, std::istream& input, bool inputIsTerminal,
                           bool acceptUpdate)
    : windows(windows),
      output(output),
      input(input),
      outputIsTerminal(outputIsTerminal),
      inputIsTerminal(inputIsTerminal),
      acceptUpdate(acceptUpdate),
      screenSize(StandardOutputSize) {}

TerminalView::~TerminalView() {
    Detach();
}

void TerminalView::Attach() {
    windows.SetChangeListener([this] { MarkChanged(); });
    windows.SetMessageResponder(
        [this](const std::string& text, MessageButtons buttons) { return Answer(text, buttons); });
    windows.SetIdleHook([this] { Idle(); });
    // Before the message loop runs, start-up blocks on the network and the windows
    // are only repainted where it processes pending events (the loading window).
    // Once the loop runs, its turns draw.
    windows.SetPendingEventHook([this] {
        if (!loopRunning) Flush();
    });
    windows.SetNotificationListener([this](const HeadlessWindowSystem::Notification&) {
        // Only a terminal rings; a log gets no control characters.
        if (bell && outputIsTerminal) output << '\a' << std::flush;
    });
    attached = true;
    dirty = true;
}

void TerminalView::Detach() {
    if (!attached) return;
    windows.SetChangeListener(nullptr);
    windows.SetMessageResponder(nullptr);
    windows.SetIdleHook(nullptr);
    windows.SetPendingEventHook(nullptr);
    windows.SetNotificationListener(nullptr);
    RestoreKeys();
    attached = false;
}

bool TerminalView::EnableKeys(int fd) {
    termios mode{};
    if (!isatty(fd) || tcgetattr(fd, &mode) != 0) return false;
    savedMode = std::make_unique<TerminalMode>();
    savedMode->mode = mode;
    // No echo, no line buffering, reads that never wait; signals (Ctrl+C) stay on.
    mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &mode) != 0) return false;
    keysFd = fd;
    keysRaw = true;
    dirty = true;
    return true;
}

void TerminalView::RestoreKeys() {
    if (!keysRaw) return;
    tcsetattr(keysFd, TCSANOW, &savedMode->mode);
    keysRaw = false;
}

void TerminalView::ReadKeys() {
    if (keysFd < 0 || !keysRaw) return;
    for (;;) {
        pollfd ready{keysFd, POLLIN, 0};
        if (poll(&ready, 1, 0) != 1 || !(ready.revents & POLLIN)) return;
        char key = 0;
        if (read(keysFd, &key, 1) != 1) return;
        HandleKey(key);
        if (!keysRaw) return;  // q, or a key that ended the loop
    }
}

void TerminalView::Say(const std::string& text) {
    if (outputIsTerminal) {
        message = text;
        dirty = true;
    } else {
        output << "消息：" << text << "\n" << std::flush;
    }
}

void TerminalView::HandleKey(char key) {
    if (!windows.WindowVisible(kMainWindow)) return;
    if (key >= '1' && key <= '3') {
        windows.SelectComboItem(kMainWindow, control::kPeriodCombo, key - '1');
        windows.Click(kMainWindow, control::kPeriodSwitch);
    } else if (key == 'c' || key == 'C') {
        windows.Click(kMainWindow, control::kClearButton);
    } else if (key == 'e' || key == 'E') {
        const RecordExport record = windows.ExportRecord();
        if (!record.error.empty()) {
            Say("导出失败：" + record.error);
            return;
        }
        if (record.fileName.empty()) {
            Say("没有可导出的记录");
            return;
        }
        std::error_code error;
        const std::filesystem::path path = std::filesystem::current_path(error) / record.fileName;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << record.bytes;
        file.close();
        Say(file ? "已导出：" + record.fileName : "导出失败：" + path.string());
    } else if (key == 't' || key == 'T') {
        ShowTrend();
    } else if (key == 'q' || key == 'Q') {
        windows.QuitMessageLoop(0);
    }
}

void TerminalView::ShowTrend() {
    if (!trend.empty()) {  // pressed again: back to the plan
        trend.clear();
        dirty = true;
        return;
    }
    // The program builds the trend window's contents from its record; the terminal
    // prints the newest 100 draws' part of it and leaves no window open.
    windows.Click(kMainWindow, control::kTrendButton);
    if (!windows.TrendWindowOpen()) return;
    windows.CloseTrendWindow();
    const TrendView& view = windows.ShownTrend();
    if (view.spans.size() <= static_cast<size_t>(kTrendNewest100)) return;
    std::string text = view.spans[kTrendNewest100].text;
    if (!view.status.empty()) text += view.status + "\n";
    if (outputIsTerminal) {
        trend = std::move(text);
        dirty = true;
    } else {
        output << text << std::flush;
    }
}

bool TerminalView::InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a prompt waiting for input gives up at once. SA_RESETHAND: the
    // second signal takes the default action.
    action.sa_flags = SA_RESETHAND;
    signalled = 0;
    if (sigaction(SIGINT, &action, &previousInterrupt) != 0) return false;
    if (sigaction(SIGTERM, &action, &previousTerminate) != 0) {
        sigaction(SIGINT, &previousInterrupt, nullptr);
        return false;
    }
    handlersInstalled = true;
    return true;
}

void TerminalView::RestoreSignalHandlers() {
    if (!handlersInstalled) return;
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    handlersInstalled = false;
    signalled = 0;
}

const volatile std::sig_atomic_t* TerminalView::InterruptFlag() {
    return &signalled;
}

void TerminalView::Idle() {
    loopRunning = true;
    ReadKeys();
    Flush();
    if (signalled) windows.QuitMessageLoop(0);
}

TerminalView::Shown TerminalView::Read() const {
    Shown s;
    if (windows.WindowExists(kLoadingWindow)) {
        s.loading = OneLine(windows.Text(kLoadingWindow, control::kLoadingMessage));
    }
    if (!windows.WindowVisible(kMainWindow)) return s;
    s.main = true;
    s.title = OneLine(windows.WindowCaption(kMainWindow));
    if (s.title.empty()) s.title = OneLine(windows.Text(kMainWindow, control::kTitle));
    if (windows.Visible(kMainWindow, control::kDrawSource)) {
        s.source = OneLine(windows.Text(kMainWindow, control::kDrawSource));
    }
    s.periodLabel = OneLine(windows.Text(kMainWindow, control::kCurrentPeriod));
    // Labels 2 and 4 hold the commas of a three-number draw (hidden under the
    // decoration panels in the window): the dice are labels 1, 3 and 5.
    for (const int i : {0, 2, 4}) {
        if (!s.dice.empty()) s.dice += ' ';
        s.dice += OneLine(windows.Text(kMainWindow, control::kDrawNumber[i]));
    }
    s.drawTime = OneLine(windows.Text(kMainWindow, control::kDrawTime));
    s.plan = LineFeeds(windows.Text(kMainWindow, control::kPlanBox));
    s.record = OneLine(windows.Text(kMainWindow, control::kRecordLine));
    s.backfill = OneLine(windows.Text(kMainWindow, control::kHistoryLine));
    if (const auto* balloon = windows.Control(kMainWindow, control::kBalloonTip)) {
        s.balloon = OneLine(balloon->balloonText);
        s.balloonShows = balloon->balloonShows;
    }
    s.historyCount = windows.ListRowCount(kMainWindow, control::kHistoryList);
    const int shown = std::min(s.historyCount, static_cast<int>(kHistoryRows));
    for (int row = 0; row < shown; ++row) {
        s.history.push_back(
            {OneLine(windows.ListCell(kMainWindow, control::kHistoryList, row, 0)),
             OneLine(windows.ListCell(kMainWindow, control::kHistoryList, row, 1))});
    }
    return s;
}

void TerminalView::Flush() {
    if (!dirty) return;
    dirty = false;
    Shown now = Read();
    if (outputIsTerminal && now.balloonShows > last.balloonShows && !now.balloon.empty()) {
        message = now.balloon;
    }
    if (outputIsTerminal) {
        DrawScreen(now);
    } else {
        PrintChanges(now);
    }
    last = std::move(now);
}

void TerminalView::PrintChanges(const Shown& now) {
    std::string text;
    if (!now.loading.empty() && now.loading != last.loading) text += now.loading + "\n";
    if (now.main) {
        // Everything counts as changed when the main window has just appeared.
        const bool all = !last.main;
        if (!now.title.empty() && (all || now.title != last.title)) {
            text += "标题：" + now.title + "\n";
        }
        if (!now.source.empty() && (all || now.source != last.source)) {
            text += "开奖来源：" + now.source + "\n";
        }
        if (all || now.periodLabel != last.periodLabel || now.dice != last.dice) {
            text += now.periodLabel + " " + now.dice + "\n";
        }
        if (LogCountdown(now.drawTime, all)) text += "开奖剩余时间：" + now.drawTime + "\n";
        if (all || now.plan != last.plan) {
            // A new draw rewrites the whole box but changes only its last lines: print
            // from the first line that differs.
            const std::vector<std::string> lines = SplitText(now.plan, "\n");
            const std::vector<std::string> before =
                all ? std::vector<std::string>() : SplitText(last.plan, "\n");
            size_t same = 0;
            while (same < lines.size() && same < before.size() && lines[same] == before[same]) {
                ++same;
            }
            if (same == lines.size()) same = 0;
            text += same == 0 ? std::string("计划：\n")
                              : "计划（第 " + std::to_string(same + 1) + " 行起）：\n";
            for (size_t i = same; i < lines.size(); ++i) text += lines[i] + "\n";
            if (!now.record.empty()) text += now.record + "\n";
        } else if (now.record != last.record && !now.record.empty()) {
            text += now.record + "\n";
        }
        if (now.balloonShows > last.balloonShows && !now.balloon.empty()) {
            text += "提示：" + now.balloon + "\n";
        }
        if (!now.backfill.empty() && now.backfill != last.backfill) text += now.backfill + "\n";
        text += PrintedHistory(now);
    }
    if (text.empty()) return;
    output << text << std::flush;
}

// What the countdown label shows before the countdown first runs: its design text, as
// the main window was made.
const std::string& TerminalView::CountdownPlaceholder() {
    if (countdownPlaceholder.empty()) {
        if (const HeadlessWindowSystem::WindowState* main = windows.Window(kMainWindow)) {
            for (const ControlDesign& design : main->design.controls) {
                if (design.name == control::kDrawTime) countdownPlaceholder = design.text;
            }
        }
    }
    return countdownPlaceholder;
}

bool TerminalView::LogCountdown(const std::string& shown, bool all) {
    // A log reader cares when the next draw is expected (a count starts, or jumps to a
    // later draw) and when the drawing starts; not each second, not the placeholder.
    const int64_t seconds = CountdownSeconds(shown);
    bool changed = false;
    if (seconds >= 0) {
        changed = all || countdownSeconds < 0 || seconds > countdownSeconds;
    } else {
        changed = (all || shown != last.drawTime) && shown != CountdownPlaceholder();
    }
    countdownSeconds = seconds;
    return changed;
}

std::string TerminalView::PrintedHistory(const Shown& now) const {
    // New draws come in as top rows above the rows printed before. Anything else (the
    // list rebuilt, many rows at once) prints the newest rows again.
    const auto& rows = now.history;
    size_t fresh = rows.size();
    const int added = now.historyCount - last.historyCount;
    if (last.main && added >= 0 && static_cast<size_t>(added) < rows.size()) {
        bool continues = true;
        for (size_t i = 0; i < last.history.size() && added + i < rows.size(); ++i) {
            continues = continues && rows[added + i] == last.history[i];
        }
        if (continues) fresh = static_cast<size_t>(added);
    }
    std::string text;
    // Oldest first, so the log reads in the order of the draws.
    for (size_t i = fresh; i-- > 0;) text += "历史开奖：" + rows[i][0] + " " + rows[i][1] + "\n";
    return text;
}

std::vector<std::string> TerminalView::Compose(const Shown& now, ScreenSize size) const {
    // One line stays free below the screen for the cursor, so a redraw never scrolls.
    const int rows = std::max(size.rows - 1, 1);
    const int columns = std::max(size.columns, 1);
    // Lines are cut to the screen's width here; the terminal's own clipping (wrap
    // off) only guards the few styled characters.
    const auto fit = [columns](std::string_view line) {
        return std::string(CutToWidth(line, columns));
    };
    std::vector<std::string> head, body, foot;
    if (!now.loading.empty()) head.push_back(fit(now.loading));
    if (now.main) {
        head.push_back(kBold + fit(now.title) + kPlain);
        if (!now.source.empty()) head.push_back(kBold + fit("开奖来源：" + now.source) + kPlain);
        head.push_back("");
        head.push_back(std::string(CutToWidth(now.periodLabel, columns - 8)) + "   " + kBold +
                       now.dice + kPlain);
        head.push_back(fit("开奖剩余时间：" + now.drawTime));
        head.push_back("");
    }
    if (!message.empty()) foot.push_back(fit("消息：" + message));
    foot.push_back(std::string(kDim) +
                   (keysFd >= 0 ? (trend.empty() ? "1 2 3 期数并切换  c 清理计划并重新获取  e 导出CSV  "
                                                   "t 走势与遗漏  q 退出"
                                                 : "t 返回计划  q 退出")
                                : "Ctrl+C 退出") +
                   kPlain);

    if (now.main && !trend.empty()) {
        // The trend table alone on the screen, above the keys' line.
        head.clear();
        std::vector<std::string> lines = SplitText(trend, "\n");
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        lines.resize(std::min(lines.size(),
                              static_cast<size_t>(std::max(rows - static_cast<int>(foot.size()), 0))));
        for (const auto& line : lines) body.push_back(fit(line));
    } else if (now.main) {
        const int recordLines = (now.record.empty() ? 0 : 2) + (now.backfill.empty() ? 0 : 2);
        const int height = std::max(rows - static_cast<int>(head.size()) -
                                        static_cast<int>(foot.size()) - 1 - recordLines,
                                    2);

        int periodColumns = DisplayWidth("开奖期号");
        for (const auto& row : now.history) {
            periodColumns = std::max(periodColumns, DisplayWidth(row[0]));
        }
        std::vector<std::string> history = {"历史开奖",
                                            Pad("开奖期号", periodColumns) + "  开奖号"};
        for (const auto& row : now.history) {
            history.push_back(Pad(row[0], periodColumns) + "  " + row[1]);
        }
        int historyColumns = 0;
        for (const auto& line : history) {
            historyColumns = std::max(historyColumns, DisplayWidth(line));
        }

        std::vector<std::string> planLines = SplitText(now.plan, "\n");
        while (!planLines.empty() && planLines.back().empty()) planLines.pop_back();

        const int planColumns = columns - historyColumns - 3;
        if (planColumns >= kMinPlanColumns) {
            // Side by side as in the window: the plan's newest lines on the left, the
            // history on the right.
            const size_t planRows = std::min(planLines.size(), static_cast<size_t>(height - 1));
            std::vector<std::string> left = {"计划"};
            left.insert(left.end(), planLines.end() - static_cast<std::ptrdiff_t>(planRows),
                        planLines.end());
            int leftColumns = 0;
            for (const auto& line : left) leftColumns = std::max(leftColumns, DisplayWidth(line));
            leftColumns = std::min(leftColumns, planColumns);
            history.resize(std::min(history.size(), static_cast<size_t>(height)));
            for (size_t r = 0; r < std::max(left.size(), history.size()); ++r) {
                body.push_back(Pad(r < left.size() ? left[r] : "", leftColumns) + " │ " +
                               (r < history.size() ? history[r] : ""));
            }
        } else {
            // Too narrow for two columns: the history above the plan.
            history.resize(std::min(history.size(), static_cast<size_t>(height / 2)));
            for (const auto& line : history) body.push_back(fit(line));
            body.push_back("");
            body.push_back("计划");
            const size_t room =
                static_cast<size_t>(std::max(height - static_cast<int>(body.size()), 0));
            const size_t planRows = std::min(planLines.size(), room);
            for (size_t i = planLines.size() - planRows; i < planLines.size(); ++i) {
                body.push_back(fit(planLines[i]));
            }
        }
        body.push_back("");
        if (!now.record.empty()) {
            body.push_back(fit(now.record));
            body.push_back("");
        }
        if (!now.backfill.empty()) {
            body.push_back(fit(now.backfill));
            body.push_back("");
        }
    }

    std::vector<std::string> lines = std::move(head);
    lines.insert(lines.end(), body.begin(), body.end());
    lines.insert(lines.end(), foot.begin(), foot.end());
    // A screen too small for the frame loses its lowest lines.
    if (lines.size() > static_cast<size_t>(rows)) lines.resize(static_cast<size_t>(rows));
    return lines;
}

void TerminalView::DrawScreen(const Shown& now) {
    const std::vector<std::string> lines = Compose(now, screenSize ? screenSize() : ScreenSize{});
    // From the top left corner, every line cleared to its end and the rest of the
    // screen below; wrapping is off while drawing, so a long line is clipped at the
    // right edge instead of pushing the lines below it down.
    std::string frame = "\x1b[?7l\x1b[H";
    for (const std::string& line : lines) frame += line + "\x1b[K\n";
    frame += "\x1b[J\x1b[?7h";
    if (frame == lastFrame) return;
    output << frame << std::flush;
    lastFrame = std::move(frame);
}

MessageResult TerminalView::Answer(const std::string& text, MessageButtons buttons) {
    // The windows' state first, so the box follows what led to it.
    Flush();
    const bool offer = buttons == MessageButtons::kOkCancel;
    MessageResult result = MessageResult::kOk;
    std::string how;  // how an OK/Cancel box was answered
    if (offer && acceptUpdate) {
        how = "确定（自动接受）";
    } else if (offer && !inputIsTerminal) {
        result = MessageResult::kCancel;
        how = "取消（标准输入不是终端）";
    }
    if (outputIsTerminal) {
        message = OneLine(text);
        if (!how.empty()) message += "  确定/取消：" + how;
        dirty = true;
        Flush();
    } else {
        output << "消息：" << LineFeeds(text) << "\n";
        if (!how.empty()) output << "确定/取消：" << how << "\n";
        output << std::flush;
    }
    if (!offer || !how.empty()) return result;

    output << "确定/取消？[y/N] " << std::flush;
    // The answer is a typed line: the terminal's own mode while it is read.
    const bool keys = keysRaw;
    RestoreKeys();
    std::string line;
    // End of input, or a read cut short by Ctrl+C, declines.
    result =
        std::getline(input, line) && Accepts(line) ? MessageResult::kOk : MessageResult::kCancel;
    if (keys) EnableKeys(keysFd);
    how = result == MessageResult::kOk ? "确定" : "取消";
    if (outputIsTerminal) {
        message += "  确定/取消：" + how;
        // The prompt and the typed answer moved the cursor: draw the whole screen again.
        lastFrame.clear();
        dirty = true;
    } else {
        // Standard output may be a log without the typed answer.
        output << "确定/取消：" << how << "\n" << std::flush;
    }
    return result;
}

}  // namespace veltra
