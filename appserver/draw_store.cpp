// The store's schema, its recognition and its statements.
#include "appserver/draw_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "base/draw_day.h"

namespace veltra {
namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS draws ("
    " period TEXT PRIMARY KEY NOT NULL CHECK (length(period) = 11),"
    " draw_time TEXT NOT NULL,"
    " numbers TEXT NOT NULL,"
    " seed INTEGER NOT NULL,"
    " source TEXT NOT NULL,"
    " stored_at INTEGER NOT NULL"
    ") WITHOUT ROWID";

// How long a writer waits for another one's transaction before giving up.
constexpr int kBusyTimeoutMs = 10000;

std::optional<int64_t> PragmaInteger(SqliteDatabase& database, const char* sql) {
    SqliteStatement query = database.Prepare(sql);
    if (!query.IsValid() || query.Next() != SqliteStatement::Step::Row) return std::nullopt;
    return query.Integer(0);
}

}  // namespace

DrawStore::DrawStore(SqliteDatabase database) : database(std::move(database)) {}

std::optional<DrawStore> DrawStore::Open(const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& why) -> std::optional<DrawStore> {
        if (error) *error = path + ": " + why;
        return std::nullopt;
    };
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) return fail("not a draw store (not a regular file)");
    const bool fresh = !exists || status.st_size == 0;
    if (exists && access(path.c_str(), R_OK | W_OK) != 0) {
        return fail("cannot open the draw store (" + std::string(std::strerror(errno)) + ")");
    }
    std::string why;
    std::optional<SqliteDatabase> database = SqliteDatabase::Open(
        path, fresh ? SqliteDatabase::Mode::ReadWriteCreate : SqliteDatabase::Mode::ReadWrite,
        why);
    if (!database) return fail("cannot open the draw store (" + why + ")");
    database->SetBusyTimeout(kBusyTimeoutMs);
    // Only reads until the file is known to be a store (or empty): anything else is
    // left exactly as it was.
    const std::optional<int64_t> application = PragmaInteger(*database, "PRAGMA application_id");
    const std::optional<int64_t> version = database->UserVersion();
    if (!application || !version) {
        return fail("not a draw store (" + database->LastError() + ")");
    }
    const std::optional<int64_t> tables =
        PragmaInteger(*database, "SELECT count(*) FROM sqlite_schema");
    if (!tables) return fail("not a draw store (" + database->LastError() + ")");
    const bool empty = *application == 0 && *version == 0 && *tables == 0;
    if (!empty && *application != kApplicationId) {
        return fail("not a draw store (another SQLite database)");
    }
    if (*version > kSchemaVersion) {
        return fail("a draw store of a newer version (schema " + std::to_string(*version) +
                    "); this server reads version " + std::to_string(kSchemaVersion));
    }
    SqliteStatement mode = database->Prepare("PRAGMA journal_mode = WAL");
    if (!mode.IsValid() || mode.Next() != SqliteStatement::Step::Row || mode.Text(0) != "wal") {
        return fail("cannot use write-ahead logging (" + database->LastError() + ")");
    }
    mode = SqliteStatement();
    if (empty || *version < kSchemaVersion) {
        // Another process may be creating it at the same moment: the write lock decides.
        SqliteTransaction transaction(*database);
        if (!transaction.IsOpen()) return fail("cannot create the store (" + database->LastError() + ")");
        const bool made = database->Execute(kCreate) &&
                          database->Execute("PRAGMA application_id = " +
                                            std::to_string(kApplicationId)) &&
                          database->Execute("PRAGMA user_version = " +
                                            std::to_string(kSchemaVersion));
        if (!made || !transaction.Commit()) {
            return fail("cannot create the store (" + database->LastError() + ")");
        }
    }
    database->Execute("PRAGMA synchronous = NORMAL");
    DrawStore store(std::move(*database));
    SqliteDatabase& db = store.database;
    store.insert = db.Prepare(
        "INSERT INTO draws (period, draw_time, numbers, seed, source, stored_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (period) DO NOTHING RETURNING period");
    store.numbersOf = db.Prepare("SELECT numbers FROM draws WHERE period = ?1");
    store.recent = db.Prepare(
        "SELECT period, draw_time, numbers, seed FROM draws ORDER BY period DESC LIMIT ?1");
    store.onDate = db.Prepare(
        "SELECT period, draw_time, numbers, seed FROM draws"
        " WHERE period >= ?1 AND period <= ?2 ORDER BY period DESC");
    store.dataVersion = db.Prepare("PRAGMA data_version");
    if (!store.insert.IsValid() || !store.numbersOf.IsValid() || !store.recent.IsValid() ||
        !store.onDate.IsValid() || !store.dataVersion.IsValid()) {
        return fail("not a draw store (" + db.LastError() + ")");
    }
    return store;
}

DrawStore::AddResult DrawStore::Add(const std::vector<DrawRow>& rows, const std::string& source,
                                    int64_t storedAt) {
    AddResult result;
    SqliteTransaction transaction(database);
    if (!transaction.IsOpen()) {
        result.error = "cannot write to the store (" + database.LastError() + ")";
        return result;
    }
    for (const DrawRow& row : rows) {
        int64_t seed = 0;
        const auto [end, ec] =
            std::from_chars(row.seed.data(), row.seed.data() + row.seed.size(), seed);
        if (row.seed.empty() || ec != std::errc() || end != row.seed.data() + row.seed.size()) {
            result.error = "the seed of " + row.period + " is not a whole number";
            return result;
        }
        insert.Bind(1, row.period).Bind(2, row.drawTime).Bind(3, row.numbers);
        insert.Bind(4, seed).Bind(5, source).Bind(6, storedAt);
        const SqliteStatement::Step step = insert.Next();
        const bool inserted = step == SqliteStatement::Step::Row;
        const bool failed = step == SqliteStatement::Step::Error || (inserted && !insert.Run());
        insert.Reset();
        if (failed) {
            result.error = "cannot write to the store (" + database.LastError() + ")";
            return result;
        }
        if (inserted) {
            result.outcomes.push_back(Outcome::kNew);
            result.storedNumbers.emplace_back();
            continue;
        }
        numbersOf.Bind(1, row.period);
        const bool found = numbersOf.Next() == SqliteStatement::Step::Row;
        const std::string stored = found ? numbersOf.Text(0) : std::string();
        numbersOf.Reset();
        if (!found) {
            result.error = "cannot read the store (" + database.LastError() + ")";
            return result;
        }
        result.outcomes.push_back(stored == row.numbers ? Outcome::kAlreadyStored
                                                        : Outcome::kConflict);
        result.storedNumbers.push_back(stored);
    }
    if (!transaction.Commit()) {
        result.error = "cannot write to the store (" + database.LastError() + ")";
        result.outcomes.clear();
        result.storedNumbers.clear();
        return result;
    }
    result.ok = true;
    return result;
}

std::vector<DrawRow> DrawStore::Rows(SqliteStatement& query) {
    std::vector<DrawRow> rows;
    while (query.Next() == SqliteStatement::Step::Row) {
        rows.push_back(DrawRow{kLotteryDay.tag, query.Text(0), query.Text(1), query.Text(2),
                               std::to_string(query.Integer(3))});
    }
    query.Reset();
    return rows;
}

std::vector<DrawRow> DrawStore::Recent(int count) {
    recent.Bind(1, static_cast<int64_t>(count));
    return Rows(recent);
}

std::vector<DrawRow> DrawStore::OnDate(const CivilTime& date) {
    const std::string day = CompactDate(date);
    onDate.Bind(1, day + "000").Bind(2, day + "999");
    return Rows(onDate);
}

std::string DrawStore::NewestPeriod() {
    const std::vector<DrawRow> newest = Recent(1);
    return newest.empty() ? std::string() : newest.front().period;
}

int64_t DrawStore::Count() {
    return PragmaInteger(database, "SELECT count(*) FROM draws").value_or(0);
}

std::optional<int64_t> DrawStore::DataVersion() {
    std::optional<int64_t> version;
    if (dataVersion.Next() == SqliteStatement::Step::Row) version = dataVersion.Integer(0);
    dataVersion.Reset();
    return version;
}

std::string DrawStore::IntegrityCheck() {
    SqliteStatement check = database.Prepare("PRAGMA integrity_check");
    if (!check.IsValid() || check.Next() != SqliteStatement::Step::Row) return database.LastError();
    return check.Text(0);
}

}  // namespace veltra
