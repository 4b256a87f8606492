// The player's record on disk: every draw the program has seen and every forecast it
// made live, before the draws it covers, with its outcome once decided. One SQLite
// file, record.db, in the data directory; every write is one transaction, and several
// programs may share the file (they wait out each other's writes).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/sqlite_database.h"
#include "record/draw_class.h"

namespace veltra {

inline constexpr const char* kRecordFileName = "record.db";
// Marks a file as a record (PRAGMA application_id): "VLRC".
inline constexpr int64_t kRecordApplicationId = 0x564C5243;
// How long a write waits for another program's transaction (a few rows) before it
// fails busy.
inline constexpr int kRecordBusyMilliseconds = 5000;

enum class ForecastOutcome : int { kOpen = 0, kMiss = 1, kHit = 2 };

struct StoredDraw {
    std::string period;
    std::string drawTime;  // the server's local date-time text
    std::string numbers;   // "1,2,3"
    // Where the draw came from: a period is stored once per class, and a forecast is
    // decided only by draws of its own class.
    DrawClass drawClass = DrawClass::kUnknown;
};

struct LiveForecast {
    int64_t id = 0;
    std::string planKind;   // the plan type, e.g. 和值大小
    std::string planName;   // the name the plan is shown with
    int periodCount = 0;    // the period setting: the draws the window covers
    std::string firstPeriod;
    std::string lastPeriod;
    std::string forecast;
    int64_t issuedAt = 0;    // Unix seconds
    std::string issuedText;  // the same in the lottery's zone, "YYYY-MM-DD HH:MM:SS"
    int chanceOutcomes = 0;  // outcomes of one draw (of 216) the forecast hits
    ForecastOutcome outcome = ForecastOutcome::kOpen;
    std::string hitPeriod;   // the draw that hit it
    std::string hitNumbers;
    int64_t decidedAt = 0;
    DrawClass drawClass = DrawClass::kUnknown;  // the class of the draws it was made on
};

// The decided forecasts of one plan kind, name and period setting.
struct RecordTally {
    std::string planKind;
    std::string planName;
    int periodCount = 0;
    int decided = 0;
    int hits = 0;
    double chanceSum = 0;  // the chance rates of the decided forecasts, summed
};

class RecordStore {
  public:
    // Opens or creates record.db in directory (created when missing) and makes sure its
    // tables exist. The file is only read until it is known to be a record of ours (or
    // empty); anything else is refused byte for byte as it was, and so is a record of a
    // newer schema. A record of schema 1 is brought to schema 2 in one transaction: its
    // draws and forecasts, stored before the class was kept, become unknown. False,
    // with the file and the reason in *error, when it cannot be opened, created or
    // written, or is no record of ours.
    bool Open(const std::filesystem::path& directory, std::string* error);
    // After a failed Open: it failed only because another connection held the file's
    // lock, so a later Open may succeed.
    bool OpenBusy() const { return openBusy; }
    // Opens an existing record of ours for reading only: nothing is written through
    // it, and its reads never wait for another connection's lock (they fail instead).
    bool OpenForReading(const std::filesystem::path& directory, std::string* error);
    // How long statements wait out another connection's lock.
    void SetBusyWait(int milliseconds);
    bool IsOpen() const { return database.has_value(); }

    // Each of these is one transaction; false (nothing written, reason in LastError)
    // on failure. Draws and forecasts are stored under their drawClass; a draw or
    // forecast already stored (the same period, or the same forecast, of the same
    // class) is kept as it is. Both decide the open forecasts whose windows the stored
    // draws of the forecast's own class now cover: hit by the first draw of the window
    // that the plan kind's own check accepts, missed once the window's last period is
    // drawn without a hit.
    bool AddDraws(const std::vector<StoredDraw>& draws, int64_t seenAt);
    // A live draw and the forecasts issued after it (their ids are filled in).
    bool AddLiveDraw(const StoredDraw& draw, int64_t seenAt, std::vector<LiveForecast>& issued);

    // The reads: nothing (reason in LastError) when the read fails at any step, never
    // a part of the answer.
    // The newest count draws by period, newest first (count -1: all); of one class
    // when only is given.
    std::optional<std::vector<StoredDraw>> NewestDraws(int count,
                                                       std::optional<DrawClass> only = {});
    std::optional<int64_t> DrawCount(std::optional<DrawClass> only = {});
    // The draws whose periods lie from first to last (both included; periods of
    // their length only), oldest first; of one class when only is given.
    std::optional<std::vector<StoredDraw>> DrawsBetween(const std::string& first,
                                                        const std::string& last,
                                                        std::optional<DrawClass> only = {});
    // Every live forecast of every class, newest first.
    std::optional<std::vector<LiveForecast>> Forecasts();
    // The honest record: the decided forecasts of real draws issued at or after since
    // (Unix seconds), per plan kind, name and period setting.
    std::optional<std::vector<RecordTally>> Tallies(int64_t since);

    const std::string& LastError() const { return lastError; }
    // The last failure was another connection's lock: the same write may succeed later.
    bool LastFailureBusy() const { return lastFailureBusy; }

  private:
    bool Fail(const std::string& what);
    std::nullopt_t Unread(const std::string& what);
    std::optional<std::vector<StoredDraw>> ReadDraws(SqliteStatement& query);
    bool InsertDraw(const StoredDraw& draw, int64_t seenAt);
    bool DecideOpen(int64_t now);

    std::optional<SqliteDatabase> database;
    std::string lastError;
    bool openBusy = false;
    bool lastFailureBusy = false;
    int busyMilliseconds = kRecordBusyMilliseconds;
};

}  // namespace veltra
