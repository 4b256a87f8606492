// The player's record as the program keeps it: the draws it sees and the forecasts it
// makes live go to the record store, each forecast's outcome once a live draw decides
// it (by the draws the store holds, so a forecast made at the end of one run is
// decided in the next). Forecasts of a rebuilt plan (start-up, 清理计划, a period
// switch) are replayed and never recorded as live.
//
// The window's thread never waits for the file: opening and writing happen on the
// record's own thread (RecordWriter), which calls the wake-up when something was
// written; the window's thread then takes the results (TakeResults) and reads the
// record through a connection of its own whose reads never wait for a lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/record_writer.h"
#include "draws/draw_record.h"
#include "draws/local_time.h"
#include "draws/recent_draws.h"
#include "plan/plan_record.h"
#include "platform/clock.h"
#include "window/record_view.h"
#include "window/trend_view.h"
#include "record/record_store.h"

namespace veltra {

// What one live draw did to one plan of the book.
struct PlanChange {
    const PlanRecord* plan = nullptr;      // the plan after the draw
    std::string kind;                      // its plan type
    std::optional<ForecastEntry> decided;  // the forecast the draw decided, if any
    bool hit = false;                      // how: hit or (window drawn to its end) missed
    bool issued = false;                   // the plan's newest forecast is new, made live
};

class LiveRecord {
  public:
    LiveRecord(Clock& clock, UtcOffset zone);

    // Opens record.db in directory, on the record's thread; every draw and forecast
    // this program hands the record from now on is stored under drawClass, the class
    // of the source the server stated. An empty directory keeps no record and says
    // nothing (Enabled false).
    bool Open(const std::filesystem::path& directory, DrawClass drawClass);
    // The class of this program's draws, as given to Open.
    DrawClass Class() const { return drawClass; }
    bool Enabled() const { return enabled; }
    // The record can be read (it was opened).
    bool Available() const { return reader.IsOpen(); }
    // Why the record is not kept; empty while it is.
    const std::string& Problem() const { return problem; }
    // Called once, the first time the record cannot be kept (at Open or at a write).
    void SetProblemHandler(std::function<void(const std::string&)> handler);
    // Called on the record's thread when something was written or the record's state
    // changed; it should have the window's thread call TakeResults soon.
    void SetWakeUp(std::function<void()> wake) { writer.SetWakeUp(std::move(wake)); }
    // On the window's thread: takes what the record's thread did since the last call;
    // true when the record line and window should be shown again.
    bool TakeResults();
    // How long a write waits for another program's lock before the next draw tries
    // again (tests shorten it).
    void SetBusyWait(int milliseconds) { writer.SetBusyWait(milliseconds); }
    // Waits until the record's thread has tried everything handed over (tests and the
    // benchmark only).
    void WaitIdle() { writer.WaitIdle(); }

    // Draws the program has seen that were not live (the start-up's list).
    void AddSeenDraws(const RecentDraws& draws);
    // A live draw and what it did to the plans.
    void TakeLiveDraw(const DrawRecord& draw, const std::vector<PlanChange>& changes,
                      int periodsPerDay);

    // "实盘记录：近7天 …；全部 …" for one plan and period setting, from forecasts of real
    // draws only (while this program's draws are not real, saying they are not
    // counted); empty without a store; "实盘记录：无法读取（…）" when the record cannot be
    // read.
    std::string RecordLine(const std::string& kind, const std::string& name, int periodCount);
    // Everything the record window shows: the honest record and the forecasts of real
    // draws, the forecasts of other draws apart, the sum trend of the newest draws of
    // this program's class; when the record cannot be read, only the status saying so.
    RecordView View(bool notify);
    // Everything the trend window shows, from every stored draw of this program's class.
    TrendView Trend();
    // The CSV export of every draw and forecast, or (error set, no bytes) why the
    // record cannot be read.
    RecordExport Export();
    // "吉林快3记录-YYYYMMDD-HHMMSS.csv" at the lottery's time now.
    std::string ExportName();

    // A note on the history backfill ("补齐历史 12/30 天"), shown after the status of
    // the record and trend windows; empty: none. True when it changed.
    bool SetHistoryNote(std::string note);

    // The window thread's reading connection.
    RecordStore& Store() { return reader; }

  private:
    void Report(const std::string& reason);
    // "；…" when writes wait for another program to let go of the file.
    std::string WaitingText() const;

    Clock& clock;
    UtcOffset zone;
    DrawClass drawClass = DrawClass::kUnknown;
    std::filesystem::path directory;
    RecordStore reader;
    RecordWriter::Status written;  // as last taken
    bool enabled = false;
    bool reported = false;
    std::string problem;
    std::string historyNote;
    std::function<void(const std::string&)> onProblem;
    RecordWriter writer;  // last: its thread ends first
};

// "<first>-<last>期 <name>【<forecast>】→中" for a decided forecast; empty without one.
std::string DecidedText(const PlanChange& change);
// The text of a live draw's notification: the decided forecast's text, preceded, for
// draws that are not real, by why it is not counted ("模拟开奖不计入实盘记录：…").
std::string NotificationText(const std::string& decided, DrawClass drawClass);

}  // namespace veltra
