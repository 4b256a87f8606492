/*
 * Tests a store of draws kept in one SQLite file and the source that serves from it.
 * DrawStore::Open creates or reopens a store in WAL mode and refuses any file that is not a store
 * without changing it. Add reports an outcome for each row it is given. StoreDrawSource reads
 * through its own connection and reads the store again only once a refresh interval has passed on
 * an uptime counter that can wrap. It hides draws whose time has not come, and after a failed read
 * it keeps serving the rows read before, reporting the failure and the recovery once each.
 * DrawTimetable cases cover the coming period, the schedule texts and parsing.
 */
#include "appserver/draw_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "appserver/app_service.h"
#include "appserver/draw_import.h"
#include "appserver/fixed_offset_zone.h"
#include "appserver/store_draw_source.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

// Reads the whole file as raw bytes, so a test can show that a refused Open left the file exactly
// as it was.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Gives every draw the time 08:30:00 on the date in the first eight characters of the period, so
// "20261211001" becomes "2026-12-11 08:30:00". The seed comes from DrawImport::DerivedSeed, which
// lets a row read back from the store compare equal to a freshly built one.
DrawRow Draw(const std::string& period, const std::string& numbers) {
    DrawRow row;
    row.tag = "jlk3";
    row.period = period;
    row.drawTime =
        period.substr(0, 4) + "-" + period.substr(4, 2) + "-" + period.substr(6, 2) + " 08:30:00";
    row.numbers = numbers;
    row.seed = std::to_string(DrawImport::DerivedSeed(period, numbers));
    return row;
}

// Keeps the rows' order, so comparisons check the order a call returns as well as which draws it
// returns.
std::vector<std::string> Periods(const std::vector<DrawRow>& rows) {
    std::vector<std::string> periods;
    for (const DrawRow& row : rows) periods.push_back(row.period);
    return periods;
}

TEST(DrawStore, CreatesAWalStoreWithItsSchemaVersion) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "draws.sqlite").string();
    std::string error;
    {
        std::optional<DrawStore> store = DrawStore::Open(path, &error);
        ASSERT_TRUE(store) << error;
        // The four rows are a new draw, the same draw again, the same period with other numbers
        // and a second new period. The conflict's storedNumbers entry holds the numbers already in
        // the store, and only the two kNew rows are stored, which is why the reopened store counts
        // 2.
        const DrawStore::AddResult added =
            store->Add({Draw("20261211001", "1,2,3"), Draw("20261211001", "1,2,3"),
                        Draw("20261211001", "1,1,1"), Draw("20261211002", "6,6,6")},
                       "test", 1797000000);
        ASSERT_TRUE(added.ok) << added.error;
        EXPECT_EQ(added.outcomes, (std::vector<DrawStore::Outcome>{
                                      DrawStore::Outcome::kNew, DrawStore::Outcome::kAlreadyStored,
                                      DrawStore::Outcome::kConflict, DrawStore::Outcome::kNew}));
        EXPECT_EQ(added.storedNumbers[2], "1,2,3");
    }
    // Opened again: the same rows, the schema as made.
    std::optional<DrawStore> again = DrawStore::Open(path, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Count(), 2);
    EXPECT_EQ(again->IntegrityCheck(), "ok");
    // Recent returns the newest first, so its single row is the later period 20261211002.
    EXPECT_EQ(again->Recent(1)->front(), Draw("20261211002", "6,6,6"));
    std::optional<SqliteDatabase> raw =
        SqliteDatabase::Open(path, SqliteDatabase::Mode::kReadOnly, &error);
    ASSERT_TRUE(raw);
    // user_version holds the schema version, and the journal mode stays "wal" after the store is
    // closed and reopened.
    EXPECT_EQ(raw->QueryInteger("PRAGMA user_version"), DrawStore::kSchemaVersion);
    SqliteStatement mode = raw->Prepare("PRAGMA journal_mode");
    ASSERT_EQ(mode.Next(), SqliteStatement::Step::kRow);
    EXPECT_EQ(mode.Text(0), "wal");
}

TEST(DrawStore, RefusesFilesThatAreNoStoreAndLeavesThemAlone) {
    test::TempDir dir;
    std::string error;
    // Each of the three files fails in a different way: text that is not SQLite, a SQLite file
    // without the store's schema, and a real store whose user_version is then raised past the
    // supported one.
    const std::filesystem::path text = dir.Write("notes.txt", "period,time\nnot a database\n");
    const std::filesystem::path other = dir.Path() / "other.sqlite";
    const std::filesystem::path newer = dir.Path() / "newer.sqlite";
    {
        std::optional<SqliteDatabase> db =
            SqliteDatabase::Open(other.string(), SqliteDatabase::Mode::kReadWriteCreate, &error);
        ASSERT_TRUE(db &&
                    db->Execute("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x')"));
        // A real store is created here so that raising its version leaves a file that fails only
        // on its schema number.
        ASSERT_TRUE(DrawStore::Open(newer.string(), &error)) << error;
        std::optional<SqliteDatabase> store =
            SqliteDatabase::Open(newer.string(), SqliteDatabase::Mode::kReadWrite, &error);
        ASSERT_TRUE(store && store->Execute("PRAGMA user_version = 99"));
    }
    // An empty file that nobody may read. Root ignores file permissions, so this case is checked
    // only when the test does not run as root.
    const std::filesystem::path locked = dir.Write("locked.sqlite", "");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const bool root = geteuid() == 0;
    struct Case {
        std::filesystem::path path;
        const char* error;
    };
    // Each expected message is matched as a substring of the error. The directory and the missing
    // parent directory reach Open without any existing regular file.
    const std::vector<Case> cases = {
        {text, "notes.txt: not a draw store (file is not a database)"},
        {other, "other.sqlite: not a draw store (another SQLite database)"},
        {newer, "newer.sqlite: a draw store of a newer version (schema 99)"},
        {dir.Path(), "not a draw store (not a regular file)"},
        {dir.Path() / "no" / "such.sqlite", "such.sqlite: cannot open the draw store"},
    };
    for (const Case& c : cases) {
        // A snapshot is taken before Open, and an empty one when the path is not a regular file,
        // since only regular files are compared afterwards.
        const std::string before = std::filesystem::is_regular_file(c.path) ? Bytes(c.path) : "";
        EXPECT_FALSE(DrawStore::Open(c.path.string(), &error)) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (std::filesystem::is_regular_file(c.path)) {
            EXPECT_EQ(Bytes(c.path), before) << c.path;
        }
        // A refused path must not get a -wal file beside it, so refusing a file creates nothing
        // new.
        EXPECT_FALSE(std::filesystem::exists(c.path.string() + "-wal")) << c.path;
    }
    if (!root) {
        EXPECT_FALSE(DrawStore::Open(locked.string(), &error));
        EXPECT_NE(error.find("locked.sqlite: cannot open the draw store (Permission denied)"),
                  std::string::npos)
            << error;
    }
}

// What DrawStore::Open says of the path, as the user `user` (when not 0, in a child
// process that takes on that user).
std::string OpenError(const std::string& path, uid_t user) {
    std::string error;
    // User 0 means the caller already lacks the needed rights, so Open runs in this process with
    // no fork.
    if (user == 0) {
        if (DrawStore::Open(path, &error)) return "opened";
        return error;
    }
    // The pipe carries the child's answer text back to the parent, because the child's own
    // variables die with it.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The group is changed first, because once the user id is dropped the process may no
        // longer change its group.
        const bool dropped = setgid(user) == 0 && setuid(user) == 0;
        const std::string said = !dropped                        ? "cannot take on the user"
                                 : DrawStore::Open(path, &error) ? "opened"
                                                                 : error;
        const ssize_t written = write(pipeEnds[1], said.data(), said.size());
        // _exit leaves the forked copy without running the test framework's exit work. The status
        // is 0 only when the whole answer was written.
        _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    // The parent closes its own write end, or the read loop below would never see end of file once
    // the child has exited.
    close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    // Reads until end of file, which comes when the child exits and its write end closes. A child
    // that could not write returns a partial or empty text.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Reaps the child. The status is not looked at, because the answer text is what the test
    // compares.
    waitpid(child, &status, 0);
    return said;
}

TEST(DrawStore, NamesADirectoryItCannotWriteIn) {
    // A store keeps its -wal and -shm files beside it. Root writes anywhere, so as root
    // the opening runs as the unprivileged user "nobody".
    const uid_t user = geteuid() == 0 ? 65534 : 0;
    test::TempDir dir;
    namespace fs = std::filesystem;
    // Mode 755 on the temporary directory lets the other user walk into it.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path locked = dir.Path() / "locked";
    fs::create_directory(locked);
    const std::string store = (locked / "draws.sqlite").string();
    std::string error;
    // The store is created while the directory is still writable. Its -wal and -shm files are then
    // removed, so the next Open would have to create them.
    ASSERT_TRUE(DrawStore::Open(store, &error)) << error;
    fs::remove(store + "-wal");
    fs::remove(store + "-shm");
    // The store file itself stays readable and writable by everyone, so only the directory's
    // missing write bit can make Open fail.
    fs::permissions(store, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                              fs::perms::others_exec));
    // Mode 555: anyone may list and enter the directory, but no one may create files in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string said = OpenError(store, user);
    // A path that does not exist yet must say "cannot create" rather than "cannot open".
    const std::string created = OpenError((locked / "new.sqlite").string(), user);
    // Write access is given back before any skip or expectation, so the temporary directory can
    // always be removed.
    fs::permissions(locked, fs::perms::owner_all);
    if (said == "cannot take on the user") GTEST_SKIP() << "no unprivileged user to test with";
    EXPECT_EQ(said, store + ": cannot open the draw store (the directory " + locked.string() +
                        " cannot be written; the store keeps its -wal and -shm files beside it)");
    EXPECT_EQ(created, (locked / "new.sqlite").string() +
                           ": cannot create the draw store (the directory " + locked.string() +
                           " cannot be written; the store keeps its -wal and -shm files beside "
                           "it)");
}

TEST(StoreDrawSource, ServesTheStoreAndSeesOtherWritersAtOnce) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "draws.sqlite").string();
    std::string error;
    std::optional<DrawStore> writer = DrawStore::Open(path, &error);
    std::optional<DrawStore> reader = DrawStore::Open(path, &error);
    ASSERT_TRUE(writer && reader) << error;
    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    test::ManualClock clock;
    // The reader connection moves into the source, which uses the default timetable and no
    // reporter. 100 is the refresh interval, counted in the clock's uptime units.
    const StoreDrawSource source(std::move(*reader), DrawTimetable(), zone, clock, nullptr, 100);
    const int64_t now = 1796995500;  // 2026-12-11 21:25:00 in Beijing

    // An empty store gives a row holding only the tag.
    EXPECT_EQ(source.Newest(now), (DrawRow{"jlk3", "", "", "", ""}));
    EXPECT_TRUE(source.Recent(now, 50).empty());
    ASSERT_TRUE(writer
                    ->Add({Draw("20261210082", "1,1,2"), Draw("20261211001", "1,2,3"),
                           Draw("20261211002", "3,4,5")},
                          "test", now)
                    .ok);
    // Stored through another connection: served once the refresh interval has passed
    // since the store was last asked, not before.
    clock.uptime += 99;
    EXPECT_EQ(source.Newest(now).period, "");
    clock.uptime += 1;
    EXPECT_EQ(source.Newest(now), Draw("20261211002", "3,4,5"));
    EXPECT_EQ(Periods(source.Recent(now, 2)),
              (std::vector<std::string>{"20261211002", "20261211001"}));
    EXPECT_EQ(Periods(source.Recent(now, 50)),
              (std::vector<std::string>{"20261211002", "20261211001", "20261210082"}));
    // OnDate returns only that day's draws, newest first.
    CivilTime day;
    day.year = 2026, day.month = 12, day.day = 11;
    EXPECT_EQ(Periods(source.OnDate(now, day)),
              (std::vector<std::string>{"20261211002", "20261211001"}));
    day.day = 9;
    EXPECT_TRUE(source.OnDate(now, day).empty());
    ASSERT_TRUE(writer->Add({Draw("20261211003", "6,6,6")}, "test", now).ok);
    // The jump from 100 to INT32_MAX - 10 is far more than 100, so the store is read again.
    clock.uptime = INT32_MAX - 10;  // the counter wraps in between
    EXPECT_EQ(source.Newest(now).period, "20261211003");
    ASSERT_TRUE(writer->Add({Draw("20261211004", "1,1,1")}, "test", now).ok);
    // Across the wrap, INT32_MAX - 10 to INT32_MIN + 50 is 61 units, still under 100, so
    // 20261211004 stays hidden. INT32_MIN + 89 is 100 units after that read, so it is served.
    clock.uptime = INT32_MIN + 50;
    EXPECT_EQ(source.Newest(now).period, "20261211003");
    clock.uptime = INT32_MIN + 89;
    EXPECT_EQ(source.Newest(now).period, "20261211004");
    // The coming period is the timetable's, whatever the store holds.
    EXPECT_EQ(source.Coming(now), (DrawRow{"jlk3", "20261211079", "2026-12-11 21:30:00", "", ""}));
}

TEST(StoreDrawSource, ServesNoDrawBeforeItsTime) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "draws.sqlite").string();
    std::string error;
    std::optional<DrawStore> writer = DrawStore::Open(path, &error);
    std::optional<DrawStore> reader = DrawStore::Open(path, &error);
    ASSERT_TRUE(writer && reader) << error;
    // Fourteen whole days, more than the source keeps in memory, then two draws not
    // yet due: one in five minutes, one a result stored by mistake for 2099.
    std::vector<DrawRow> rows;
    // The 14 days run from 2026-11-27 to 2026-12-10, at 82 draws a day, for 1148 rows. The Draw
    // helper gives each of them 08:30, so all are long past by now.
    for (int day = 0; day < 14; ++day) {
        const CivilTime date = CivilFromDays(DaysFromCivil(2026, 11, 27) + day);
        for (int serial = 1; serial <= 82; ++serial) {
            char period[16];
            std::snprintf(period, sizeof period, "%s%03d", CompactDate(date).c_str(), serial);
            rows.push_back(Draw(period, "1,2,3"));
        }
    }
    rows.push_back(Draw("20261211001", "4,5,6"));
    // Due at 21:30, five minutes after now, so at first it must stay hidden.
    DrawRow soon = Draw("20261211079", "6,6,6");
    soon.drawTime = "2026-12-11 21:30:00";
    DrawRow invented = Draw("20991231082", "6,6,6");
    invented.drawTime = "2099-12-31 22:00:00";
    rows.push_back(soon);
    rows.push_back(invented);
    // Rows in the future are stored like any other; only the source filters by time.
    ASSERT_TRUE(writer->Add(rows, "test", 0).ok);

    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    test::ManualClock clock;
    const StoreDrawSource source(std::move(*reader), DrawTimetable(), zone, clock, nullptr, 100);
    const int64_t now = 1796995500;  // 2026-12-11 21:25:00 in Beijing
    CivilTime today;
    today.year = 2026, today.month = 12, today.day = 11;
    CivilTime first;
    first.year = 2026, first.month = 11, first.day = 27;
    // The newest due draw is 20261211001, because soon and invented both lie in the future.
    EXPECT_EQ(source.Newest(now), Draw("20261211001", "4,5,6"));
    EXPECT_EQ(Periods(source.Recent(now, 2)),
              (std::vector<std::string>{"20261211001", "20261210082"}));
    // The front is 20261211001, and the other 999 rows run back from 20261210082. Twelve whole
    // days make 984 rows, down to 2026-11-29, and 15 more come from 11-28, serials 082 down to
    // 068.
    const std::vector<DrawRow> full = source.Recent(now, 1000);
    ASSERT_EQ(full.size(), 1000u);
    EXPECT_EQ(full.front().period, "20261211001");
    EXPECT_EQ(full.back().period, "20261128068");
    EXPECT_EQ(Periods(source.OnDate(now, today)), (std::vector<std::string>{"20261211001"}));
    // 2026-11-27 lies outside the 1000 rows shown above, yet all 82 of its draws come back.
    EXPECT_EQ(source.OnDate(now, first).size(), 82u);  // older than the memory holds
    // At its draw time the draw is served; the invented one is not.
    const int64_t drawn = now + 300;
    EXPECT_EQ(source.Newest(drawn), soon);
    EXPECT_EQ(Periods(source.OnDate(drawn, today)),
              (std::vector<std::string>{"20261211079", "20261211001"}));
    EXPECT_EQ(source.Recent(drawn, 1000).front(), soon);
}

// A store with two draws, a source over it and the lines it reports.
struct SourceFixture {
    // Members are set before this body runs, and they are declared in order, so dir exists before
    // path is built from it. That path is used here.
    SourceFixture() {
        std::string error;
        std::optional<DrawStore> writer = DrawStore::Open(path, &error);
        std::optional<DrawStore> reader = DrawStore::Open(path, &error);
        EXPECT_TRUE(writer && reader) << error;
        EXPECT_TRUE(
            writer->Add({Draw("20261210082", "1,2,3"), Draw("20261211001", "3,4,5")}, "test", 0)
                .ok);
        // The reporter lambda captures this, so every line the source reports ends up in reports.
        source.emplace(
            std::move(*reader), DrawTimetable(), zone, clock,
            [this](const std::string& line) { reports.push_back(line); }, 100);
        // A separate read-write connection that changes the file behind the source's back.
        other = SqliteDatabase::Open(path, SqliteDatabase::Mode::kReadWrite, &error);
        EXPECT_TRUE(other) << error;
    }

    test::TempDir dir;
    std::string path = (dir.Path() / "draws.sqlite").string();
    // The zone, the clock and now match the values in the tests above.
    FixedOffsetZone zone{kLotteryDay.zone.seconds};
    test::ManualClock clock;
    std::vector<std::string> reports;
    std::optional<StoreDrawSource> source;
    std::optional<SqliteDatabase> other;  // another process's connection
    const int64_t now = 1796995500;       // 2026-12-11 21:25:00 in Beijing
    const CivilTime today{2026, 12, 11};
    const CivilTime yesterday{2026, 12, 10};
};

TEST(StoreDrawSource, AFailedReadKeepsTheDrawsReadBeforeAndIsSaidOnce) {
    SourceFixture f;
    // Newest first.
    const std::vector<std::string> both = {"20261211001", "20261210082"};
    ASSERT_EQ(Periods(f.source->Recent(f.now, 50)), both);
    // Every read of the rows fails from now on (the version still moves).
    ASSERT_TRUE(f.other->Execute("CREATE TABLE kept AS SELECT * FROM draws; DROP TABLE draws"));
    // Each pass moves the clock a full interval, so the source tries a read every time. It keeps
    // the old rows, and the report list must still hold only one line.
    for (int refresh = 0; refresh < 3; ++refresh) {
        f.clock.uptime += 100;
        EXPECT_EQ(Periods(f.source->Recent(f.now, 50)), both) << refresh;
        EXPECT_EQ(f.source->Newest(f.now).period, "20261211001") << refresh;
        EXPECT_EQ(Periods(f.source->OnDate(f.now, f.today)),
                  (std::vector<std::string>{"20261211001"}));
    }
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0], "draw store " + f.path +
                                ": cannot be read (no such table: draws); the draws read before "
                                "are served");
    // Readable again, with one more draw: served at the next refresh, and said once.
    ASSERT_TRUE(f.other->Execute(
        "ALTER TABLE kept RENAME TO draws_old;"
        "CREATE TABLE draws (period TEXT PRIMARY KEY NOT NULL, draw_time TEXT NOT NULL,"
        " numbers TEXT NOT NULL, seed INTEGER NOT NULL, source TEXT NOT NULL,"
        " stored_at INTEGER NOT NULL) WITHOUT ROWID;"
        "INSERT INTO draws SELECT * FROM draws_old; DROP TABLE draws_old;"
        "INSERT INTO draws VALUES ('20261211002', '2026-12-11 08:40:00', '6,6,6', 1, 'x', 0)"));
    // The first good read after the failure serves the new draw and adds the single "read again"
    // report.
    f.clock.uptime += 100;
    EXPECT_EQ(f.source->Newest(f.now).period, "20261211002");
    ASSERT_EQ(f.reports.size(), 2u);
    EXPECT_EQ(f.reports[1], "draw store " + f.path + ": read again");
}

// Another process holding the write lock (an import, a feed) for as long as it likes:
// the source answers meanwhile, from memory and from the file.
TEST(StoreDrawSource, AWriterHoldingTheStoreDoesNotStopTheReads) {
    SourceFixture f;
    ASSERT_EQ(f.source->Recent(f.now, 50).size(), 2u);
    // BEGIN EXCLUSIVE holds the write lock with an uncommitted insert. In WAL mode readers still
    // see the last committed state, so the source must neither block nor fail.
    ASSERT_TRUE(f.other->Execute(
        "BEGIN EXCLUSIVE;"
        " INSERT INTO draws VALUES ('20261211002', '2026-12-11 08:40:00', '6,6,6', 1, 'x', 0)"));
    for (int refresh = 0; refresh < 2; ++refresh) {
        f.clock.uptime += 100;
        EXPECT_EQ(f.source->Newest(f.now).period, "20261211001");
        EXPECT_EQ(Periods(f.source->OnDate(f.now, f.yesterday)),
                  (std::vector<std::string>{"20261210082"}));
    }
    // front() is evaluated only when the expectation fails, and then reports is not empty.
    EXPECT_TRUE(f.reports.empty()) << f.reports.front();
    // Once the insert is committed, the next refresh sees it.
    ASSERT_TRUE(f.other->Execute("COMMIT"));
    f.clock.uptime += 100;
    EXPECT_EQ(f.source->Newest(f.now).period, "20261211002");
}

TEST(DrawStore, AFailedReadIsNoAnswer) {
    SourceFixture f;
    std::string error;
    std::optional<DrawStore> store = DrawStore::Open(f.path, &error);
    ASSERT_TRUE(store) << error;
    // A store opened straight on the file, without a source, so no earlier rows are kept.
    EXPECT_EQ(store->Count(), 2);
    ASSERT_TRUE(f.other->Execute("DROP TABLE draws"));
    // A failed read gives nullopt rather than an empty result, so a caller can tell "no draws"
    // from "no answer". ReadError then holds SQLite's message.
    EXPECT_EQ(store->Count(), std::nullopt);
    EXPECT_EQ(store->Recent(5), std::nullopt);
    EXPECT_EQ(store->OnDate(f.today), std::nullopt);
    EXPECT_EQ(store->ReadError(), "no such table: draws");
}

TEST(DrawTimetable, ComingPeriodAndItsTexts) {
    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    // Midnight of the tested day, to which each case adds its second of the day.
    const int64_t midnight = 1796918400;  // 2026-12-11 00:00:00 in Beijing
    struct Case {
        const char* timetable;
        int64_t secondOfDay;
        const char* period;
        const char* drawTime;
    };
    // The timetable text is first draw time, seconds between draws, draws per day. A draw at the
    // current second counts as past: at exactly 08:30 the coming period is 002. The last draw is
    // at 08:30 + 81 × 600 s = 22:00. For the 999-draw day the last draw is at 30 + 20 × 998 s, and
    // from that second the coming draw is next day's 001.
    const Case cases[] = {
        {"08:30,600,82", 0, "20261211001", "2026-12-11 08:30:00"},
        {"08:30,600,82", 8 * 3600 + 30 * 60 - 1, "20261211001", "2026-12-11 08:30:00"},
        {"08:30,600,82", 8 * 3600 + 30 * 60, "20261211002", "2026-12-11 08:40:00"},
        {"08:30,600,82", 22 * 3600 - 1, "20261211082", "2026-12-11 22:00:00"},
        {"08:30,600,82", 22 * 3600, "20261212001", "2026-12-12 08:30:00"},
        {"00:00:30,20,999", 30 + 20 * 998, "20261212001", "2026-12-12 00:00:30"},
        {"00:00:30,20,999", 45, "20261211002", "2026-12-11 00:00:50"},
    };
    std::string error;
    for (const Case& c : cases) {
        const std::optional<DrawTimetable> timetable = DrawTimetable::Parse(c.timetable, &error);
        ASSERT_TRUE(timetable) << error;
        const DrawRow coming = timetable->Coming(midnight + c.secondOfDay, zone);
        EXPECT_EQ(coming.period, c.period) << c.timetable << " " << c.secondOfDay;
        EXPECT_EQ(coming.drawTime, c.drawTime) << c.timetable << " " << c.secondOfDay;
    }
    // The fields are tag, draws per day, first time, last time and interval in seconds.
    EXPECT_EQ(DrawTimetable().ScheduleText(), "jlk3| |82| |08:30:00| |22:00:00| |600");
    EXPECT_EQ(DrawTimetable().Description(),
              "每天 82 期，08:30 至 22:00 每 10 分钟开奖一次（北京时间）。");
    // Three draws 90 s apart end at 09:00 + 2 × 90 s = 09:03, and the interval is written as 1
    // minute 30 seconds.
    EXPECT_EQ(DrawTimetable::Parse("09:00,90,3", &error)->Description(),
              "每天 3 期，09:00 至 09:03 每 1 分钟 30 秒开奖一次（北京时间）。");
    // The simulator's texts, as the server has always sent them.
    EXPECT_EQ(AppServiceConfig{}.scheduleNote, "每天 82 期，08:30 至 22:00 每 10 分钟开奖一次。");
    // The demo texts leave the times empty and give the demo interval in seconds instead.
    EXPECT_EQ(DrawTimetable().DemoScheduleText(20), "jlk3| |82| || || |20");
    EXPECT_EQ(DrawTimetable().DemoDescription(20), "演示模式：每 20 秒开奖一次，每天 82 期。");
    // The command-line text reads back into the same day.
    for (const char* text : {"08:30,600,82", "00:00:30,20,999"}) {
        EXPECT_EQ(DrawTimetable::Parse(text, &error)->Text(), text);
    }
    // Rejected, in order: empty text, too few fields, too many fields, hour 24, a zero interval,
    // zero draws, 1000 draws (999 passes above), a day whose tenth draw at 23:00 + 9 × 600 s would
    // fall after midnight, and an interval that is not a number.
    for (const char* bad : {"", "08:30,600", "08:30,600,82,1", "24:00,600,82", "08:30,0,82",
                            "08:30,600,0", "08:30,600,1000", "23:00,600,10", "08:30,6x,82"}) {
        EXPECT_FALSE(DrawTimetable::Parse(bad, &error)) << bad;
    }
}

}  // namespace
}  // namespace veltra
