// The durable draw store: one SQLite file (WAL) holding one row per period, shared by
// any number of server processes on one machine. One object is one connection and is
// used by one thread at a time.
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

    // Opens the store, creating it when the file does not exist or is empty. A file
    // that is something else (another SQLite database, a text file, a store of a newer
    // schema) or cannot be opened is refused: nullopt, and error names the file and
    // the reason; such a file is left as it was.
    static std::optional<DrawStore> Open(const std::string& path, std::string* error);

    DrawStore(DrawStore&&) noexcept = default;
    DrawStore& operator=(DrawStore&&) noexcept = default;

    enum class Outcome { kNew, kAlreadyStored, kConflict };
    struct AddResult {
        bool ok = false;  // false: nothing was written (error says why)
        std::vector<Outcome> outcomes;  // one per row, in order
        std::vector<std::string> storedNumbers;  // for a conflict: the numbers kept
        std::string error;
    };
    // Adds the rows (checked draws) in one transaction: a new period is stored, the
    // same period with the same numbers is already stored, with other numbers a
    // conflict (the stored row wins). source: where they came from; storedAt: Unix
    // seconds. Either every new row is committed or none.
    AddResult Add(const std::vector<DrawRow>& rows, const std::string& source, int64_t storedAt);

    // The newest `count` draws, newest first (by period).
    std::vector<DrawRow> Recent(int count);
    // The draws whose period falls on the date, newest first.
    std::vector<DrawRow> OnDate(const CivilTime& date);
    // The newest stored period, empty when there is none.
    std::string NewestPeriod();
    int64_t Count();
    // Changes whenever another connection commits to the store (PRAGMA data_version);
    // nullopt on a read failure.
    std::optional<int64_t> DataVersion();
    // PRAGMA integrity_check's answer ("ok" for a sound file).
    std::string IntegrityCheck();

  private:
    explicit DrawStore(SqliteDatabase database);
    std::vector<DrawRow> Rows(SqliteStatement& query);

    SqliteDatabase database;
    SqliteStatement insert;
    SqliteStatement numbersOf;
    SqliteStatement recent;
    SqliteStatement onDate;
    SqliteStatement dataVersion;
};

}  // namespace veltra
