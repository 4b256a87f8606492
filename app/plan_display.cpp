// The plan box.
#include "app/plan_display.h"

#include <vector>

#include "app/main_window_design.h"
#include "base/text_integer.h"
#include "base/text_split.h"
#include "plan/plan_statistics.h"
#include "plan/plan_template.h"

namespace veltra {
namespace {

// The draws replayed at a rebuild: the newest and the 49 before it.
constexpr int kReplayedDraws = 50;

std::vector<std::string> WordsOf(std::string_view text) {
    // Line breaks become spaces before splitting, so "a b\r\nc" yields a, b and c.
    return SplitText(ReplaceAll(text, "\r\n", " "), " ");
}

}  // namespace

PlanDisplay::PlanDisplay(WindowSystem& windowSystem, PlanBook& planBook, RecentDraws& draws,
                         const AppState& appState, const ProductProfile& product,
                         Clock& uptimeCounter)
    : windows(windowSystem),
      book(planBook),
      recentDraws(draws),
      state(appState),
      profile(product),
      uptime(uptimeCounter) {}

void PlanDisplay::Bind(std::string_view windowName, std::string_view controlName,
                       std::string_view planName) {
    // Until Bind names a control, Refresh and RefreshRecordLine return without doing anything.
    window = std::string(windowName);
    control = std::string(controlName);
    shownPlan = std::string(planName);
}

void PlanDisplay::OnNewDraw(const DrawRecord& draw) {
    TakeLiveDraw(draw);
    Refresh();
}

void PlanDisplay::OnLiveDraw(const DrawRecord& draw) {
    struct Before {
        int count = 0;
        ForecastEntry newest;
    };
    std::vector<Before> before;
    // Plans are numbered from 1; each one's entry count and newest forecast are captured before
    // the draw changes them.
    for (int i = 1; i <= book.PlanCount(); ++i) {
        const PlanRecord& plan = *book.PlanAt(i);
        before.push_back({plan.EntryCount(), plan.entries.empty() ? ForecastEntry{}
                                                                  : plan.entries.back()});
    }
    TakeLiveDraw(draw);
    // A plan whose newest forecast is another one now has decided the one before.
    DrawNumbers numbers;
    PlanBook::SplitDraw(draw.numbers, numbers);
    std::vector<PlanChange> changes;
    std::string shownOutcome;
    // Bounded by the snapshot as well, so a plan added by the draw itself is never compared with a
    // snapshot it lacks.
    for (int i = 1; i <= book.PlanCount() && i <= static_cast<int>(before.size()); ++i) {
        const PlanRecord& plan = *book.PlanAt(i);
        const Before& b = before[static_cast<size_t>(i - 1)];
        const ForecastEntry* now = plan.entries.empty() ? nullptr : &plan.entries.back();
        // A plan counts as changed when its entry count moved or its newest entry has another
        // start serial or forecast, even if the count stayed the same.
        const bool changed = plan.EntryCount() != b.count ||
                             (now && (now->startSerial != b.newest.startSerial ||
                                      now->forecast != b.newest.forecast));
        if (!changed) continue;
        PlanChange change;
        change.plan = &plan;
        change.kind = PlanKindOf(plan);
        // Only a plan that had a forecast before the draw, and has a kind to judge it, gets a
        // decided forecast, judged against this draw's split numbers.
        if (b.count > 0 && plan.kind) {
            change.decided = b.newest;
            change.hit = plan.kind->验证预测(numbers, b.newest.forecast);
        }
        change.issued = now != nullptr;
        // When the shown plan did not change, shownOutcome stays empty and the notification
        // carries only the draw and the class note.
        if (plan.name == shownPlan) shownOutcome = DecidedText(change);
        changes.push_back(std::move(change));
    }
    // Only live draws reach the record; the replayed draws of a rebuild go through OnNewDraw and
    // never get here.
    if (liveRecord) liveRecord->TakeLiveDraw(draw, changes, book.PeriodsPerDay());
    Refresh();
    if (state.notifyDraws) {
        // Draws that are not real say so: their outcome never passes for one of the record.
        windows.ShowNotification(
            "吉林快3 第" + draw.period + "期 " + draw.numbers,
            NotificationText(shownOutcome, liveRecord ? liveRecord->Class() : DrawClass::kUnknown));
    }
    // The record line and an open record window follow once the record's thread has
    // written the draw (OnRecordChanged).
}

void PlanDisplay::OnRecordChanged(bool noteChanged) {
    if (!liveRecord) return;
    // When the record's thread did nothing new and the history note is unchanged, nothing is
    // redrawn.
    if (!liveRecord->TakeResults() && !noteChanged) return;
    RefreshRecordLine();
    if (windows.RecordWindowOpen())
        windows.RefreshRecordWindow(liveRecord->View(state.notifyDraws));
    if (windows.TrendWindowOpen()) windows.UpdateTrendWindow(liveRecord->Trend());
}

std::string PlanDisplay::PlanKindOf(const PlanRecord& plan) const {
    // The product's own plan is filed under its type; plans of a bet template under
    // the name the template gave them.
    return plan.name == profile.planTitle ? profile.planName : plan.name;
}

void PlanDisplay::TakeLiveDraw(const DrawRecord& draw) {
    book.OnDraw(draw.period, draw.numbers, uptime.UptimeMilliseconds(), "");
}

std::string PlanDisplay::BoxText() const {
    // The statistics of a plan that does not exist are those of an empty record.
    static const PlanRecord kEmpty;
    // For a name the book lacks, the plan is null and the box shows only the blank lines and the
    // statistics of an empty record.
    const PlanRecord* plan = book.PlanAt(book.FindPlan(shownPlan));
    std::string text = plan ? PlanBook::PlanText(*plan, book.KeyText()) : std::string();
    text += "\r\n\r\n";
    text += StatisticsText(plan ? *plan : kEmpty);
    return text;
}

void PlanDisplay::Refresh() {
    if (control.empty()) return;  // not bound to a box yet
    windows.SetText(window, control, BoxText());
    windows.SetSelectionStart(window, control, -1);
    RefreshRecordLine();
    windows.ProcessPendingEvents();
}

void PlanDisplay::RefreshRecordLine() {
    // With the record disabled or missing, the line keeps whatever text it last had.
    if (control.empty() || !liveRecord || !liveRecord->Enabled()) return;
    const PlanRecord* plan = book.PlanAt(book.FindPlan(shownPlan));
    windows.SetText(window, ::veltra::control::kRecordLine,
                    liveRecord->RecordLine(plan ? PlanKindOf(*plan) : shownPlan, shownPlan,
                                           state.periodCount));
}

void PlanDisplay::SetBetCount(int betCount) {
    // The old bet plan is removed before its replacement is named from the prefix, the count and
    // "注"; 25 gives the prefix followed by "25注".
    book.RemovePlan(shownPlan);
    shownPlan = profile.betPrefix + std::to_string(betCount) + "注";
    // The new name itself is parsed as the template text, and the plan names come from the
    // template.
    BuildPlansFromTemplate(shownPlan, "", false);
    int x = betCount;
    while (x > 100) x /= 10;
    book.SetHitPercent(x + 20);
    // The rebuild replays the stored draws so the new plan has forecasts right away.
    ClearAndRebuild();
}

void PlanDisplay::ClearAndRebuild(int /*unused*/) {
    // The argument is ignored; the rebuild always uses the count held in the state.
    Rebuild(state.periodCount);
}

void PlanDisplay::Rebuild(int periodCount) {
    // Forecasts are cleared before the period count is set and the draws are replayed, so nothing
    // from before survives into the replay.
    book.ClearAllForecasts();
    book.SetPlanPeriodCount(periodCount, "", false);
    // Draws are fed from oldest (k = 50) to second newest, each with its own seed and the numbers
    // of the next newer draw, At(k - 1).
    for (int k = kReplayedDraws; k >= 2; --k) {
        const DrawRecord& draw = recentDraws.At(k);
        book.OnDraw(draw.period, draw.numbers, draw.seed, recentDraws.At(k - 1).numbers);
    }
    // The newest draw goes through OnNewDraw, which feeds it with the uptime and an empty string
    // and then refreshes the box.
    OnNewDraw(recentDraws.At(1));
}

bool PlanDisplay::BuildPlansFromTemplate(std::string_view templateText, std::string_view names,
                                         bool useNames) {
    std::vector<std::string> nameList;
    if (useNames) nameList = WordsOf(names);
    size_t nextName = 0;

    PlanTemplate planTemplate(
        [this](const std::string& message) { windows.ShowMessage(message, MessageButtons::kOk); });
    std::vector<TemplateEntry> entries;
    planTemplate.ParseTemplate(templateText, entries);
    // An empty parse adds no plan and returns false.
    if (entries.empty()) return false;

    const TemplateEntry& first = entries.front();
    // Only the first entry's sections are used, bounded by both its stated count and the sections
    // it actually has.
    for (int s = 0; s < first.sectionCount && s < static_cast<int>(first.sections.size()); ++s) {
        const TemplateSection& section = first.sections[static_cast<size_t>(s)];
        const std::vector<std::string> types = WordsOf(section.written);
        const std::vector<std::string> shownNames = WordsOf(section.expanded);
        // The section's name, read as an integer, is the period count of every plan in that
        // section.
        const int periods = static_cast<int>(IntegerOfText(section.name));
        for (size_t m = 0; m < types.size(); ++m) {
            if (types[m].empty()) continue;
            std::string name;
            if (useNames) {
                // Given names are used in order across all sections; once the list runs out, later
                // plans get empty names.
                if (nextName < nameList.size()) name = nameList[nextName++];
            } else if (m < shownNames.size()) {
                name = shownNames[m];
            }
            // The first plan the book refuses stops the build, and plans already added stay in the
            // book.
            if (!book.AddPlanByType(types[m], name, periods)) return false;
        }
    }
    return true;
}

}  // namespace veltra
