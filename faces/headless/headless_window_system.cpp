// In-memory window system.
#include "faces/headless/headless_window_system.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace veltra {
namespace {

// Due time of a stopped timer, and the start of AdvanceTime's search for the earliest due timer.
// No target time reaches it, so a search that finds no running timer ends the advance.
constexpr int64_t kNever = INT64_MAX;

}  // namespace

HeadlessWindowSystem::WindowState* HeadlessWindowSystem::FindWindow(std::string_view window) {
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

const HeadlessWindowSystem::WindowState* HeadlessWindowSystem::Window(
    std::string_view window) const {
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

// For an existing window an unknown control gives null, so setters do nothing. For an unknown
// window, operator[] creates or reuses a loose entry, so this never returns null there and every
// setter takes effect.
HeadlessWindowSystem::ControlState* HeadlessWindowSystem::Find(std::string_view window,
                                                               std::string_view control) {
    if (WindowState* w = FindWindow(window)) {
        const auto it = w->controls.find(control);
        return it == w->controls.end() ? nullptr : &it->second;
    }
    // Without a window, controls live on their own: a plan display can be bound to a
    // box before (or without) any window being built.
    return &loose[{std::string(window), std::string(control)}];
}

// Read-only lookup that creates nothing: a loose control is found only if some setter already
// created it through Find.
const HeadlessWindowSystem::ControlState* HeadlessWindowSystem::Control(
    std::string_view window, std::string_view control) const {
    if (const WindowState* w = Window(window)) {
        const auto it = w->controls.find(control);
        return it == w->controls.end() ? nullptr : &it->second;
    }
    const auto it = loose.find(std::pair<std::string, std::string>(window, control));
    return it == loose.end() ? nullptr : &it->second;
}

// Only some changes call this: text, captions, combo selection, rows, balloons, showing, and
// window creation or removal. Geometry, control visibility, colours, sliders, spin ranges, timers
// and minimising do not.
void HeadlessWindowSystem::Changed() {
    if (changeListener) changeListener();
}

bool HeadlessWindowSystem::CreateWindow(const WindowDesign& design) {
    // A second window with the same name is refused, and the first one is kept unchanged.
    if (windows.contains(design.name)) return false;
    WindowState state;
    state.design = design;
    state.caption = design.caption;
    state.geometry = design.geometry;
    state.background = design.background;
    for (const ControlDesign& c : design.controls) {
        ControlState control;
        control.design = c;
        control.text = c.text;
        control.geometry = c.geometry;
        control.visible = c.visible;
        control.rows = c.rows;
        // Combo boxes take their text from the selected item (see Text), so the design text is
        // dropped and the first item is selected when there is one.
        if (c.kind == ControlKind::kComboBox && !c.items.empty()) control.comboSelection = 0;
        if (c.kind == ControlKind::kComboBox) control.text.clear();
        state.controls.emplace(c.name, std::move(control));
    }
    windows.emplace(design.name, std::move(state));
    Changed();
    return true;
}

bool HeadlessWindowSystem::WindowExists(std::string_view window) const {
    return Window(window) != nullptr;
}

void HeadlessWindowSystem::DestroyWindow(std::string_view window) {
    const auto it = windows.find(window);
    if (it == windows.end()) return;
    windows.erase(it);
    Changed();
}

void HeadlessWindowSystem::ShowWindow(std::string_view window) {
    WindowState* w = FindWindow(window);
    if (!w) return;
    w->visible = true;
    w->minimised = false;
    // activations counts every show. Only the first show calls OnFirstActivation, and it does so
    // after Changed, so the listener already sees the window visible. Later shows do not fire it
    // again.
    const bool first = w->activations++ == 0;
    Changed();
    if (first && events) events->OnFirstActivation(window);
}

bool HeadlessWindowSystem::WindowVisible(std::string_view window) const {
    const WindowState* w = Window(window);
    return w && w->visible;
}

void HeadlessWindowSystem::MinimiseWindow(std::string_view window) {
    // Only the flag changes: visible stays true and no change is notified.
    if (WindowState* w = FindWindow(window)) w->minimised = true;
}

void HeadlessWindowSystem::SetWindowCaption(std::string_view window, std::string_view caption) {
    if (WindowState* w = FindWindow(window)) {
        w->caption = std::string(caption);
        Changed();
    }
}

std::string HeadlessWindowSystem::WindowCaption(std::string_view window) const {
    const WindowState* w = Window(window);
    return w ? w->caption : std::string();
}

Rect HeadlessWindowSystem::WindowGeometry(std::string_view window) const {
    const WindowState* w = Window(window);
    return w ? w->geometry : Rect{};
}

void HeadlessWindowSystem::SetWindowBackground(std::string_view window, std::string_view picture) {
    if (WindowState* w = FindWindow(window)) w->background = std::string(picture);
}

std::string HeadlessWindowSystem::Text(std::string_view window, std::string_view control) const {
    const ControlState* c = Control(window, control);
    if (!c) return {};
    // A combo's text is its selected item, so SetText on a combo is stored but never read back
    // here. A selection of -1 or past the items gives empty text.
    if (c->design.kind == ControlKind::kComboBox) {
        const auto& items = c->design.items;
        return c->comboSelection >= 0 && c->comboSelection < static_cast<int>(items.size())
                   ? items[static_cast<size_t>(c->comboSelection)]
                   : std::string();
    }
    return c->text;
}

void HeadlessWindowSystem::SetText(std::string_view window, std::string_view control,
                                   std::string_view text) {
    if (ControlState* c = Find(window, control)) {
        c->text = std::string(text);
        Changed();
    }
}

Rect HeadlessWindowSystem::Geometry(std::string_view window, std::string_view control) const {
    const ControlState* c = Control(window, control);
    return c ? c->geometry : Rect{};
}

void HeadlessWindowSystem::SetGeometry(std::string_view window, std::string_view control,
                                       const Rect& geometry) {
    if (ControlState* c = Find(window, control)) c->geometry = geometry;
}

bool HeadlessWindowSystem::Visible(std::string_view window, std::string_view control) const {
    const ControlState* c = Control(window, control);
    return c && c->visible;
}

void HeadlessWindowSystem::SetVisible(std::string_view window, std::string_view control,
                                      bool visible) {
    if (ControlState* c = Find(window, control)) c->visible = visible;
}

void HeadlessWindowSystem::SetBackgroundColour(std::string_view window, std::string_view control,
                                               unsigned rgb) {
    if (ControlState* c = Find(window, control)) c->colour = rgb;
}

void HeadlessWindowSystem::SetSelectionStart(std::string_view window, std::string_view control,
                                             int position) {
    if (ControlState* c = Find(window, control)) c->selectionStart = position;
}

int HeadlessWindowSystem::ComboSelection(std::string_view window, std::string_view control) const {
    const ControlState* c = Control(window, control);
    return c ? c->comboSelection : -1;
}

void HeadlessWindowSystem::SetComboSelection(std::string_view window, std::string_view control,
                                             int index) {
    ControlState* c = Find(window, control);
    if (!c) return;
    // An index outside the items clears the selection rather than keeping the old one: with three
    // items, 3 and -2 both give -1. Changed runs even when the selection stays the same.
    const bool inRange = index >= 0 && index < static_cast<int>(c->design.items.size());
    c->comboSelection = inRange ? index : -1;
    Changed();
}

void HeadlessWindowSystem::SetSliderRange(std::string_view window, std::string_view control,
                                          int minimum, int maximum) {
    ControlState* c = Find(window, control);
    if (!c) return;
    c->sliderMinimum = minimum;
    // A maximum below the minimum is raised to it, and the current position is pulled inside:
    // range (10, 5) becomes 10..10, and a position of 0 becomes 10.
    c->sliderMaximum = std::max(minimum, maximum);
    c->sliderPosition = std::clamp(c->sliderPosition, c->sliderMinimum, c->sliderMaximum);
}

int HeadlessWindowSystem::SliderPosition(std::string_view window, std::string_view control) const {
    const ControlState* c = Control(window, control);
    return c ? c->sliderPosition : 0;
}

void HeadlessWindowSystem::SetSliderPosition(std::string_view window, std::string_view control,
                                             int position) {
    ControlState* c = Find(window, control);
    if (!c) return;
    // A position set by the program is not reported back as a move.
    c->sliderPosition = std::clamp(position, c->sliderMinimum, c->sliderMaximum);
}

void HeadlessWindowSystem::SetSpinRange(std::string_view window, std::string_view control,
                                        int minimum, int maximum) {
    if (ControlState* c = Find(window, control)) {
        // Stored as given, without the ordering or clamping the slider range gets.
        c->spinMinimum = minimum;
        c->spinMaximum = maximum;
    }
}

void HeadlessWindowSystem::InsertListRow(std::string_view window, std::string_view control,
                                         int index, const std::vector<std::string>& cells) {
    ControlState* c = Find(window, control);
    if (!c) return;
    // A negative index inserts at the front and one past the end appends: with two rows, index 7
    // inserts at 2.
    const size_t at =
        std::clamp<size_t>(static_cast<size_t>(std::max(index, 0)), 0, c->rows.size());
    c->rows.insert(c->rows.begin() + static_cast<std::ptrdiff_t>(at), cells);
    Changed();
}

void HeadlessWindowSystem::ClearListRows(std::string_view window, std::string_view control) {
    if (ControlState* c = Find(window, control)) {
        c->rows.clear();
        Changed();
    }
}

int HeadlessWindowSystem::ListRowCount(std::string_view window, std::string_view control) const {
    const ControlState* c = Control(window, control);
    return c ? static_cast<int>(c->rows.size()) : 0;
}

std::string HeadlessWindowSystem::ListCell(std::string_view window, std::string_view control,
                                           int row, int column) const {
    const ControlState* c = Control(window, control);
    if (!c || row < 0 || row >= static_cast<int>(c->rows.size())) return {};
    const auto& cells = c->rows[static_cast<size_t>(row)];
    return column >= 0 && column < static_cast<int>(cells.size())
               ? cells[static_cast<size_t>(column)]
               : std::string();
}

void HeadlessWindowSystem::SetTimerPeriod(std::string_view window, std::string_view timer,
                                          int milliseconds) {
    ControlState* c = Find(window, timer);
    if (!c) return;
    // Setting a period restarts the count from the current virtual time, even when the period is
    // unchanged: period 500 at time 1200 falls due at 1700. Zero or a negative value stops the
    // timer.
    c->timerPeriod = std::max(milliseconds, 0);
    c->timerDue = c->timerPeriod > 0 ? virtualNow + c->timerPeriod : kNever;
}

int HeadlessWindowSystem::TimerPeriod(std::string_view window, std::string_view timer) const {
    const ControlState* c = Control(window, timer);
    return c ? c->timerPeriod : 0;
}

void HeadlessWindowSystem::SetBrowserAddress(std::string_view window, std::string_view control,
                                             std::string_view url) {
    ControlState* c = Find(window, control);
    if (!c) return;
    // Setting the address starts a navigation, which the program may cancel.
    if (events && events->OnBeforeNavigate(window, control, url)) return;
    // Looked up again because the handler may have rebuilt or destroyed controls, which can leave
    // the earlier pointer dangling. The first lookup only decides whether the navigation is
    // offered at all.
    if ((c = Find(window, control))) c->address = std::string(url);
}

std::string HeadlessWindowSystem::BrowserAddress(std::string_view window,
                                                 std::string_view control) const {
    const ControlState* c = Control(window, control);
    return c ? c->address : std::string();
}

void HeadlessWindowSystem::ProcessPendingEvents() {
    // Counts calls in pendingRuns, runs the hook, then hands over any pending record change.
    ++pendingRuns;
    if (pendingHook) pendingHook();
    DeliverRecordChanged();
}

void HeadlessWindowSystem::DeliverRecordChanged() {
    // exchange clears the flag as it reads it, so a change is delivered once even though both this
    // and the message loop check it. With no events set, the change is consumed and lost.
    if (recordChanged.exchange(false) && events) events->OnRecordChanged();
}

MessageResult HeadlessWindowSystem::ShowMessage(std::string_view text, MessageButtons buttons) {
    // Answers come first from the scripted queue in order, then from the responder, and otherwise
    // kOk. An OK-only box is always answered kOk yet still uses up a scripted answer. Every box is
    // logged with the answer it gave.
    MessageResult answer = MessageResult::kOk;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    } else if (messageResponder) {
        answer = messageResponder(std::string(text), buttons);
    }
    if (buttons == MessageButtons::kOk) answer = MessageResult::kOk;
    messages.push_back({std::string(text), buttons, answer});
    return answer;
}

void HeadlessWindowSystem::ScriptAnswers(std::vector<MessageResult> list) {
    answers.assign(list.begin(), list.end());
}

void HeadlessWindowSystem::ShowBalloonTip(std::string_view window, std::string_view control,
                                          std::string_view text, int x, int y) {
    ControlState* c = Find(window, control);
    // Each show overwrites the text and position and bumps balloonShows, so a repeated tip is
    // counted.
    if (!c) return;
    c->balloonText = std::string(text);
    c->balloonX = x;
    c->balloonY = y;
    ++c->balloonShows;
    Changed();
}

void HeadlessWindowSystem::Click(std::string_view window, std::string_view control) {
    // Events go only to controls that exist, loose ones included. An unknown name is dropped
    // without creating an entry.
    if (events && Control(window, control)) events->OnClick(window, control);
}

void HeadlessWindowSystem::SelectComboItem(std::string_view window, std::string_view control,
                                           int index) {
    SetComboSelection(window, control, index);
}

void HeadlessWindowSystem::MoveSlider(std::string_view window, std::string_view control,
                                      int position) {
    // Reports a move only when the clamped position differs: a slider at its maximum of 100 moved
    // to 150 stays at 100, and no event is sent.
    const int before = SliderPosition(window, control);
    SetSliderPosition(window, control, position);
    if (events && SliderPosition(window, control) != before) events->OnSliderMoved(window, control);
}

void HeadlessWindowSystem::LeaveFocus(std::string_view window, std::string_view control) {
    if (events && Control(window, control)) events->OnFocusLost(window, control);
}

int HeadlessWindowSystem::TypeCharacter(std::string_view window, std::string_view control,
                                        int code) {
    // Without a handler or control, the typed code passes through unchanged; otherwise the
    // handler's returned code is used.
    if (!events || !Control(window, control)) return code;
    return events->OnCharacter(window, control, code);
}

bool HeadlessWindowSystem::RightButtonUp(std::string_view window, std::string_view control) {
    return events && Control(window, control) && events->OnRightButtonUp(window, control);
}

bool HeadlessWindowSystem::FollowLink(std::string_view window, std::string_view control,
                                      std::string_view url) {
    // False when the control is unknown or the handler cancels the navigation; otherwise the
    // address is recorded and the link counts as followed.
    if (!Control(window, control)) return false;
    if (events && events->OnBeforeNavigate(window, control, url)) return false;
    if (ControlState* c = Find(window, control)) c->address = std::string(url);
    return true;
}

void HeadlessWindowSystem::RequestClose(std::string_view window) {
    if (events && WindowExists(window)) events->OnCloseRequest(window);
}

RecordExport HeadlessWindowSystem::ExportRecord() {
    return events ? events->OnRecordExport() : RecordExport{};
}

void HeadlessWindowSystem::SetRecordNotify(bool on) {
    // The flag is stored before the handler runs, so the handler sees the new value in recordView.
    recordView.notify = on;
    if (events) events->OnRecordNotifyChanged(on);
}

void HeadlessWindowSystem::ShowRecordWindow(const RecordView& view) {
    recordView = view;
    recordWindowOpen = true;
    ++recordWindowRaises;
}

void HeadlessWindowSystem::RefreshRecordWindow(const RecordView& view) {
    // Only refreshes an open record window; it neither opens it nor counts a raise.
    if (recordWindowOpen) recordView = view;
}

void HeadlessWindowSystem::ShowTrendWindow(const TrendView& view) {
    trendView = view;
    trendWindowOpen = true;
    ++trendShows;
}

void HeadlessWindowSystem::UpdateTrendWindow(const TrendView& view) {
    // A closed trend window stays closed; an update of an open one counts as a show.
    if (!trendWindowOpen) return;
    trendView = view;
    ++trendShows;
}

void HeadlessWindowSystem::ShowNotification(std::string_view title, std::string_view body) {
    notifications.push_back({std::string(title), std::string(body)});
    if (notificationListener) notificationListener(notifications.back());
}

void HeadlessWindowSystem::AdvanceTime(int milliseconds) {
    // Timers fire in due order, each rescheduled from its due time rather than the current time: a
    // 1000 ms timer advanced by 3500 ms from 0 fires at 1000, 2000 and 3000, and then time rests
    // at 3500. A negative advance counts as zero.
    const int64_t target = virtualNow + std::max(milliseconds, 0);
    for (;;) {
        // The earliest due timer; handlers may create, stop or destroy timers.
        std::string dueWindow, dueTimer;
        int64_t due = kNever;
        // Rescanned after each firing, since a handler may change any timer. Only window controls
        // are scanned, so timers on loose controls never fire. On equal due times, the first in
        // map order wins.
        for (auto& [wname, w] : windows) {
            for (auto& [cname, c] : w.controls) {
                if (c.timerPeriod > 0 && c.timerDue < due) {
                    due = c.timerDue;
                    dueWindow = wname;
                    dueTimer = cname;
                }
            }
        }
        // A quit request from a handler stops the advance at once and leaves virtual time at the
        // last timer fired, rather than moving on to the target.
        if (due > target || quitRequested) break;
        virtualNow = due;
        // Names are kept instead of pointers because handlers in earlier rounds may reshape the
        // maps. No handler has run since this scan, so Find returns the existing control.
        ControlState* timer = Find(dueWindow, dueTimer);
        // Rescheduled before the handler runs, so a handler that resets or stops this timer has
        // the last word.
        timer->timerDue = due + timer->timerPeriod;
        if (events) events->OnTimer(dueWindow, dueTimer);
    }
    if (!quitRequested) virtualNow = target;
}

int HeadlessWindowSystem::RunMessageLoop() {
    using Clock = std::chrono::steady_clock;
    // Backdating start by the virtual time already passed lets wall time count on from it: after
    // AdvanceTime(5000), the loop continues from 5000 instead of replaying those five seconds.
    const auto start = Clock::now() - std::chrono::milliseconds(virtualNow);
    while (!quitRequested) {
        if (idleHook) idleHook();
        DeliverRecordChanged();
        if (quitRequested) break;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (elapsed > virtualNow) AdvanceTime(static_cast<int>(elapsed - virtualNow));
        // Sleep until the next timer falls due, waking at least every 100 ms so that
        // the idle hook (a quit request, terminal input) is seen promptly.
        int64_t due = virtualNow + 100;
        for (const auto& [wname, w] : windows) {
            for (const auto& [cname, c] : w.controls) {
                if (c.timerPeriod > 0) due = std::min(due, c.timerDue);
            }
        }
        // The lower bound of 1 ms means an overdue timer still leads to a short sleep rather than
        // a busy spin.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::clamp<int64_t>(due - virtualNow, 1, 100)));
    }
    // The code given to QuitMessageLoop. quitRequested is never cleared here, so a second call
    // returns at once.
    return exitCode;
}

void HeadlessWindowSystem::QuitMessageLoop(int code) {
    // Only sets flags: the loop, or an AdvanceTime in progress, stops at its next check, so the
    // current handler runs to its end.
    exitCode = code;
    quitRequested = true;
}

}  // namespace veltra
