// The durable draw store: one SQLite file (WAL) holding one row per period, shared by
// any number of server processes on one machine. One object is one connection and is
// used by one thread at a time. A read that fails answers nothing (nullopt), never the
// part of the rows read before the failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "appserver/draw_row.h"
#include "base/civil_time.h"
#include "base/sqlite_database.h"

namespace veltra {

class DrawStore {
  public:
    // The store's schema version, kept in PRAGMA user_version.
    static constexpr int64_t kSchemaVersion = 1;
    // Marks a file as a draw store (PRAGMA application_id): "VLDS".
    static constexpr int64_t kApplicationId = 0x564C4453;
    // How long a statement waits for another connection's lock before it fails, by
    // default: a writer waits out another writer's transaction.
    static constexpr int kWaitMilliseconds = 10000;
    // A bound later than every draw time: no row is left out.
    static constexpr const char* kAnyTime = "9999-12-31 23:59:59";

    // Opens the store, creating it when the file does not exist or is empty. A file
    // that is something else (another SQLite database, a text file, a store of a newer
    // schema) or cannot be opened is refused: nullopt, and error names the file and
    // the reason; such a file is left as it was. waitMilliseconds: how long each
    // statement (the opening reads too) waits for another connection's lock.
    static std::optional<DrawStore> Open(const std::string& path, std::string* error,
                                         int waitMilliseconds = kWaitMilliseconds);

    DrawStore(DrawStore&&) noexcept = default;
    DrawStore& operator=(DrawStore&&) noexcept = default;

    enum class Outcome { kNew, kAlreadyStored, kConflict, kReplaced };
    // What a stored period that differs from an added row becomes.
    enum class OnConflict { kKeepStored, kReplace };
    struct AddResult {
        bool ok = false;                // false: nothing was written (error says why)
        std::vector<Outcome> outcomes;  // one per row, in order
        // For a conflict or a replaced row: the numbers and draw time stored before.
        std::vector<std::string> storedNumbers;
        std::vector<std::string> storedDrawTimes;
        std::string error;
    };
    // Adds the rows (checked draws) in one transaction: a new period is stored, the
    // same period with the same numbers is already stored. With other numbers it is a
    // conflict and the stored row wins, unless onConflict is kReplace: then a stored
    // row whose numbers or draw time differ is replaced by the added one. source:
    // where they came from; storedAt: Unix seconds. Either every row is committed or
    // none.
    AddResult Add(const std::vector<DrawRow>& rows, const std::string& source, int64_t storedAt,
                  OnConflict onConflict = OnConflict::kKeepStored);

    // The newest `count` draws drawn at notAfter ("yyyy-mm-dd hh:mm:ss", the draw
    // times' own zone) or before, newest first (by period).
    std::optional<std::vector<DrawRow>> Recent(int count, const std::string& notAfter = kAnyTime);
    // The draws whose period falls on the date, drawn at notAfter or before, newest
    // first.
    std::optional<std::vector<DrawRow>> OnDate(const CivilTime& date,
                                               const std::string& notAfter = kAnyTime);
    // The newest stored period, empty when there is none or the read failed.
    std::string NewestPeriod();
    std::optional<int64_t> Count();
    // Changes whenever another connection commits to the store (PRAGMA data_version);
    // nullopt on a read failure.
    std::optional<int64_t> DataVersion();
    // PRAGMA integrity_check's answer ("ok" for a sound file).
    std::string IntegrityCheck();
    // How long each statement waits for another connection's lock from now on.
    void SetWait(int milliseconds) { database.SetBusyTimeout(milliseconds); }
    // Why the last read that failed did.
    const std::string& ReadError() const { return readError; }
    const std::string& Path() const { return path; }

  private:
    DrawStore(SqliteDatabase database, std::string path);
    std::optional<std::vector<DrawRow>> Rows(SqliteStatement& query);

    SqliteDatabase database;
    std::string path;
    std::string readError;
    SqliteStatement insert;
    SqliteStatement storedOf;
    SqliteStatement replace;
    SqliteStatement recent;
    SqliteStatement onDate;
    SqliteStatement dataVersion;
};

}  // namespace veltra
