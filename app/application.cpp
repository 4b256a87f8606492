// The program's start-up, event dispatch and shutdown.
#include "app/application.h"

#include <charconv>
#include <system_error>

#include "app/main_window_design.h"
#include "app/process_exit.h"
#include "app/startup_tasks.h"
#include "app/update_check.h"
#include "base/civil_time.h"
#include "base/period.h"
#include "base/regex.h"
#include "base/text_integer.h"
#include "plan/plan_type_classifier.h"
#include "platform/file_attributes.h"

namespace veltra {

Application::Application(WindowSystem& windowSystem, Clock& systemClock,
                         ProcessLauncher& programLauncher, const HttpTransport& http,
                         Environment env)
    : windows(windowSystem),
      clock(systemClock),
      launcher(programLauncher),
      transport(http),
      environment(std::move(env)) {
    // The global objects, in their fixed order.
    json = std::make_unique<JsonService>();
    client = std::make_unique<AppServerClient>(*json, transport, clock,
                                               [this] { windows.ProcessPendingEvents(); });
    drawSource = std::make_unique<ClientDrawSource>(*client);
    // The profile is set later in the start-up; its draw zone is compiled in all the same.
    periodClock = std::make_unique<PeriodClock>(
        *drawSource, clock, environment.product.value_or(ThisProduct()).drawDay.zone);
    view = std::make_unique<MainView>(windows);
    currentSnapshot = std::make_unique<DrawSnapshot>();
    recentDraws = std::make_unique<RecentDraws>();
    planBook = std::make_unique<PlanBook>(clock);
    planDisplay =
        std::make_unique<PlanDisplay>(windows, *planBook, *recentDraws, state, profile, clock);
    loading = std::make_unique<LoadingWindow>(windows);
    appInfo = std::make_unique<AppInfo>();
    context = std::unique_ptr<AppContext>(new AppContext{windows, launcher, environment, profile,
                                                         state, *view, *loading, *planDisplay,
                                                         *appInfo, *client});
    countdown = std::make_unique<Countdown>(windows, *view, *periodClock, *planDisplay,
                                            *recentDraws, *currentSnapshot);
    liveRecord = std::make_unique<LiveRecord>(
        clock, environment.product.value_or(ThisProduct()).drawDay.zone);
    planDisplay->SetLiveRecord(liveRecord.get());
    // The record's thread wakes the window's thread through the window system.
    liveRecord->SetWakeUp([this] { windows.PostRecordChanged(); });
    windows.SetEventHandler(this);
}

Application::~Application() {
    Shutdown();
}

void Application::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    windows.SetEventHandler(nullptr);
    // Released in the order they were created; the JSON service first, after which
    // the documents released with the client leave it alone.
    json->Shutdown();
    handlers.reset();
    settings.reset();
    countdown.reset();
    if (planDisplay) planDisplay->SetLiveRecord(nullptr);
    backfill.reset();
    liveRecord.reset();
    context.reset();
    periodClock.reset();
    drawSource.reset();
    view.reset();
    currentSnapshot.reset();
    planDisplay.reset();
    recentDraws.reset();
    loading.reset();
    appInfo.reset();
    client.reset();
    planBook.reset();
    json.reset();
}

int Application::Run() {
    int exitCode = 0;
    if (Start(exitCode)) {
        try {
            exitCode = windows.RunMessageLoop();
        } catch (const ProcessExit& exit) {
            exitCode = exit.code;
        }
    }
    Shutdown();
    return exitCode;
}

bool Application::Start(int& exitCode) {
    try {
        // A leftover updater from an earlier update is removed; failing that is harmless.
        state.updaterPath = UpdaterPath(environment).string();
        std::error_code ignored;
        std::filesystem::remove(state.updaterPath, ignored);
        PlanNamePatterns();
        profile = environment.product.value_or(ThisProduct());
        ParseBetRange();
        windows.CreateWindow(MainWindowDesign());
        // Started again by the updater after a failed update: say why first.
        if (!environment.updateError.empty()) {
            windows.ShowMessage("更新失败，程序没有改动，仍是版本 " + profile.version + "。\r\n" +
                                    environment.updateError,
                                MessageButtons::kOk);
        }
        MainWindowStartup();
        return true;
    } catch (const ProcessExit& exit) {
        exitCode = exit.code;
        return false;
    }
}

void Application::ParseBetRange() {
    if (profile.planName.find("注") == std::string::npos) return;
    // Two characters directly before a range such as 5-10.
    static const Regex pattern("(..)([\\d]+)-([\\d]+)");
    const auto m = pattern.FirstMatch(profile.planName);
    if (!m) {
        windows.ShowMessage("正则搜索失败！", MessageButtons::kOk);
        return;
    }
    profile.betPrefix = m->Group(1);
    profile.betMin = static_cast<int>(IntegerOfText(m->Group(2)));
    profile.betMax = static_cast<int>(IntegerOfText(m->Group(3)));
}

void Application::MainWindowStartup() {
    state.settingsPath = (environment.currentDirectory / "配置.ini").string();
    SetHiddenAttribute(state.settingsPath);
    settings = std::make_unique<SettingsFile>(state.settingsPath, profile.applicationName);
    handlers = std::make_unique<MainWindowEvents>(*context, *settings);

    const int64_t n = IntegerOfText(settings->ReadSetting("公式期数", "3"));
    windows.SetComboSelection(kMainWindow, control::kPeriodCombo,
                              static_cast<int>(std::clamp<int64_t>(n - 1, -1, 3)));
    windows.ClearListRows(kMainWindow, control::kHistoryList);
    state.periodCount = windows.ComboSelection(kMainWindow, control::kPeriodCombo) + 1;
    state.notifyDraws =
        environment.notifyAlways || settings->ReadSetting(kNotifyKey, "0") == "1";
    loading->Show("正在连接服务器……");
    view->SetTitle(profile.applicationName);

    const DrawStartupParts drawParts{windows,      *view,     *loading,    profile,
                                     state,        *appInfo,  *client,     *periodClock,
                                     *recentDraws, *planBook, *planDisplay};
    StartupTasks tasks(*context, drawParts);
    const bool connected = tasks.RunUpdateCheck(kMainWindow, control::kPlanBox);
    if (connected) view->ShowDrawSource(appInfo->source);
    const bool drawsReady = connected && tasks.RunDrawStartup();
    if (!drawsReady) {
        if (connected) state.startupFailure = StartupFailure::kDrawsUnavailable;
        windows.DestroyWindow(kMainWindow);
        EndProcess(0);
    }
    view->SetCountdownStopped(false);
    state.startupComplete = true;
    loading->Close();
    if (!profile.betPrefix.empty()) BetRangeLayout();
    windows.ShowWindow(kMainWindow);
    // The record once the window is up, opened and written on the record's own thread,
    // so that it adds nothing to the start-up the user waits for (another program
    // holding the file delays nothing). The start-up's draws may decide forecasts an
    // earlier run made. Every draw is kept under the class of the source the server
    // stated, so that simulated draws never enter the real record.
    liveRecord->Open(environment.dataDirectory, DrawClassOfSource(appInfo->source));
    liveRecord->AddSeenDraws(*recentDraws);
    StartBackfill();
    planDisplay->RefreshRecordLine();
    // Said once, on the window the user sees: the program runs on without a record.
    liveRecord->SetProblemHandler([this](const std::string& reason) { ShowRecordProblem(reason); });
}

void Application::StartBackfill() {
    if (!environment.backfillHistory || !liveRecord->Enabled()) return;
    HistoryBackfill::Settings s;
    s.recordDirectory = environment.dataDirectory;
    s.drawClass = liveRecord->Class();
    s.days = HistoryDaysOfText(settings->ReadSetting(kHistoryDaysKey, ""));
    s.drawDay = profile.drawDay;
    s.nowSeconds = clock.NowUnixSeconds();
    s.uptimeMilliseconds = clock.UptimeMilliseconds();
    const CivilTime local = LocalOfUnix(s.nowSeconds, s.drawDay.zone);
    s.today = DayNumber(local);
    // Today is complete up to the newest draw the start-up fetched.
    const std::optional<Period> newest =
        recentDraws->Count() > 0 ? Period::Parse(recentDraws->At(1).period) : std::nullopt;
    s.newest = newest.value_or(s.drawDay.NewestAt(local));
    s.dataUrl = client->DataChannel().Url();
    s.applicationId = client->DataChannel().AppId();
    s.token = client->Token();
    LiveRecord* record = liveRecord.get();
    backfill = std::make_unique<HistoryBackfill>(
        transport, std::move(s),
        // The writer takes work from any thread; the backfill's draws go the way the
        // start-up's do.
        [record](const std::vector<DrawRecord>& draws) {
            RecentDraws seen;
            for (const DrawRecord& d : draws) seen.InsertFront(d);
            record->AddSeenDraws(seen);
        },
        [record] { record->WaitIdle(); }, [this] { windows.PostRecordChanged(); });
    // Started from the message loop (ShowBackfill), once the first screen is drawn.
    windows.PostRecordChanged();
}

bool Application::ShowBackfill() {
    if (!backfill) return false;
    backfill->Start();
    BackfillProgress progress = backfill->Progress();
    // The terminal prints the line when it changes: the start's line is shown for one
    // turn at least, even when the backfill is over by then; the end's at the next.
    if (progress.started && progress.finished && !backfillStartShown) {
        progress.finished = false;
        windows.PostRecordChanged();
    }
    backfillStartShown = backfillStartShown || progress.started;
    const std::string line = BackfillLine(progress);
    if (windows.Text(kMainWindow, control::kHistoryLine) != line) {
        windows.SetText(kMainWindow, control::kHistoryLine, line);
    }
    return liveRecord->SetHistoryNote(BackfillNote(progress));
}

void Application::ShowRecordProblem(const std::string& reason) {
    const Rect window = windows.WindowGeometry(kMainWindow);
    const Rect box = windows.Geometry(kMainWindow, control::kPlanBox);
    windows.ShowBalloonTip(kMainWindow, control::kBalloonTip,
                           "实盘记录无法保存，程序照常运行：" + reason,
                           window.x + box.x + box.width / 2, window.y + box.y);
}

void Application::OpenRecord() {
    windows.ShowRecordWindow(liveRecord->View(state.notifyDraws));
}

void Application::OpenTrend() {
    windows.ShowTrendWindow(liveRecord->Trend());
}

void Application::OnRecordNotifyChanged(bool on) {
    state.notifyDraws = on || environment.notifyAlways;
    if (settings) settings->WriteSetting(kNotifyKey, on ? "1" : "0");
}

void Application::OnRecordChanged() {
    const bool noted = ShowBackfill();
    if (planDisplay) planDisplay->OnRecordChanged(noted);
}

RecordExport Application::OnRecordExport() {
    return liveRecord->Export();
}

void Application::BetRangeLayout() {
    windows.SetWindowBackground(kMainWindow, artwork::kBetBackground);
    const Rect planBox = windows.Geometry(kMainWindow, control::kPlanBox);
    Rect panel = windows.Geometry(kMainWindow, control::kBetPanel);
    windows.SetBackgroundColour(kMainWindow, control::kBetPanel, 0xFFFFFF);
    windows.SetVisible(kMainWindow, control::kBetPanel, true);
    panel.y = planBox.y;
    panel.x = planBox.x;
    windows.SetGeometry(kMainWindow, control::kBetPanel, panel);
    Rect box = planBox;
    box.y = panel.y + panel.height + 11;
    box.height = planBox.height - panel.height - 11;
    windows.SetGeometry(kMainWindow, control::kPlanBox, box);

    windows.SetSliderRange(kMainWindow, control::kBetSlider, profile.betMin, profile.betMax);
    windows.SetSpinRange(kMainWindow, control::kBetCount, profile.betMin, profile.betMax);
    windows.SetSliderPosition(kMainWindow, control::kBetSlider, profile.betMin);
    // The default is the real midpoint as text (7.5 for 5 to 10); its integer is used.
    // Shortest text with a decimal point, whatever the locale (to_string would write
    // "7,500000" on a desktop that uses decimal commas).
    const double midpoint = profile.betMin + (profile.betMax - profile.betMin) / 2.0;
    char digits[32];
    const std::string fallback(digits, std::to_chars(digits, digits + sizeof digits, midpoint).ptr);
    const int64_t b = IntegerOfText(settings->ReadSetting("选择注数", fallback));
    windows.SetSliderPosition(kMainWindow, control::kBetSlider, SaturateInt32(b));
    // The count box shows the slider's value before the user touches either control.
    handlers->SliderMoved();
    planDisplay->SetBetCount(windows.SliderPosition(kMainWindow, control::kBetSlider));
}

void Application::OnClick(std::string_view window, std::string_view name) {
    if (window != kMainWindow || !handlers) return;
    if (name == control::kPeriodSwitch) handlers->PeriodSwitch();
    if (name == control::kBetConfirm) handlers->BetCountConfirm();
    if (name == control::kCopyButton) handlers->Copy();
    if (name == control::kClearButton) handlers->ClearAndRebuild();
    if (name == control::kCloseButton) handlers->Close();
    if (name == control::kMinimiseButton) handlers->Minimise();
    if (name == control::kRecordButton) OpenRecord();
    if (name == control::kTrendButton) OpenTrend();
}

void Application::OnSliderMoved(std::string_view window, std::string_view name) {
    if (window == kMainWindow && name == control::kBetSlider && handlers) handlers->SliderMoved();
}

void Application::OnFocusLost(std::string_view window, std::string_view name) {
    if (window == kMainWindow && name == control::kBetCount && handlers) handlers->BetCountLeft();
}

int Application::OnCharacter(std::string_view window, std::string_view name, int code) {
    if (window == kMainWindow && name == control::kPlanBox)
        return MainWindowEvents::PlanBoxCharacter(code);
    return code;
}

bool Application::OnRightButtonUp(std::string_view window, std::string_view name) {
    return window == kMainWindow && name == control::kPlanBox;
}

bool Application::OnBeforeNavigate(std::string_view window, std::string_view name,
                                   std::string_view /*url*/) {
    return window == kMainWindow && name == control::kAdvertBox && handlers &&
           handlers->AdvertNavigation();
}

void Application::OnTimer(std::string_view window, std::string_view timer) {
    if (window == kMainWindow && timer == control::kCountdownTimer && countdown)
        countdown->CountdownTick();
}

void Application::OnCloseRequest(std::string_view window) {
    if (window == kLoadingWindow) EndProcess(0);
    if (window == kMainWindow && handlers) handlers->Close();
}

void Application::OnFirstActivation(std::string_view window) {
    if (window == kLoadingWindow) windows.ProcessPendingEvents();
}

}  // namespace veltra
