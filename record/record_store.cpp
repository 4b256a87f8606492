// The record store.
#include "record/record_store.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <system_error>
#include <tuple>

#include "plan/plan_book.h"
#include "plan/plan_type_classifier.h"
#include "record/chance_rate.h"

namespace veltra {
namespace {

constexpr int kSchemaVersion = 2;

// Schema 2: every draw and forecast carries the class of its draws' source
// (draw_class, DrawClassText); a period is stored once per class.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS draws(
  draw_class TEXT NOT NULL,
  period TEXT NOT NULL,
  draw_time TEXT NOT NULL,
  numbers TEXT NOT NULL,
  seen_at INTEGER NOT NULL,
  PRIMARY KEY(draw_class, period));
CREATE TABLE IF NOT EXISTS forecasts(
  id INTEGER PRIMARY KEY,
  draw_class TEXT NOT NULL,
  plan_kind TEXT NOT NULL,
  plan_name TEXT NOT NULL,
  period_count INTEGER NOT NULL,
  first_period TEXT NOT NULL,
  last_period TEXT NOT NULL,
  forecast TEXT NOT NULL,
  issued_at INTEGER NOT NULL,
  issued_text TEXT NOT NULL,
  chance_outcomes INTEGER NOT NULL,
  outcome INTEGER NOT NULL DEFAULT 0,
  hit_period TEXT NOT NULL DEFAULT '',
  hit_numbers TEXT NOT NULL DEFAULT '',
  decided_at INTEGER NOT NULL DEFAULT 0,
  UNIQUE(draw_class, plan_kind, plan_name, period_count, first_period, forecast));
CREATE INDEX IF NOT EXISTS forecasts_issued ON forecasts(issued_at);
CREATE INDEX IF NOT EXISTS forecasts_open ON forecasts(id) WHERE outcome = 0;
)";

// Schema 1 to 2, run inside the opening transaction before kSchema: the old tables
// are set aside (their indexes dropped, so kSchema makes the new ones), then copied
// into the new tables with their ids. Nothing said where their draws came from, so
// they are unknown: never counted as real.
constexpr const char* kSetAsideSchema1 = R"(
DROP INDEX IF EXISTS forecasts_issued;
DROP INDEX IF EXISTS forecasts_open;
ALTER TABLE draws RENAME TO draws_schema1;
ALTER TABLE forecasts RENAME TO forecasts_schema1;
)";
// Runs after kSchema has created the new tables under the old names. Ids are copied unchanged, so
// existing forecast ids stay the same, and every row gets the class 'unknown'.
constexpr const char* kCopySchema1 = R"(
INSERT INTO draws(draw_class, period, draw_time, numbers, seen_at)
  SELECT 'unknown', period, draw_time, numbers, seen_at FROM draws_schema1;
INSERT INTO forecasts(id, draw_class, plan_kind, plan_name, period_count, first_period,
    last_period, forecast, issued_at, issued_text, chance_outcomes, outcome, hit_period,
    hit_numbers, decided_at)
  SELECT id, 'unknown', plan_kind, plan_name, period_count, first_period, last_period,
    forecast, issued_at, issued_text, chance_outcomes, outcome, hit_period, hit_numbers,
    decided_at FROM forecasts_schema1;
DROP TABLE draws_schema1;
DROP TABLE forecasts_schema1;
)";

// The record of the first release carried no application_id. A file of schema 1
// whose tables are exactly that release's, with its columns, is such a record.
bool IsUnmarkedRecord(SqliteDatabase& database) {
    // Gives a table's column names in declaration order, each followed by a comma, for example
    // "period,draw_time,numbers,seen_at," for the first release's draws table. A table that does
    // not exist gives an empty text.
    const auto columns = [&](const char* table) {
        SqliteStatement query =
            database.Prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
        query.Bind(1, std::string_view(table));
        std::string names;
        while (query.Next() == SqliteStatement::Step::kRow) names += query.Text(0) + ",";
        return names;
    };
    // Counts every schema entry that is not one of the two tables or an index on them. A view, a
    // trigger or any further table therefore marks the file as someone else's.
    const std::optional<int64_t> others = database.QueryInteger(
        "SELECT count(*) FROM sqlite_schema WHERE NOT ((type='table' AND name IN "
        "('draws','forecasts')) OR (type='index' AND tbl_name IN ('draws','forecasts')))");
    // All three tests must hold: nothing else in the schema, exactly two tables, and column lists
    // equal to the first release's, character for character. A failed query gives nullopt, which
    // compares unequal to 0 and 2 and so rejects the file.
    return others == 0 &&
           database.QueryInteger("SELECT count(*) FROM sqlite_schema WHERE type='table'") == 2 &&
           columns("draws") == "period,draw_time,numbers,seen_at," &&
           columns("forecasts") ==
               "id,plan_kind,plan_name,period_count,first_period,last_period,forecast,"
               "issued_at,issued_text,chance_outcomes,outcome,hit_period,hit_numbers,"
               "decided_at,";
}

// Forecasts reads its columns by these positions, draw_class at 0 through decided_at at 14, so any
// change here must be matched there.
constexpr const char* kForecastColumns =
    "draw_class, id, plan_kind, plan_name, period_count, first_period, last_period, forecast, "
    "issued_at, "
    "issued_text, chance_outcomes, outcome, hit_period, hit_numbers, decided_at";

}  // namespace

// Stores the message for the caller and always returns false, so call sites can write return
// Fail(...). The busy flag and SQLite's own message are added only while a connection is open.
bool RecordStore::Fail(const std::string& what) {
    lastError = what;
    lastFailureBusy = database && database->LastFailureBusy();
    if (database) lastError += ": " + database->LastError();
    return false;
}

// Kept so that a later Open applies it to its new connection. OpenForReading resets it to 0.
void RecordStore::SetBusyWait(int milliseconds) {
    busyMilliseconds = milliseconds;
    if (database) database->SetBusyTimeout(milliseconds);
}

// Opens an existing file only: no creation and no schema work. It refuses any file whose
// application_id is not the record's. The busy timeout is 0, so a reader never waits on another
// program's lock.
bool RecordStore::OpenForReading(const std::filesystem::path& directory, std::string* error) {
    // The previous connection is closed first, so any failure below leaves the store with no
    // database.
    database.reset();
    const std::string path = (directory / kRecordFileName).string();
    std::optional<SqliteDatabase> opened =
        SqliteDatabase::Open(path, SqliteDatabase::Mode::kReadWrite, error);
    if (!opened) return false;
    opened->SetBusyTimeout(0);
    const std::optional<int64_t> application = opened->QueryInteger("PRAGMA application_id");
    // A failed query gives nullopt, which also differs from the id, so an unreadable file is
    // refused the same way as a foreign one.
    if (application != kRecordApplicationId) {
        *error = path + ": not a record (" + opened->LastError() + ")";
        return false;
    }
    database = std::move(opened);
    busyMilliseconds = 0;
    lastError.clear();
    return true;
}

// Opens or creates the record and brings it to kSchemaVersion. First come read-only checks: a
// regular file, then application_id, user_version and the number of schema entries. Foreign and
// newer files are refused next. Then WAL mode is set, and all schema changes run inside one write
// transaction that re-reads the version under the lock.
bool RecordStore::Open(const std::filesystem::path& directory, std::string* error) {
    database.reset();
    openBusy = false;
    std::error_code made;
    // A failure here is ignored: a directory that cannot be made shows up as a failed open below.
    std::filesystem::create_directories(directory, made);
    const std::string path = (directory / kRecordFileName).string();
    const auto refuse = [&](const std::string& why) {
        *error = path + ": " + why;
        return false;
    };
    // A link is followed to a file (the user's own data directory), but a link to
    // nothing would have SQLite create a file wherever it points.
    struct stat link {};
    // link comes from lstat and records whether the name exists at all; status comes from stat and
    // describes what a link points to.
    struct stat status {};
    const bool present = lstat(path.c_str(), &link) == 0;
    // lstat sees the name even when it is a dangling link; stat then fails. The path is refused
    // before SQLite could create a file at the link's target.
    if (present && stat(path.c_str(), &status) != 0) {
        return refuse("not a record (a link to a file that does not exist)");
    }
    // Directories, FIFOs and devices are refused. A link to a regular file passes, because status
    // was taken through the link.
    if (present && !S_ISREG(status.st_mode)) return refuse("not a record (not a regular file)");
    // Only a missing or zero-length file may be created; a non-empty file must already open as a
    // database.
    const bool fresh = !present || status.st_size == 0;
    std::string why;
    std::optional<SqliteDatabase> opened = SqliteDatabase::Open(
        path, fresh ? SqliteDatabase::Mode::kReadWriteCreate : SqliteDatabase::Mode::kReadWrite,
        &why);
    if (!opened) {
        *error = why;
        return false;
    }
    // The wait set by SetBusyWait before Open covers the checks and the transaction below.
    opened->SetBusyTimeout(busyMilliseconds);
    const auto failed = [&](const std::string& what) {
        // Records whether the failure came from a lock held elsewhere, alongside the message.
        openBusy = opened->LastFailureBusy();
        return refuse(what + " (" + opened->LastError() + ")");
    };

    // Only reads until the file is known to be a record of ours (or empty): anything
    // else is left exactly as it was.
    const std::optional<int64_t> application = opened->QueryInteger("PRAGMA application_id");
    const std::optional<int64_t> version = opened->QueryInteger("PRAGMA user_version");
    const std::optional<int64_t> entries =
        opened->QueryInteger("SELECT count(*) FROM sqlite_schema");
    if (!application || !version || !entries) return failed("not a record");
    // A new SQLite file reads 0, 0 and 0: there is nothing to protect, so it is set up as a
    // record.
    const bool empty = *application == 0 && *version == 0 && *entries == 0;
    // A first-release record: application_id never set, user_version 1, and exactly that release's
    // two tables and columns.
    const bool unmarked = *application == 0 && *version == 1 && IsUnmarkedRecord(*opened);
    // Anything else without the record's id belongs to another program and is left exactly as it
    // was.
    if (!empty && !unmarked && *application != kRecordApplicationId) {
        return refuse("not a record (another SQLite database)");
    }
    const auto newer = [&](int64_t schema) {
        return refuse("a record written by a newer version of the program (schema " +
                      std::to_string(schema) + "); this one reads version " +
                      std::to_string(kSchemaVersion));
    };
    // Checked before any write: a newer schema is refused even when the id matches.
    if (*version > kSchemaVersion) return newer(*version);

    // Ours: readers never wait for a writer, and a write killed half-way is rolled
    // back from the journal at the next open.
    {
        SqliteStatement mode = opened->Prepare("PRAGMA journal_mode=WAL");
        if (!mode.IsValid() || mode.Next() != SqliteStatement::Step::kRow ||
            mode.Text(0) != "wal") {
            return failed("cannot use write-ahead logging");
        }
    }
    // BEGIN IMMEDIATE fails on a file that cannot be written: found out now, not at
    // the first live draw. Another program may be creating the file at this moment:
    // the write lock decides, and the statements below are idempotent.
    SqliteTransaction transaction(*opened);
    if (!transaction.IsOpen()) return failed("cannot write the record");
    // Read again under the write lock: another program may have brought the file to
    // this schema since it was read above.
    const std::optional<int64_t> held = opened->QueryInteger("PRAGMA user_version");
    if (!held) return failed("cannot read the record");
    if (*held > kSchemaVersion) return newer(*held);
    // Only schema 1 is migrated. For version 0, kSchema creates the tables; for version 2, its IF
    // NOT EXISTS statements change nothing.
    const bool schema1 = *held == 1;
    // The order is required: the old tables must be renamed before kSchema creates new ones under
    // the same names, and the copy needs both. Any failure returns before Commit.
    if ((schema1 && !opened->Execute(kSetAsideSchema1)) || !opened->Execute(kSchema) ||
        (schema1 && !opened->Execute(kCopySchema1))) {
        return failed("cannot write the record");
    }
    // Set only when missing, so an empty or first-release file gets the id in the same transaction
    // as its tables.
    if (*application != kRecordApplicationId &&
        !opened->Execute("PRAGMA application_id=" + std::to_string(kRecordApplicationId))) {
        return failed("cannot write the record");
    }
    // user_version is written last, inside the transaction, so a file reads as schema 2 only once
    // its tables are complete.
    if (*held != kSchemaVersion &&
        !opened->Execute("PRAGMA user_version=" + std::to_string(kSchemaVersion))) {
        return failed("cannot write the record");
    }
    // The connection is kept only after a successful commit. Every earlier return drops it
    // together with opened.
    if (!transaction.Commit()) return failed("cannot write the record");
    database = std::move(opened);
    lastError.clear();
    return true;
}

// Fail's message plus an empty optional, so each read method can return Unread(...) whatever its
// result type.
std::nullopt_t RecordStore::Unread(const std::string& what) {
    Fail(what);
    return std::nullopt;
}

// OR IGNORE: the table's key is class and period, so a period already stored for the same class
// keeps its first row, seen_at included. Callers run this inside their own transaction.
bool RecordStore::InsertDraw(const StoredDraw& draw, int64_t seenAt) {
    SqliteStatement insert = database->Prepare(
        "INSERT OR IGNORE INTO draws(period, draw_time, numbers, seen_at, draw_class) "
        "VALUES(?1,?2,?3,?4,?5)");
    insert.Bind(1, draw.period)
        .Bind(2, draw.drawTime)
        .Bind(3, draw.numbers)
        .Bind(4, seenAt)
        .Bind(5, std::string_view(DrawClassText(draw.drawClass)));
    return insert.Run();
}

// Settles each open forecast against the stored draws of its own class, in period order, inside
// its window. The first draw the plan kind's check accepts makes a hit. Reaching the window's last
// period without a hit makes a miss. Anything else stays open. Returns false on any SQL failure,
// before the caller commits.
bool RecordStore::DecideOpen(int64_t now) {
    struct Open {
        int64_t id;
        std::string kind, name, first, last, forecast, drawClass;
    };
    std::vector<Open> open;
    {
        SqliteStatement query = database->Prepare(
            "SELECT id, plan_kind, plan_name, first_period, last_period, forecast, draw_class "
            "FROM forecasts WHERE outcome=0");
        SqliteStatement::Step step = SqliteStatement::Step::kError;
        while ((step = query.Next()) == SqliteStatement::Step::kRow) {
            open.push_back({query.Integer(0), query.Text(1), query.Text(2), query.Text(3),
                            query.Text(4), query.Text(5), query.Text(6)});
        }
        // A step error ends the pass instead of deciding from a partial list.
        if (step != SqliteStatement::Step::kDone) return false;
    }
    if (open.empty()) return true;
    // Periods compare as text. The length test keeps out periods of another length: with the
    // window "100".."120", the period "1100" passes both text comparisons but fails the length
    // test.
    SqliteStatement window = database->Prepare(
        "SELECT period, numbers FROM draws WHERE draw_class = ?3 AND period >= ?1 "
        "AND period <= ?2 AND length(period) = length(?1) ORDER BY period");
    // outcome=0 in the WHERE clause keeps a row that is already decided from being decided again.
    SqliteStatement decide = database->Prepare(
        "UPDATE forecasts SET outcome=?2, hit_period=?3, hit_numbers=?4, decided_at=?5 "
        "WHERE id=?1 AND outcome=0");
    if (!window.IsValid() || !decide.IsValid()) return false;
    for (const Open& f : open) {
        const std::unique_ptr<PlanKind> kind = KindForPlanType(f.kind, f.name);
        if (!kind) continue;  // a plan type this version does not know: left open
        ForecastOutcome outcome = ForecastOutcome::kOpen;
        std::string period, numbers;
        window.Bind(1, f.first).Bind(2, f.last).Bind(3, f.drawClass);
        SqliteStatement::Step step = SqliteStatement::Step::kError;
        while ((step = window.Next()) == SqliteStatement::Step::kRow) {
            DrawNumbers pieces;
            // A draw whose numbers cannot be split is skipped, not counted as a miss.
            if (!PlanBook::SplitDraw(window.Text(1), pieces)) continue;
            if (kind->验证预测(pieces, f.forecast)) {
                outcome = ForecastOutcome::kHit;
                period = window.Text(0);
                numbers = window.Text(1);
                break;
            }
            // A miss needs the last period itself stored and not hit. A gap before the last period
            // leaves the forecast open until that draw arrives.
            if (window.Text(0) == f.last) outcome = ForecastOutcome::kMiss;
        }
        if (step == SqliteStatement::Step::kError) return false;
        // Reset so the same statement can be bound and stepped again for the next forecast.
        window.Reset();
        if (outcome == ForecastOutcome::kOpen) continue;
        decide.Bind(1, f.id)
            .Bind(2, static_cast<int64_t>(outcome))
            .Bind(3, period)
            .Bind(4, numbers)
            .Bind(5, now);
        if (!decide.Run()) return false;
        // Reset so the update can be bound and run again for the next decided forecast.
        decide.Reset();
    }
    return true;
}

// Stores a batch of draws and decides open forecasts in one transaction. Draws without a period or
// numbers are skipped silently.
bool RecordStore::AddDraws(const std::vector<StoredDraw>& draws, int64_t seenAt) {
    if (!database) return Fail("no record store");
    SqliteTransaction transaction(*database);
    if (!transaction.IsOpen()) return Fail("cannot write the record");
    for (const StoredDraw& draw : draws) {
        if (draw.period.empty() || draw.numbers.empty()) continue;
        if (!InsertDraw(draw, seenAt)) return Fail("cannot write a draw");
    }
    if (!DecideOpen(seenAt)) return Fail("cannot write an outcome");
    // Fail returns false, so the result is true only when the commit succeeds.
    return transaction.Commit() || Fail("cannot commit the draws");
}

// Stores one draw seen live and decides what it settles. It then records the forecasts issued with
// it and writes each row's id back into issued. A forecast already stored with the same six key
// columns is left as it is, and its existing id is returned.
bool RecordStore::AddLiveDraw(const StoredDraw& draw, int64_t seenAt,
                              std::vector<LiveForecast>& issued) {
    if (!database) return Fail("no record store");
    SqliteTransaction transaction(*database);
    if (!transaction.IsOpen()) return Fail("cannot write the record");
    if (!InsertDraw(draw, seenAt)) return Fail("cannot write the draw");
    // Decided before the new forecasts go in: they cover only later draws.
    if (!DecideOpen(seenAt)) return Fail("cannot write an outcome");

    SqliteStatement insert = database->Prepare(
        "INSERT OR IGNORE INTO forecasts(plan_kind, plan_name, period_count, first_period, "
        "last_period, forecast, issued_at, issued_text, chance_outcomes, draw_class) "
        "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
    SqliteStatement find = database->Prepare(
        "SELECT id FROM forecasts WHERE plan_kind=?1 AND plan_name=?2 AND period_count=?3 "
        "AND first_period=?4 AND forecast=?5 AND draw_class=?6");
    // Both statements are reused for every forecast and reset after each use.
    if (!insert.IsValid() || !find.IsValid()) return Fail("cannot write the record");
    for (LiveForecast& f : issued) {
        insert.Bind(1, f.planKind)
            .Bind(2, f.planName)
            .Bind(3, int64_t{f.periodCount})
            .Bind(4, f.firstPeriod)
            .Bind(5, f.lastPeriod)
            .Bind(6, f.forecast)
            .Bind(7, f.issuedAt)
            .Bind(8, f.issuedText)
            .Bind(9, int64_t{f.chanceOutcomes})
            .Bind(10, std::string_view(DrawClassText(f.drawClass)));
        if (!insert.Run()) return Fail("cannot write a forecast");
        insert.Reset();
        find.Bind(1, f.planKind)
            .Bind(2, f.planName)
            .Bind(3, int64_t{f.periodCount})
            .Bind(4, f.firstPeriod)
            .Bind(5, f.forecast)
            .Bind(6, std::string_view(DrawClassText(f.drawClass)));
        // find matches exactly the six columns of the UNIQUE constraint, so it finds the row
        // whether it was just inserted or the insert was ignored.
        if (find.Next() != SqliteStatement::Step::kRow) return Fail("cannot read a forecast");
        f.id = find.Integer(0);
        find.Reset();
    }
    return transaction.Commit() || Fail("cannot commit the live draw");
}

// The rows of a query selecting period, draw_time, numbers, draw_class; nothing when a
// step fails.
std::optional<std::vector<StoredDraw>> RecordStore::ReadDraws(SqliteStatement& query) {
    std::vector<StoredDraw> draws;
    SqliteStatement::Step step = SqliteStatement::Step::kError;
    while ((step = query.Next()) == SqliteStatement::Step::kRow) {
        draws.push_back(
            {query.Text(0), query.Text(1), query.Text(2), DrawClassOfText(query.Text(3))});
    }
    // Partial results are dropped: a failed step gives nullopt, with lastError set by Unread.
    if (step != SqliteStatement::Step::kDone) return Unread("cannot read the draws");
    return draws;
}

// Newest first by period text, within one class when only is given. Without it, a period stored
// under several classes gives several rows, ordered by class text, and each counts toward the
// limit.
std::optional<std::vector<StoredDraw>> RecordStore::NewestDraws(int count,
                                                                std::optional<DrawClass> only) {
    if (!database) return Unread("no record store");
    SqliteStatement query = database->Prepare(
        only ? "SELECT period, draw_time, numbers, draw_class FROM draws WHERE draw_class=?2 "
               "ORDER BY period DESC LIMIT ?1"
             : "SELECT period, draw_time, numbers, draw_class FROM draws "
               "ORDER BY period DESC, draw_class LIMIT ?1");
    query.Bind(1, int64_t{count});
    if (only) query.Bind(2, std::string_view(DrawClassText(*only)));
    return ReadDraws(query);
}

std::optional<int64_t> RecordStore::DrawCount(std::optional<DrawClass> only) {
    if (!database) return Unread("no record store");
    // The class is one of four fixed words: no text of outside origin enters the SQL.
    const std::optional<int64_t> count =
        database->QueryInteger(only ? std::string("SELECT count(*) FROM draws WHERE draw_class='") +
                                          DrawClassText(*only) + "'"
                                    : std::string("SELECT count(*) FROM draws"));
    if (!count) return Unread("cannot read the draws");
    return count;
}

// An inclusive window by period text, with the same length test as DecideOpen.
std::optional<std::vector<StoredDraw>> RecordStore::DrawsBetween(const std::string& first,
                                                                 const std::string& last,
                                                                 std::optional<DrawClass> only) {
    if (!database) return Unread("no record store");
    SqliteStatement query = database->Prepare(
        only ? "SELECT period, draw_time, numbers, draw_class FROM draws WHERE period >= ?1 "
               "AND period <= ?2 AND length(period) = length(?1) AND draw_class = ?3 "
               "ORDER BY period"
             : "SELECT period, draw_time, numbers, draw_class FROM draws WHERE period >= ?1 "
               "AND period <= ?2 AND length(period) = length(?1) ORDER BY period, draw_class");
    query.Bind(1, first).Bind(2, last);
    if (only) query.Bind(3, std::string_view(DrawClassText(*only)));
    return ReadDraws(query);
}

// Every forecast, newest issued first, with ties broken by id. Columns are read by the positions
// kForecastColumns sets.
std::optional<std::vector<LiveForecast>> RecordStore::Forecasts() {
    if (!database) return Unread("no record store");
    SqliteStatement query = database->Prepare(std::string("SELECT ") + kForecastColumns +
                                              " FROM forecasts ORDER BY issued_at DESC, id DESC");
    std::vector<LiveForecast> forecasts;
    SqliteStatement::Step step = SqliteStatement::Step::kError;
    while ((step = query.Next()) == SqliteStatement::Step::kRow) {
        LiveForecast f;
        f.drawClass = DrawClassOfText(query.Text(0));
        f.id = query.Integer(1);
        f.planKind = query.Text(2);
        f.planName = query.Text(3);
        f.periodCount = static_cast<int>(query.Integer(4));
        f.firstPeriod = query.Text(5);
        f.lastPeriod = query.Text(6);
        f.forecast = query.Text(7);
        f.issuedAt = query.Integer(8);
        f.issuedText = query.Text(9);
        f.chanceOutcomes = static_cast<int>(query.Integer(10));
        f.outcome = static_cast<ForecastOutcome>(query.Integer(11));
        f.hitPeriod = query.Text(12);
        f.hitNumbers = query.Text(13);
        f.decidedAt = query.Integer(14);
        forecasts.push_back(std::move(f));
    }
    if (step != SqliteStatement::Step::kDone) return Unread("cannot read the forecasts");
    return forecasts;
}

// For each plan (kind, name and period count), counts the decided forecasts of the real class
// issued at or after since. It gives the number decided, the hits, and the hits chance alone would
// give. Rows of any other class never enter.
std::optional<std::vector<RecordTally>> RecordStore::Tallies(int64_t since) {
    if (!database) return Unread("no record store");
    SqliteStatement query = database->Prepare(
        "SELECT plan_kind, plan_name, period_count, outcome, chance_outcomes, count(*) "
        "FROM forecasts WHERE outcome != 0 AND issued_at >= ?1 AND draw_class = 'real' "
        "GROUP BY plan_kind, plan_name, period_count, outcome, chance_outcomes "
        "ORDER BY plan_kind, plan_name, period_count");
    query.Bind(1, since);
    // The SQL also groups by outcome and chance_outcomes, so one plan can arrive as several rows.
    // The map merges them, and its key order gives the order of the result.
    std::map<std::tuple<std::string, std::string, int>, RecordTally> grouped;
    SqliteStatement::Step step = SqliteStatement::Step::kError;
    while ((step = query.Next()) == SqliteStatement::Step::kRow) {
        const int periods = static_cast<int>(query.Integer(2));
        RecordTally& t = grouped[{query.Text(0), query.Text(1), periods}];
        t.planKind = query.Text(0);
        t.planName = query.Text(1);
        t.periodCount = periods;
        const auto n = static_cast<int>(query.Integer(5));
        t.decided += n;
        if (query.Integer(3) == static_cast<int64_t>(ForecastOutcome::kHit)) t.hits += n;
        // Each row adds its count times its window chance. Example: 4 forecasts of a 3-period plan
        // hitting 36 outcomes add 4 × 0.421 ≈ 1.69 expected hits.
        t.chanceSum += n * WindowChance(static_cast<int>(query.Integer(4)), periods);
    }
    if (step != SqliteStatement::Step::kDone) return Unread("cannot read the forecasts");
    std::vector<RecordTally> tallies;
    for (auto& [key, tally] : grouped) tallies.push_back(std::move(tally));
    return tallies;
}

}  // namespace veltra
