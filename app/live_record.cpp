// The player's record as the program keeps it.
#include "app/live_record.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

#include "app/trend_display.h"
#include "plan/plan_book.h"
#include "record/chance_rate.h"
#include "record/honest_record.h"
#include "record/record_csv.h"
#include "record/record_time.h"

namespace veltra {
namespace {

// The sum trend line in View is drawn from at most this many of the newest draws of this run's
// class.
constexpr int kTrendDraws = 100;
// The recent span starts at the local day's start kRecentDays - 1 days back, so it covers today
// and the six days before it.
constexpr int kRecentDays = 7;

// The row's date is the first ten bytes of the issued text; a shorter text is kept whole.
std::string DateOf(const std::string& localText) {
    return localText.substr(0, 10);
}

// The percent chance that a random forecast hits within the plan's window; View computes it once
// per pair of outcome count and period count.
std::string ChanceText(const LiveForecast& f) {
    return PercentText(WindowChance(f.chanceOutcomes, f.periodCount), 1.0);
}

std::string UnreadableStatus(const std::string& reason) {
    return "实盘记录无法读取：" + reason;
}

std::string UnreadableLine(const std::string& reason) {
    return "实盘记录：无法读取（" + reason + "）";
}

}  // namespace

LiveRecord::LiveRecord(Clock& systemClock, UtcOffset drawZone)
    : clock(systemClock), zone(drawZone) {}

// A problem reported before any handler was set is delivered here, and the reported flag keeps the
// handler to a single call over the object's life.
void LiveRecord::SetProblemHandler(std::function<void(const std::string&)> handler) {
    onProblem = std::move(handler);
    if (!problem.empty() && !reported && onProblem) {
        reported = true;
        onProblem(problem);
    }
}

// The newest reason is always kept for the status texts, but only the first one reaches the
// handler.
void LiveRecord::Report(const std::string& reason) {
    problem = reason;
    if (reported || !onProblem) return;
    reported = true;
    onProblem(problem);
}

// An empty path turns the record off, and every later call then does nothing. True only says the
// writer was asked to open; the reader follows in TakeResults.
bool LiveRecord::Open(const std::filesystem::path& path, DrawClass source) {
    drawClass = source;
    enabled = !path.empty();
    if (!enabled) return false;
    directory = path;
    writer.Open(directory, drawClass);
    return true;
}

// True when something shown may have changed: the written or waiting counts moved, the reader was
// just opened, or a new problem came in. The reader is opened once the writer reports the store
// opened, and this is tried again on each call while it stays closed.
bool LiveRecord::TakeResults() {
    const RecordWriter::Status now = writer.CurrentStatus();
    bool news = now.written != written.written || now.waiting != written.waiting;
    if (now.opened && !reader.IsOpen()) {
        std::string error;
        if (!reader.OpenForReading(directory, &error)) Report(error);
        news = true;
    }
    // A problem is reported only when it differs from the one already taken, so a writer repeating
    // the same failure is not reported again.
    if (!now.problem.empty() && now.problem != written.problem) {
        Report(now.problem);
        news = true;
    }
    written = now;
    return news;
}

// Every draw the window holds is handed over, oldest index first, stamped with the current clock.
void LiveRecord::AddSeenDraws(const RecentDraws& draws) {
    if (!enabled) return;
    std::vector<StoredDraw> seen;
    for (int i = 1; i <= draws.Count(); ++i) {
        const DrawRecord& d = draws.At(i);
        seen.push_back({d.period, d.drawTime, d.numbers});
    }
    writer.AddDraws(std::move(seen), clock.NowUnixSeconds());
}

// A forecast is made only for plan changes that issued an entry, have entries and have a kind; its
// window runs from the period after the drawn one to periodCount periods after it, counted by
// PeriodAfter with periodsPerDay.
void LiveRecord::TakeLiveDraw(const DrawRecord& draw, const std::vector<PlanChange>& changes,
                              int periodsPerDay) {
    if (!enabled) return;
    const int64_t now = clock.NowUnixSeconds();
    std::vector<LiveForecast> issued;
    for (const PlanChange& change : changes) {
        const PlanRecord& plan = *change.plan;
        if (!change.issued || plan.entries.empty() || !plan.kind) continue;
        const ForecastEntry& e = plan.entries.back();
        LiveForecast f;
        f.planKind = change.kind;
        f.planName = plan.name;
        f.periodCount = plan.periodCount;
        f.firstPeriod = PeriodAfter(draw.period, 1, periodsPerDay);
        f.lastPeriod = PeriodAfter(draw.period, plan.periodCount, periodsPerDay);
        f.forecast = e.forecast;
        f.issuedAt = now;
        f.issuedText = LocalTimeText(now, zone);
        f.chanceOutcomes = OutcomesHit(*plan.kind, e.forecast);
        issued.push_back(std::move(f));
    }
    writer.AddLiveDraw({draw.period, draw.drawTime, draw.numbers}, now, std::move(issued));
}

std::string LiveRecord::RecordLine(const std::string& kind, const std::string& name,
                                   int periodCount) {
    // Without a store the problem was said once (the balloon); the line says nothing.
    if (!reader.IsOpen()) return {};
    // A plan with no matching tally gets an empty one, so the line shows zero counts rather than
    // nothing.
    const auto find = [&](const std::vector<RecordTally>& tallies) {
        for (const RecordTally& t : tallies) {
            if (t.planKind == kind && t.planName == name && t.periodCount == periodCount) return t;
        }
        return RecordTally{};
    };
    const int64_t weekStart = StartOfLocalDay(clock.NowUnixSeconds(), zone, kRecentDays - 1);
    const std::optional<std::vector<RecordTally>> week = reader.Tallies(weekStart);
    // The all-time tallies are read only when the recent ones were, so LastError names the read
    // that failed.
    const std::optional<std::vector<RecordTally>> all =
        week ? reader.Tallies(0) : std::optional<std::vector<RecordTally>>();
    if (!week || !all) return UnreadableLine(reader.LastError());
    return veltra::RecordLine(find(*week), find(*all), drawClass);
}

RecordView LiveRecord::View(bool notify) {
    RecordView view;
    view.notify = notify;
    view.exportName = ExportName();
    view.tallyColumns = {"计划类型", "计划名称", "期数", "近7天 预测", "中",
                         "中奖率",   "随机",     "全部 预测", "中", "中奖率", "随机"};
    view.forecastColumns = {"预测时间", "计划",   "期数", "首期",     "末期",
                            "预测",     "结果",   "中奖期号", "中奖号码", "随机"};
    view.apartHeading = "模拟开奖（不计入实盘记录）";
    view.apartColumns = view.forecastColumns;
    view.apartColumns.insert(view.apartColumns.begin(), "来源");
    // Without an open reader the status says why: a saved problem first, then still opening while
    // enabled, else no record; the tables stay empty.
    if (!reader.IsOpen()) {
        view.status = !problem.empty() ? "实盘记录无法保存：" + problem
                      : enabled        ? "正在打开实盘记录……"
                                       : "没有记录";
        view.status += WaitingText();
        return view;
    }
    const int64_t weekStart = StartOfLocalDay(clock.NowUnixSeconds(), zone, kRecentDays - 1);
    // One read of the forecasts gives the rows and both spans' tallies. A read that
    // fails shows nothing of the record but why.
    std::optional<std::vector<LiveForecast>> read = reader.Forecasts();
    // Each read runs only if the one before it succeeded, so a missing draw count covers any
    // failed read, and LastError names that read.
    const std::optional<std::vector<StoredDraw>> draws =
        read ? reader.NewestDraws(kTrendDraws, drawClass) : std::nullopt;
    const std::optional<int64_t> drawCount = draws ? reader.DrawCount(drawClass) : std::nullopt;
    if (!drawCount) {
        view.status = UnreadableStatus(reader.LastError());
        return view;
    }
    std::vector<LiveForecast>& forecasts = *read;
    using Key = std::tuple<std::string, std::string, int>;
    std::map<Key, std::pair<RecordTally, RecordTally>> tallies;  // last 7 days, all time
    // Memoizes chance texts, since many forecasts share the same outcome count and period count.
    std::map<std::pair<int, int>, std::string> chanceTexts;
    view.forecasts.reserve(forecasts.size());
    for (LiveForecast& f : forecasts) {
        const std::pair<int, int> chanceKey{f.chanceOutcomes, f.periodCount};
        auto chance = chanceTexts.find(chanceKey);
        if (chance == chanceTexts.end()) {
            chance = chanceTexts.emplace(chanceKey, ChanceText(f)).first;
        }
        // Only forecasts of real draws make the honest record.
        const bool real = f.drawClass == DrawClass::kReal;
        // Only decided forecasts of real draws are tallied: every one counts toward all time, and
        // the recent span also counts it when it was issued at or after the week's start.
        if (real && f.outcome != ForecastOutcome::kOpen) {
            auto& [week, all] = tallies[Key{f.planKind, f.planName, f.periodCount}];
            const double p = WindowChance(f.chanceOutcomes, f.periodCount);
            const bool hit = f.outcome == ForecastOutcome::kHit;
            // A null pointer stands for the recent span when the forecast is older than it, and is
            // skipped.
            for (RecordTally* t : {&all, f.issuedAt >= weekStart ? &week : nullptr}) {
                if (!t) continue;
                ++t->decided;
                t->hits += hit ? 1 : 0;
                t->chanceSum += p;
            }
        }
        RecordRow row;
        row.date = DateOf(f.issuedText);
        row.cells = {std::move(f.issuedText), std::move(f.planName), std::to_string(f.periodCount),
                     std::move(f.firstPeriod), std::move(f.lastPeriod), std::move(f.forecast),
                     OutcomeText(f.outcome), std::move(f.hitPeriod), std::move(f.hitNumbers),
                     chance->second};
        // Rows of other classes get a leading source column to match apartColumns and go to the
        // separate table.
        if (!real) row.cells.insert(row.cells.begin(), DrawClassWords(f.drawClass));
        (real ? view.forecasts : view.apartForecasts).push_back(std::move(row));
    }
    // The map's key order sorts the tally rows by plan kind, then name, then period count.
    for (const auto& [key, spans] : tallies) {
        const auto& [recent, all] = spans;
        view.tallyRows.push_back({std::get<0>(key), std::get<1>(key), std::to_string(std::get<2>(key)),
                                  std::to_string(recent.decided), std::to_string(recent.hits),
                                  PercentText(recent.hits, recent.decided),
                                  PercentText(recent.chanceSum, recent.decided),
                                  std::to_string(all.decided), std::to_string(all.hits),
                                  PercentText(all.hits, all.decided),
                                  PercentText(all.chanceSum, all.decided)});
    }
    // The sum line reads the draws as the trend window does: this program's class.
    view.trend = SumTrendOf(DiceDrawsOf(*draws));
    view.status = DrawClassWords(drawClass) + " " + std::to_string(*drawCount) + " 期，实盘预测 " +
                  std::to_string(view.forecasts.size()) + " 条";
    if (!view.apartForecasts.empty()) {
        view.status +=
            "，不计入实盘记录的预测 " + std::to_string(view.apartForecasts.size()) + " 条";
    }
    view.status += WaitingText();
    if (!historyNote.empty()) view.status += "；" + historyNote;
    return view;
}

// The trend reads every stored draw of this run's class; with no reader or a failed read it is
// built from no draws, and the status says why.
TrendView LiveRecord::Trend() {
    std::optional<std::vector<StoredDraw>> stored;
    if (reader.IsOpen()) stored = reader.NewestDraws(-1, drawClass);
    const std::vector<DiceDraw> draws = stored ? DiceDrawsOf(*stored) : std::vector<DiceDraw>{};
    TrendView view = BuildTrendView(draws, TrendDaysAt(clock.NowUnixSeconds(), zone));
    view.status = stored ? "记录里的" + DrawClassWords(drawClass) + "，共 " +
                               std::to_string(draws.size()) + " 期"
                  : reader.IsOpen()  ? UnreadableStatus(reader.LastError())
                  : !problem.empty() ? "实盘记录无法打开：" + problem
                                     : "没有记录";
    if (stored && !historyNote.empty()) view.status += "；" + historyNote;
    return view;
}

// Returns whether the note changed, so the caller redraws only then.
bool LiveRecord::SetHistoryNote(std::string note) {
    if (note == historyNote) return false;
    historyNote = std::move(note);
    return true;
}

RecordExport LiveRecord::Export() {
    RecordExport out;
    if (!reader.IsOpen()) {
        out.error = problem.empty() ? "没有记录" : "实盘记录无法保存：" + problem;
        return out;
    }
    // Unlike View and Trend, the draws are read without drawClass; forecasts are read only when
    // the draws were.
    const std::optional<std::vector<StoredDraw>> draws = reader.NewestDraws(-1);
    const std::optional<std::vector<LiveForecast>> forecasts =
        draws ? reader.Forecasts() : std::nullopt;
    if (!forecasts) {
        out.error = UnreadableStatus(reader.LastError());
        return out;
    }
    out.fileName = ExportName();
    out.bytes = RecordCsv(*draws, *forecasts);
    return out;
}

// Empty when no write is waiting; otherwise it counts the writes held back because another program
// holds the record.
std::string LiveRecord::WaitingText() const {
    if (written.waiting == 0) return {};
    return "；另一个程序正占用记录，" + std::to_string(written.waiting) + " 次写入等下一期再写";
}

// The name carries the local time of the export, each field zero-padded (year to four digits, the
// rest to two).
std::string LiveRecord::ExportName() {
    const CivilTime t = LocalOfUnix(clock.NowUnixSeconds(), zone);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return std::string("吉林快3记录-") + text + ".csv";
}

// Empty when nothing was decided or there is no plan. A one-period plan shows only its start
// serial; longer plans show start-end, then the plan name, the forecast and the hit or miss mark.
std::string DecidedText(const PlanChange& change) {
    if (!change.decided || !change.plan) return {};
    const ForecastEntry& e = *change.decided;
    std::string text = e.startSerial;
    if (change.plan->periodCount != 1) text += "-" + e.endSerial;
    text += "期 " + change.plan->name + "【" + e.forecast + "】→" + (change.hit ? "中" : "挂");
    return text;
}

// A class whose draws are not counted gets its note in front, joined by a colon; with nothing
// decided the note stands alone, and a counted class returns the decided text unchanged.
std::string NotificationText(const std::string& decided, DrawClass drawClass) {
    const std::string note = NotCountedNote(drawClass);
    if (note.empty()) return decided;
    return decided.empty() ? note : note + "：" + decided;
}

}  // namespace veltra
