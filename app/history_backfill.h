// The whole history on the player's machine: the record keeps every draw of the last
// D days. After the main window is shown, a thread of its own asks the server
// ("select_draw_date") for each day of that span whose draws the record lacks or
// holds incompletely, oldest first, one call at a time, and hands what it gets to the
// record's writer as the start-up's draws go. A complete day is never asked again;
// today is complete once it holds every draw up to the newest, and the live draws
// keep it so. A day that fails waits for the next start.
//
// Rows are checked before they are kept: a period of the asked day within the day's
// draws, a draw time on that day, three faces 1..6. A row whose period the record
// holds with other numbers is refused and named; the stored draw is kept.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/draw_day.h"
#include "draws/draw_record.h"
#include "record/draw_class.h"
#include "server/draw_table.h"
#include "server/http_transport.h"

namespace veltra {

// What a backfill has done so far.
struct BackfillProgress {
    bool started = false;   // the days to ask are known (total)
    bool finished = false;  // nothing more will be asked this run
    int total = 0;          // days of the span to ask for
    int asked = 0;          // of them asked so far, answered or not
    int failed = 0;         // not answered (or not asked: the server stopped answering)
    int stillShort = 0;     // answered with fewer draws than the day has
    int64_t added = 0;      // draws handed to the record
    std::string failure;    // the first failure's message
    int refused = 0;        // rows that are no draw of the asked day
    std::string firstRefused;
    std::vector<std::string> conflicts;  // "period（记录 a,b,c，服务器 d,e,f）"
    int conflictCount = 0;
};

// "补齐历史 12/30 天" while there is a backfill; empty without one (nothing missing).
std::string BackfillNote(const BackfillProgress& progress);
// The terminal's line: one when the backfill starts, one when it ends; empty when
// there is nothing to ask.
std::string BackfillLine(const BackfillProgress& progress);

// The days of a span the record should hold, oldest first, with the draws each has:
// the day's whole count before the newest draw's day, its serial on that day, none
// after it.
struct BackfillDay {
    int64_t dayNumber = 0;
    int draws = 0;
};
std::vector<BackfillDay> BackfillSpan(int64_t lastDay, int days, const Period& newest,
                                      const DrawDay& drawDay);

// Why one row of a day's draw list (tag, period, draw time, numbers, seed) is no draw
// of that day; nullopt, with the draw in *draw, when it is one.
std::optional<std::string> BackfillRowProblem(const DrawTable& table, int row, int64_t dayNumber,
                                              const DrawDay& drawDay, DrawRecord* draw);

class HistoryBackfill {
  public:
    struct Settings {
        std::filesystem::path recordDirectory;  // where record.db lies
        // The class the record keeps this run's draws under: a day is complete when it
        // holds the day's draws of this class (a simulated day never completes a real one).
        DrawClass drawClass = DrawClass::kUnknown;
        int days = 30;                          // the span: today and the days before it
        int64_t today = 0;                      // the lottery's day number now
        Period newest{0, 0};                    // the newest draw known at start
        DrawDay drawDay = kLotteryDay;
        // The data channel of the program's client: its address, application and token.
        std::string dataUrl;
        int32_t applicationId = 0;
        std::string token;
        // The program's clock at start; the thread carries it on by the steady clock.
        int64_t nowSeconds = 0;
        int32_t uptimeMilliseconds = 0;
    };
    // Hands checked draws to the record's writer (called on the backfill's thread).
    using Store = std::function<void(const std::vector<DrawRecord>&)>;
    // Waits until the record's writer has tried everything handed to it.
    using WaitForRecord = std::function<void()>;

    // transport: its limits and cancel flag are taken; the calls go over a transport
    // of the backfill's own, which its stop ends at once. wake is called on the
    // backfill's thread whenever the progress changed.
    HistoryBackfill(const HttpTransport& transport, Settings settings, Store store,
                    WaitForRecord waitForRecord, std::function<void()> wake);
    // Stops: a call under way ends within about 100 ms; what was not asked waits for
    // the next start.
    ~HistoryBackfill();
    HistoryBackfill(const HistoryBackfill&) = delete;
    HistoryBackfill& operator=(const HistoryBackfill&) = delete;

    // Starts the thread; later calls do nothing.
    void Start();
    BackfillProgress Progress() const;
    // Waits until the backfill has finished (tests and the benchmark only).
    void WaitFinished();

  private:
    void Run();
    // Publishes a change of the progress and wakes the window's thread.
    void Publish(const std::function<void(BackfillProgress&)>& change);

    Settings settings;
    Store store;
    WaitForRecord waitForRecord;
    std::function<void()> wake;
    std::atomic<bool> stopping{false};
    HttpTransport transport;

    mutable std::mutex mutex;
    std::condition_variable changed;
    BackfillProgress progress;
    std::thread thread;  // last: started by Start once everything above is there
};

}  // namespace veltra
