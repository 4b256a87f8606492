// The store's schema, its recognition and its statements.
#include "appserver/draw_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "base/draw_day.h"

namespace veltra {
namespace {

// A period is exactly 11 characters, which fits yyyymmddNNN. Sorting that text orders periods by
// date and then serial, which Recent and OnDate rely on. WITHOUT ROWID keys the table on period
// itself.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS draws ("
    " period TEXT PRIMARY KEY NOT NULL CHECK (length(period) = 11),"
    " draw_time TEXT NOT NULL,"
    " numbers TEXT NOT NULL,"
    " seed INTEGER NOT NULL,"
    " source TEXT NOT NULL,"
    " stored_at INTEGER NOT NULL"
    ") WITHOUT ROWID";

// The store keeps its -wal and -shm files beside it, so even reading it needs a
// directory it may write in.
std::string DirectoryNotWritable(const std::string& path) {
    // A bare file name has an empty parent, which means the current directory, shown as ".".
    const std::string directory = std::filesystem::path(path).parent_path().string();
    std::string text = "the directory ";
    text += directory.empty() ? "." : directory;
    text += " cannot be written; the store keeps its -wal and -shm files beside it";
    return text;
}

// SQLite's words for the last failure, except a directory it cannot write in, which
// it calls a read-only database.
std::string Reason(const SqliteDatabase& database, const std::string& path) {
    // The extended code is needed here because the primary code would only say read-only.
    if (sqlite3_extended_errcode(database.Handle()) == SQLITE_READONLY_DIRECTORY) {
        return DirectoryNotWritable(path);
    }
    return database.LastError();
}

}  // namespace

DrawStore::DrawStore(SqliteDatabase database, std::string path)
    : database(std::move(database)), path(std::move(path)) {}

std::optional<DrawStore> DrawStore::Open(const std::string& path, std::string* error,
                                         int waitMilliseconds) {
    const auto fail = [&](const std::string& why) -> std::optional<DrawStore> {
        if (error) *error = path + ": " + why;
        return std::nullopt;
    };
    // stat comes before SQLite touches the path, so a directory or device is refused as it is.
    // Only a missing or zero-byte file is opened in create mode.
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) return fail("not a draw store (not a regular file)");
    const bool fresh = !exists || status.st_size == 0;
    if (exists && access(path.c_str(), R_OK | W_OK) != 0) {
        return fail("cannot open the draw store (" + std::string(std::strerror(errno)) + ")");
    }
    std::string why;
    std::optional<SqliteDatabase> database = SqliteDatabase::Open(
        path, fresh ? SqliteDatabase::Mode::kReadWriteCreate : SqliteDatabase::Mode::kReadWrite,
        &why);
    if (!database) {
        // SQLite says only that it cannot open the file; a directory that refuses a new
        // file is the usual reason and is named.
        const std::string directory = std::filesystem::path(path).parent_path().string();
        // This check applies only when the file did not exist. A directory without write access
        // (EACCES, or EROFS on a read-only mount) is named as the reason.
        if (!exists && access(directory.empty() ? "." : directory.c_str(), W_OK) != 0 &&
            (errno == EACCES || errno == EROFS)) {
            return fail("cannot create the draw store (" + DirectoryNotWritable(path) + ")");
        }
        return fail("cannot open the draw store (" + why + ")");
    }
    // The busy timeout is set before the first query, so the opening reads also wait out another
    // connection's lock.
    database->SetBusyTimeout(waitMilliseconds);
    const auto unreadable = [&] {
        if (sqlite3_extended_errcode(database->Handle()) == SQLITE_READONLY_DIRECTORY) {
            return fail("cannot open the draw store (" + DirectoryNotWritable(path) + ")");
        }
        return fail("not a draw store (" + database->LastError() + ")");
    };
    // Only reads until the file is known to be a store (or empty): anything else is
    // left exactly as it was.
    const std::optional<int64_t> application = database->QueryInteger("PRAGMA application_id");
    const std::optional<int64_t> version = database->QueryInteger("PRAGMA user_version");
    if (!application || !version) return unreadable();
    const std::optional<int64_t> tables =
        database->QueryInteger("SELECT count(*) FROM sqlite_schema");
    if (!tables) return unreadable();
    // A store being created counts as empty only when the application id and user_version are both
    // 0 and there are no schema entries. Any other database with a foreign id is refused before
    // anything is written.
    const bool empty = *application == 0 && *version == 0 && *tables == 0;
    if (!empty && *application != kApplicationId) {
        return fail("not a draw store (another SQLite database)");
    }
    if (*version > kSchemaVersion) {
        return fail("a draw store of a newer version (schema " + std::to_string(*version) +
                    "); this server reads version " + std::to_string(kSchemaVersion));
    }
    SqliteStatement mode = database->Prepare("PRAGMA journal_mode = WAL");
    if (!mode.IsValid() || mode.Next() != SqliteStatement::Step::kRow || mode.Text(0) != "wal") {
        return fail("cannot use write-ahead logging (" + Reason(*database, path) + ")");
    }
    mode = SqliteStatement();
    // CREATE TABLE IF NOT EXISTS together with the transaction lets two processes that race to
    // create the store both succeed. A store of an older version gets the same statements.
    if (empty || *version < kSchemaVersion) {
        // Another process may be creating it at the same moment: the write lock decides.
        SqliteTransaction transaction(*database);
        if (!transaction.IsOpen()) {
            return fail("cannot create the store (" + Reason(*database, path) + ")");
        }
        const bool made =
            database->Execute(kCreate) &&
            database->Execute("PRAGMA application_id = " + std::to_string(kApplicationId)) &&
            database->Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        if (!made || !transaction.Commit()) {
            return fail("cannot create the store (" + Reason(*database, path) + ")");
        }
    }
    database->Execute("PRAGMA synchronous = NORMAL");
    DrawStore store(std::move(*database), path);
    SqliteDatabase& db = store.database;
    // RETURNING gives a row only when the insert happened. A step that returns a row tells a new
    // period apart from a stored one in a single statement.
    store.insert = db.Prepare(
        "INSERT INTO draws (period, draw_time, numbers, seed, source, stored_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (period) DO NOTHING RETURNING period");
    store.storedOf = db.Prepare("SELECT numbers, draw_time FROM draws WHERE period = ?1");
    store.replace = db.Prepare(
        "UPDATE draws SET draw_time = ?2, numbers = ?3, seed = ?4, source = ?5, stored_at = ?6"
        " WHERE period = ?1");
    // The draw times are "yyyy-mm-dd hh:mm:ss" text, so comparing the text compares the times.
    store.recent = db.Prepare(
        "SELECT period, draw_time, numbers, seed FROM draws WHERE draw_time <= ?2"
        " ORDER BY period DESC LIMIT ?1");
    store.onDate = db.Prepare(
        "SELECT period, draw_time, numbers, seed FROM draws"
        " WHERE period >= ?1 AND period <= ?2 AND draw_time <= ?3 ORDER BY period DESC");
    store.dataVersion = db.Prepare("PRAGMA data_version");
    // A draws table of another shape, such as one without these columns, fails to prepare here and
    // the file is refused.
    if (!store.insert.IsValid() || !store.storedOf.IsValid() || !store.replace.IsValid() ||
        !store.recent.IsValid() || !store.onDate.IsValid() || !store.dataVersion.IsValid()) {
        return fail("not a draw store (" + db.LastError() + ")");
    }
    return store;
}

DrawStore::AddResult DrawStore::Add(const std::vector<DrawRow>& rows, const std::string& source,
                                    int64_t storedAt, OnConflict onConflict) {
    AddResult result;
    // On failure the partial outcomes are dropped and the transaction is never committed, so a
    // batch stores all of its rows or none.
    const auto fail = [&](const std::string& why) {
        result.error = why;
        result.outcomes.clear();
        result.storedNumbers.clear();
        result.storedDrawTimes.clear();
        return result;
    };
    SqliteTransaction transaction(database);
    if (!transaction.IsOpen()) {
        return fail("cannot write to the store (" + Reason(database, path) + ")");
    }
    for (const DrawRow& row : rows) {
        int64_t seed = 0;
        // The seed must be a whole decimal that fits int64. An empty seed, or one like "12x",
        // refuses the whole batch.
        const auto [end, ec] =
            std::from_chars(row.seed.data(), row.seed.data() + row.seed.size(), seed);
        if (row.seed.empty() || ec != std::errc() || end != row.seed.data() + row.seed.size()) {
            return fail("the seed of " + row.period + " is not a whole number");
        }
        insert.Bind(1, row.period).Bind(2, row.drawTime).Bind(3, row.numbers);
        insert.Bind(4, seed).Bind(5, source).Bind(6, storedAt);
        // A row (kRow) means the period was new. Run then finishes the statement, and Reset
        // happens on every path so insert can be bound again for the next row.
        const SqliteStatement::Step step = insert.Next();
        const bool inserted = step == SqliteStatement::Step::kRow;
        const bool failed = step == SqliteStatement::Step::kError || (inserted && !insert.Run());
        insert.Reset();
        if (failed) return fail("cannot write to the store (" + Reason(database, path) + ")");
        if (inserted) {
            result.outcomes.push_back(Outcome::kNew);
            result.storedNumbers.emplace_back();
            result.storedDrawTimes.emplace_back();
            continue;
        }
        storedOf.Bind(1, row.period);
        const bool found = storedOf.Next() == SqliteStatement::Step::kRow;
        const std::string numbers = found ? storedOf.Text(0) : std::string();
        const std::string drawTime = found ? storedOf.Text(1) : std::string();
        storedOf.Reset();
        if (!found) return fail("cannot read the store (" + Reason(database, path) + ")");
        // Only the numbers decide between kAlreadyStored and kConflict. Under kReplace, a row with
        // the same numbers but another draw time is also rewritten and becomes kReplaced.
        Outcome outcome = numbers == row.numbers ? Outcome::kAlreadyStored : Outcome::kConflict;
        if (onConflict == OnConflict::kReplace &&
            (numbers != row.numbers || drawTime != row.drawTime)) {
            replace.Bind(1, row.period).Bind(2, row.drawTime).Bind(3, row.numbers);
            replace.Bind(4, seed).Bind(5, source).Bind(6, storedAt);
            const bool replaced = replace.Run();
            replace.Reset();
            if (!replaced)
                return fail("cannot write to the store (" + Reason(database, path) + ")");
            outcome = Outcome::kReplaced;
        }
        result.outcomes.push_back(outcome);
        // What was stored before is recorded for every period that already existed, kAlreadyStored
        // included. New rows get empty strings, so the three vectors stay aligned.
        result.storedNumbers.push_back(numbers);
        result.storedDrawTimes.push_back(drawTime);
    }
    if (!transaction.Commit()) {
        return fail("cannot write to the store (" + Reason(database, path) + ")");
    }
    result.ok = true;
    return result;
}

std::optional<std::vector<DrawRow>> DrawStore::Rows(SqliteStatement& query) {
    std::vector<DrawRow> rows;
    SqliteStatement::Step step = query.Next();
    for (; step == SqliteStatement::Step::kRow; step = query.Next()) {
        // The table has no tag column, so every row gets kLotteryDay's tag, and the integer seed
        // goes back to text.
        rows.push_back(DrawRow{kLotteryDay.tag, query.Text(0), query.Text(1), query.Text(2),
                               std::to_string(query.Integer(3))});
    }
    // The reason is taken before Reset so that it describes the failing step. The caller then gets
    // nullopt, not the rows read so far.
    if (step != SqliteStatement::Step::kDone) readError = Reason(database, path);
    query.Reset();
    if (step != SqliteStatement::Step::kDone) return std::nullopt;
    return rows;
}

std::optional<std::vector<DrawRow>> DrawStore::Recent(int count, const std::string& notAfter) {
    // The count goes into LIMIT, and SQLite treats a negative LIMIT as no limit.
    recent.Bind(1, static_cast<int64_t>(count)).Bind(2, notAfter);
    return Rows(recent);
}

std::optional<std::vector<DrawRow>> DrawStore::OnDate(const CivilTime& date,
                                                      const std::string& notAfter) {
    const std::string day = CompactDate(date);
    // For the day yyyymmdd the range is yyyymmdd000 to yyyymmdd999, which covers every
    // 11-character period of that date as text.
    onDate.Bind(1, day + "000").Bind(2, day + "999").Bind(3, notAfter);
    return Rows(onDate);
}

std::string DrawStore::NewestPeriod() {
    const std::optional<std::vector<DrawRow>> newest = Recent(1);
    // A failed read and an empty store both give an empty string; only ReadError tells them apart.
    return !newest || newest->empty() ? std::string() : newest->front().period;
}

std::optional<int64_t> DrawStore::Count() {
    const std::optional<int64_t> count = database.QueryInteger("SELECT count(*) FROM draws");
    if (!count) readError = Reason(database, path);
    return count;
}

std::optional<int64_t> DrawStore::DataVersion() {
    std::optional<int64_t> version;
    if (dataVersion.Next() == SqliteStatement::Step::kRow) {
        version = dataVersion.Integer(0);
    } else {
        readError = Reason(database, path);
    }
    dataVersion.Reset();
    return version;
}

std::string DrawStore::IntegrityCheck() {
    // Prepared anew on each call, and only the first row of the answer is returned.
    SqliteStatement check = database.Prepare("PRAGMA integrity_check");
    if (!check.IsValid() || check.Next() != SqliteStatement::Step::kRow) {
        return database.LastError();
    }
    return check.Text(0);
}

}  // namespace veltra
