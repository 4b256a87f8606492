// The player's record as the program keeps it: the draws it sees and the forecasts it
// makes live go to the record store, each forecast's outcome once a live draw decides
// it (by the draws the store holds, so a forecast made at the end of one run is
// decided in the next). Forecasts of a rebuilt plan (start-up, 清理计划, a period
// switch) are replayed and never recorded as live.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "draws/draw_record.h"
#include "draws/local_time.h"
#include "draws/recent_draws.h"
#include "plan/plan_record.h"
#include "platform/clock.h"
#include "platform/record_view.h"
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

    // Opens record.db in directory. An empty directory keeps no record and says
    // nothing (Enabled false); otherwise false when the store cannot be used, with the
    // reason in Problem.
    bool Open(const std::filesystem::path& directory);
    bool Enabled() const { return enabled; }
    bool Available() const { return store.IsOpen(); }
    // Why the record is not kept; empty while it is.
    const std::string& Problem() const { return problem; }
    // Called once, the first time the record cannot be kept (at Open or at a write).
    void SetProblemHandler(std::function<void(const std::string&)> handler);

    // The start-up's draws.
    void AddSeenDraws(const RecentDraws& draws);
    // A live draw and what it did to the plans.
    void TakeLiveDraw(const DrawRecord& draw, const std::vector<PlanChange>& changes,
                      int periodsPerDay);

    // "实盘记录：近7天 …；全部 …" for one plan and period setting; empty without a store;
    // "实盘记录：无法读取（…）" when the record cannot be read.
    std::string RecordLine(const std::string& kind, const std::string& name, int periodCount);
    // Everything the record window shows; when the record cannot be read, only the
    // status saying so.
    RecordView View(bool notify);
    // The CSV export of every draw and forecast, or (error set, no bytes) why the
    // record cannot be read.
    RecordExport Export();
    // "吉林快3记录-YYYYMMDD-HHMMSS.csv" at the lottery's time now.
    std::string ExportName();

    RecordStore& Store() { return store; }

  private:
    void Report(const std::string& reason);

    Clock& clock;
    UtcOffset zone;
    RecordStore store;
    bool enabled = false;
    bool reported = false;
    std::string problem;
    std::function<void(const std::string&)> onProblem;
};

// "<first>-<last>期 <name>【<forecast>】→中" for a decided forecast; empty without one.
std::string DecidedText(const PlanChange& change);

}  // namespace veltra
