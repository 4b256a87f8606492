// The record store: what goes in comes back after a reopen, open forecasts are
// decided by the draws of their window and of their own class, a killed writer leaves
// whole transactions, two programs share one file, a record of schema 1 is brought to
// schema 2, and a file that cannot be used is refused with why.
#include "record/record_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/sqlite_database.h"
#include "record/record_time.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

using test::TempDir;

LiveForecast Forecast(const std::string& after, int periods, const std::string& text,
                      int64_t issuedAt = 1796954700, DrawClass drawClass = DrawClass::kReal) {
    LiveForecast f;
    f.drawClass = drawClass;
    f.planKind = "和值大小";
    f.planName = "和值大小";
    f.periodCount = periods;
    f.firstPeriod = PeriodAfter(after, 1, 82);
    f.lastPeriod = PeriodAfter(after, periods, 82);
    f.forecast = text;
    f.issuedAt = issuedAt;
    f.issuedText = "2026-12-11 10:05:00";
    f.chanceOutcomes = 108;
    return f;
}

StoredDraw Draw(const std::string& period, const std::string& numbers,
                DrawClass drawClass = DrawClass::kReal) {
    return {period, "2026-12-11 10:00:00", numbers, drawClass};
}

// The store is opened, written and destroyed inside the block, so the second open below reads only
// what reached the file.
TEST(RecordStore, WhatIsWrittenComesBackAfterAReopen) {
    TempDir dir;
    // The data directory is two levels below the temp directory and doesn't exist yet, so this
    // open must create the missing directories before it makes the file.
    const auto data = dir.Path() / "data" / "veltra-jlk3";
    {
        RecordStore store;
        std::string error;
        ASSERT_TRUE(store.Open(data, &error)) << error;
        ASSERT_TRUE(
            store.AddDraws({Draw("20261211009", "1,1,2"), Draw("20261211010", "6,6,5")}, 100));
        std::vector<LiveForecast> issued = {Forecast("20261211011", 3, "大")};
        // A live draw and the forecast issued after it are stored together; the store writes the
        // new row's id back into the vector it was given.
        ASSERT_TRUE(store.AddLiveDraw(Draw("20261211011", "1,2,3"), 200, issued));
        EXPECT_GT(issued[0].id, 0);
        // The same draw and forecast again (a second program, a repeated poll): kept once.
        std::vector<LiveForecast> again = {Forecast("20261211011", 3, "大")};
        ASSERT_TRUE(store.AddLiveDraw(Draw("20261211011", "1,2,3"), 300, again));
        // A repeat of the same draw and forecast inserts nothing new, and the existing row's id is
        // handed back instead of a fresh one.
        EXPECT_EQ(again[0].id, issued[0].id);
    }
    RecordStore store;
    std::string error;
    ASSERT_TRUE(store.Open(data, &error)) << error;
    // NewestDraws lists newest first, so 011 is at the front and 009 at the back; 011 counts once
    // although it was added twice.
    const std::vector<StoredDraw> draws = store.NewestDraws(10).value();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].period, "20261211011");
    EXPECT_EQ(draws[0].numbers, "1,2,3");
    EXPECT_EQ(draws[2].period, "20261211009");
    const std::vector<LiveForecast> forecasts = store.Forecasts().value();
    ASSERT_EQ(forecasts.size(), 1u);
    // Forecast("20261211011", 3, …) opens its window one period after 011 and spans three periods,
    // so it runs from 012 to 014.
    EXPECT_EQ(forecasts[0].firstPeriod, "20261211012");
    EXPECT_EQ(forecasts[0].lastPeriod, "20261211014");
    EXPECT_EQ(forecasts[0].forecast, "大");
    // 108 is the count of the 216 three-dice outcomes whose sum is at least 11; by symmetry it is
    // also the count for sums of at most 10.
    EXPECT_EQ(forecasts[0].chanceOutcomes, 108);
    EXPECT_EQ(forecasts[0].outcome, ForecastOutcome::kOpen);
}

TEST(RecordStore, ForecastsAreDecidedByTheDrawsOfTheirWindow) {
    TempDir dir;
    RecordStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.Path(), &error)) << error;
    // A 大 forecast whose window runs from 012 to 014.
    std::vector<LiveForecast> issued = {Forecast("20261211011", 3, "大")};
    ASSERT_TRUE(store.AddLiveDraw(Draw("20261211011", "1,2,3"), 1, issued));
    // 012 small, 013 big: a hit at 013, 014 changes nothing.
    std::vector<LiveForecast> none;
    ASSERT_TRUE(store.AddLiveDraw(Draw("20261211012", "1,1,1"), 2, none));
    // 012 "1,1,1" sums to 3, below 11, so the 大 forecast stays open and waits for the rest of its
    // window.
    EXPECT_EQ(store.Forecasts().value()[0].outcome, ForecastOutcome::kOpen);
    std::vector<LiveForecast> next = {Forecast("20261211013", 2, "小")};
    next[0].firstPeriod = "20261211014";
    next[0].lastPeriod = "20261211015";
    // 013 "6,6,6" sums to 18, which decides the first forecast as a hit. In the same write a 小
    // forecast is issued for the window 014 to 015.
    ASSERT_TRUE(store.AddLiveDraw(Draw("20261211013", "6,6,6"), 3, next));
    // 014 "6,6,5" sums to 17, not small, but the 小 window still has 015 to come.
    ASSERT_TRUE(store.AddLiveDraw(Draw("20261211014", "6,6,5"), 4, none));
    std::vector<LiveForecast> forecasts = store.Forecasts().value();
    ASSERT_EQ(forecasts.size(), 2u);
    // Forecasts lists the later-issued forecast first, so the one issued after 011 is at index 1.
    const LiveForecast& first = forecasts[1];
    EXPECT_EQ(first.outcome, ForecastOutcome::kHit);
    EXPECT_EQ(first.hitPeriod, "20261211013");
    EXPECT_EQ(first.hitNumbers, "6,6,6");
    EXPECT_EQ(forecasts[0].outcome, ForecastOutcome::kOpen) << "014 missed, 015 still to come";
    // Draws that come in at a start-up decide too: 015 big, the window's last: missed.
    ASSERT_TRUE(store.AddDraws({Draw("20261211015", "4,4,5")}, 5));
    forecasts = store.Forecasts().value();
    // 015 "4,4,5" sums to 13 and is the last period of the 小 window, so that forecast ends as a
    // miss with no hit period.
    EXPECT_EQ(forecasts[0].outcome, ForecastOutcome::kMiss);
    EXPECT_EQ(forecasts[0].hitPeriod, "");

    // Tallies group decided forecasts by period count, the smaller count first.
    const std::vector<RecordTally> tallies = store.Tallies(0).value();
    ASSERT_EQ(tallies.size(), 2u) << "one per period setting";
    EXPECT_EQ(tallies[0].periodCount, 2);
    EXPECT_EQ(tallies[0].decided, 1);
    EXPECT_EQ(tallies[0].hits, 0);
    // A chance sum adds each decided forecast's chance over its window: 1 − (1 − 108/216)² = 0.75
    // for two periods, and 1 − 0.5³ = 0.875 for three.
    EXPECT_DOUBLE_EQ(tallies[0].chanceSum, 0.75);
    EXPECT_EQ(tallies[1].periodCount, 3);
    EXPECT_EQ(tallies[1].hits, 1);
    EXPECT_DOUBLE_EQ(tallies[1].chanceSum, 0.875);
    // Both forecasts were issued at 1796954700, one second before this argument, so they are
    // filtered out; the argument acts as a lower bound on issue time.
    EXPECT_TRUE(store.Tallies(1796954701).value().empty()) << "issued before the span";
}

TEST(RecordStore, EachClassKeepsItsOwnDrawsAndDecidesOnlyItsOwnForecasts) {
    TempDir dir;
    constexpr DrawClass kSimulated = DrawClass::kSimulated;
    {
        RecordStore store;
        std::string error;
        ASSERT_TRUE(store.Open(dir.Path(), &error)) << error;
        // The same period simulated and real: both kept, neither overwrites the other.
        ASSERT_TRUE(store.AddDraws(
            {Draw("20261211011", "1,1,1", kSimulated), Draw("20261211011", "6,6,6")}, 1));
        // The same forecast made on simulated and on real draws: two forecasts.
        std::vector<LiveForecast> simulated = {Forecast("20261211011", 1, "大", 2, kSimulated)};
        std::vector<LiveForecast> real = {Forecast("20261211011", 1, "大", 2)};
        // A simulated 011 ("1,1,1") is already stored, so this "2,2,2" is not kept, which the
        // later read of the simulated draws confirms. The forecast is still stored.
        ASSERT_TRUE(store.AddLiveDraw(Draw("20261211011", "2,2,2", kSimulated), 2, simulated));
        ASSERT_TRUE(store.AddLiveDraw(Draw("20261211011", "6,6,6"), 2, real));
        // Identical forecasts in different classes are separate rows with separate ids.
        EXPECT_NE(simulated[0].id, real[0].id);
        // A simulated big 012 decides the simulated forecast alone; the real one waits
        // for the real 012, which is small.
        ASSERT_TRUE(store.AddDraws({Draw("20261211012", "6,6,5", kSimulated)}, 3));
        std::vector<LiveForecast> kept = store.Forecasts().value();
        ASSERT_EQ(kept.size(), 2u);
        for (const LiveForecast& f : kept) {
            EXPECT_EQ(f.outcome,
                      f.drawClass == kSimulated ? ForecastOutcome::kHit : ForecastOutcome::kOpen)
                << DrawClassText(f.drawClass);
        }
        // Tallies here are empty, so a simulated forecast, even once decided, is never counted in
        // them.
        EXPECT_TRUE(store.Tallies(0).value().empty()) << "a simulated hit is no real one";
        // The real 012 "1,1,2" sums to 4, so the real 大 forecast is missed. It is written before
        // the store closes so the reopen sees it.
        ASSERT_TRUE(store.AddDraws({Draw("20261211012", "1,1,2")}, 4));
    }
    RecordStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.Path(), &error)) << error;
    // Without a class, DrawCount counts every class: 011 and 012, each real and simulated, make 4.
    EXPECT_EQ(store.DrawCount(), 4);
    EXPECT_EQ(store.DrawCount(kSimulated), 2);
    EXPECT_EQ(store.DrawCount(DrawClass::kReplay), 0);
    // A count of -1 returns every draw of the class, here both of them, newest first, so index 1
    // is 011.
    const std::vector<StoredDraw> real = store.NewestDraws(-1, DrawClass::kReal).value();
    ASSERT_EQ(real.size(), 2u);
    EXPECT_EQ(real[1].numbers, "6,6,6") << "the first draw of a period and class is kept";
    EXPECT_EQ(real[1].drawClass, DrawClass::kReal);
    const std::vector<StoredDraw> simulated = store.NewestDraws(-1, kSimulated).value();
    ASSERT_EQ(simulated.size(), 2u);
    EXPECT_EQ(simulated[1].numbers, "1,1,1");
    EXPECT_EQ(simulated[1].drawClass, kSimulated);
    const std::vector<LiveForecast> forecasts = store.Forecasts().value();
    for (const LiveForecast& f : forecasts) {
        EXPECT_EQ(f.outcome,
                  f.drawClass == kSimulated ? ForecastOutcome::kHit : ForecastOutcome::kMiss);
        EXPECT_EQ(f.hitNumbers, f.drawClass == kSimulated ? "6,6,5" : "");
    }
    const std::vector<RecordTally> tallies = store.Tallies(0).value();
    ASSERT_EQ(tallies.size(), 1u);
    // Each class decided its own forecast, yet the tally holds one decided forecast, and that
    // forecast is the real miss.
    EXPECT_EQ(tallies[0].decided, 1) << "only the real forecast counts";
    EXPECT_EQ(tallies[0].hits, 0);
}

TEST(RecordStore, AReadThatFailsIsAFailureNeverAnEmptyRecord) {
    TempDir dir;
    RecordStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.Path(), &error)) << error;
    std::vector<LiveForecast> issued = {Forecast("20261211011", 1, "大")};
    ASSERT_TRUE(store.AddLiveDraw(Draw("20261211011", "1,2,3"), 1, issued));
    ASSERT_TRUE(store.AddDraws({Draw("20261211012", "6,6,6")}, 2));
    ASSERT_EQ(store.Tallies(0).value().size(), 1u);
    // Another program breaks the file under the open store.
    auto other = SqliteDatabase::Open((dir.Path() / kRecordFileName).string(),
                                      SqliteDatabase::Mode::kReadWrite, &error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->Execute("DROP TABLE forecasts; DROP TABLE draws;"));
    // A read on the missing tables returns an empty result that tests false, not an empty list.
    // LastError carries the SQLite message.
    EXPECT_FALSE(store.Forecasts());
    EXPECT_NE(store.LastError().find("no such table"), std::string::npos) << store.LastError();
    EXPECT_FALSE(store.Tallies(0));
    EXPECT_FALSE(store.NewestDraws(10));
    EXPECT_FALSE(store.DrawCount());
    RecordStore closed;
    // A store that was never opened also fails its reads instead of answering with nothing.
    EXPECT_FALSE(closed.Forecasts()) << "no store is no record, not an empty one";
}

TEST(RecordStore, AFileThatCannotBeUsedIsRefusedWithItsNameAndLeftAsItWas) {
    TempDir dir;
    // Not a database: refused, and not overwritten.
    const auto corrupt = dir.Path() / "corrupt";
    std::filesystem::create_directories(corrupt);
    const std::string garbage(4096, 'x');
    // 4096 bytes of 'x' where the record file goes. The test then checks that the bytes are left
    // exactly as written.
    dir.Write("corrupt/record.db", garbage);
    RecordStore store;
    std::string error;
    EXPECT_FALSE(store.Open(corrupt, &error));
    EXPECT_NE(error.find("record.db"), std::string::npos) << error;
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(test::FileBytes(corrupt / "record.db"), garbage);
    std::vector<LiveForecast> none;
    // After a refused open the store stays closed, and a write to it fails.
    EXPECT_FALSE(store.AddLiveDraw(Draw("20261211011", "1,2,3"), 1, none));

    // A data directory that cannot be made (a file is in the way).
    dir.Write("file", "x");
    error.clear();
    // The path runs through a regular file, so the data directory can't be created and the open
    // must fail with a reason.
    EXPECT_FALSE(store.Open(dir.Path() / "file" / "data", &error));
    EXPECT_FALSE(error.empty());

    // A directory the user may not write to (root may write anywhere).
    if (geteuid() != 0) {
        const auto locked = dir.Path() / "locked";
        std::filesystem::create_directories(locked);
        // Mode 0500 gives the owner read and execute but not write, so the store can't create its
        // file there.
        chmod(locked.c_str(), 0500);
        error.clear();
        EXPECT_FALSE(store.Open(locked, &error));
        EXPECT_FALSE(error.empty());
        // Write permission is given back, so the directory can be removed with the rest of the
        // temp tree.
        chmod(locked.c_str(), 0700);
    }
}

// A database file at path made by the statements given (in rollback-journal mode, so
// that a switch to write-ahead logging would change its header).
void MakeDatabase(const std::filesystem::path& path, const std::string& statements) {
    std::string error;
    auto database =
        SqliteDatabase::Open(path.string(), SqliteDatabase::Mode::kReadWriteCreate, &error);
    // ASSERT_* in a void helper returns from the helper only. The calling test continues, with the
    // failure recorded.
    ASSERT_TRUE(database) << error;
    ASSERT_TRUE(database->Execute(statements)) << database->LastError();
}

// The first release's schema: no application_id.
constexpr const char* kFirstReleaseSchema = R"(
CREATE TABLE draws(period TEXT PRIMARY KEY, draw_time TEXT NOT NULL, numbers TEXT NOT NULL,
  seen_at INTEGER NOT NULL);
CREATE TABLE forecasts(id INTEGER PRIMARY KEY, plan_kind TEXT NOT NULL,
  plan_name TEXT NOT NULL, period_count INTEGER NOT NULL, first_period TEXT NOT NULL,
  last_period TEXT NOT NULL, forecast TEXT NOT NULL, issued_at INTEGER NOT NULL,
  issued_text TEXT NOT NULL, chance_outcomes INTEGER NOT NULL,
  outcome INTEGER NOT NULL DEFAULT 0, hit_period TEXT NOT NULL DEFAULT '',
  hit_numbers TEXT NOT NULL DEFAULT '', decided_at INTEGER NOT NULL DEFAULT 0,
  UNIQUE(plan_kind, plan_name, period_count, first_period, forecast));
CREATE INDEX forecasts_issued ON forecasts(issued_at);
INSERT INTO draws VALUES('20261211001', '2026-12-11 08:40:00', '1,2,3', 1);
PRAGMA user_version=1;
)";

TEST(RecordStore, AFileNotOursOrNewerIsReadOnlyAndLeftByteForByte) {
    TempDir dir;
    // The target of the "link" case. Its bytes are compared before and after every case, so no
    // open may write through a link.
    const auto other = dir.Path() / "other.sqlite";
    MakeDatabase(other, "CREATE TABLE mine(x); PRAGMA user_version=7;");
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& file)> make;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"foreign",
         [](const auto& file) {
             MakeDatabase(file, "CREATE TABLE mine(x); PRAGMA user_version=7;");
         },
         "record.db: not a record (another SQLite database)"},
        {"foreign-version-0", [](const auto& file) { MakeDatabase(file, "CREATE TABLE mine(x);"); },
         "record.db: not a record (another SQLite database)"},
        {"foreign-version-1",
         [](const auto& file) {
             // The first release's tables plus a table of someone else's make a file the store
             // still treats as foreign.
             MakeDatabase(file, std::string(kFirstReleaseSchema) + "CREATE TABLE mine(x);");
         },
         "record.db: not a record (another SQLite database)"},
        {"newer",
         [](const auto& file) {
             // A file that carries the record's application id but a user_version above the
             // store's own is refused as newer, not read.
             MakeDatabase(file, std::string(kFirstReleaseSchema) +
                                    "PRAGMA application_id=1447842371; PRAGMA user_version=3;");
         },
         "record.db: a record written by a newer version of the program (schema 3)"},
        {"text", [](const auto& file) { std::ofstream(file) << std::string(4096, 'x'); },
         "record.db: not a record (file is not a database)"},
        {"link", [&](const auto& file) { std::filesystem::create_symlink(other, file); },
         "record.db: not a record (another SQLite database)"},
        {"dangling",
         [&](const auto& file) { std::filesystem::create_symlink(dir.Path() / "nowhere", file); },
         "record.db: not a record (a link to a file that does not exist)"},
        {"directory", [](const auto& file) { std::filesystem::create_directories(file); },
         "record.db: not a record (not a regular file)"},
    };
    for (const Case& c : cases) {
        const auto data = dir.Path() / c.name;
        std::filesystem::create_directories(data);
        const auto file = data / kRecordFileName;
        c.make(file);
        // is_regular_file follows links, so the "link" case counts as regular and its bytes are
        // read through the link. A directory and a dangling link have no bytes to compare.
        const bool regular = std::filesystem::is_regular_file(file);
        const std::string before = regular ? test::FileBytes(file) : "";
        const std::string otherBefore = test::FileBytes(other);
        RecordStore store;
        std::string error;
        EXPECT_FALSE(store.Open(data, &error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        // A refused file is reported as unusable and not as busy.
        EXPECT_FALSE(store.OpenBusy()) << c.name;
        if (regular) {
            EXPECT_TRUE(test::FileBytes(file) == before) << c.name << " was changed";
        }
        EXPECT_TRUE(test::FileBytes(other) == otherBefore) << c.name << " changed the linked file";
        // No -wal file may appear, so a refused open never switches the file into write-ahead
        // logging.
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "nowhere")) << c.name;
    }
}

// A forecast of the first release's record: 大 for 002, issued after 001, open.
constexpr const char* kFirstReleaseForecast = R"(
INSERT INTO forecasts(id, plan_kind, plan_name, period_count, first_period, last_period,
  forecast, issued_at, issued_text, chance_outcomes)
  VALUES(7, '和值大小', '和值大小', 1, '20261211002', '20261211002', '大', 1,
  '2026-12-11 08:40:05', 108);
)";

TEST(RecordStore, ASchema1RecordIsBroughtToSchema2WithItsRowsUnknown) {
    TempDir dir;
    // The first release's file without application_id, and a later one with it.
    const struct {
        const char* name;
        std::string statements;
    } cases[] = {
        {"unmarked", std::string(kFirstReleaseSchema) + kFirstReleaseForecast},
        {"marked", std::string(kFirstReleaseSchema) + kFirstReleaseForecast +
                       "CREATE INDEX forecasts_open ON forecasts(id) WHERE outcome = 0;"
                       "PRAGMA application_id=1447842371;"},
    };
    for (const auto& c : cases) {
        const auto data = dir.Path() / c.name;
        std::filesystem::create_directories(data);
        MakeDatabase(data / kRecordFileName, c.statements);
        {
            RecordStore store;
            std::string error;
            ASSERT_TRUE(store.Open(data, &error)) << c.name << ": " << error;
            const std::vector<StoredDraw> draws = store.NewestDraws(-1).value();
            ASSERT_EQ(draws.size(), 1u) << c.name;
            EXPECT_EQ(draws[0].period, "20261211001");
            EXPECT_EQ(draws[0].numbers, "1,2,3");
            // Rows carried over from schema 1 have no class, so they are read back as kUnknown.
            EXPECT_EQ(draws[0].drawClass, DrawClass::kUnknown) << c.name;
            std::vector<LiveForecast> kept = store.Forecasts().value();
            ASSERT_EQ(kept.size(), 1u) << c.name;
            EXPECT_EQ(kept[0].id, 7) << "ids are kept";
            EXPECT_EQ(kept[0].drawClass, DrawClass::kUnknown);
            EXPECT_EQ(kept[0].issuedText, "2026-12-11 08:40:05");
            // A real 002 does not decide the old forecast; an unknown one does, and the
            // honest record still counts nothing of it.
            std::vector<LiveForecast> none;
            // A real 002 "6,6,6" would be big, but the forecast is of the unknown class, so it
            // stays open.
            ASSERT_TRUE(store.AddLiveDraw(Draw("20261211002", "6,6,6"), 2, none));
            EXPECT_EQ(store.Forecasts().value()[0].outcome, ForecastOutcome::kOpen) << c.name;
            // An unknown-class 002 "6,6,5" sums to 17 and hits the old 大 forecast. Tallies stay
            // empty for that class too.
            ASSERT_TRUE(store.AddDraws({Draw("20261211002", "6,6,5", DrawClass::kUnknown)}, 3));
            kept = store.Forecasts().value();
            EXPECT_EQ(kept[0].outcome, ForecastOutcome::kHit) << c.name;
            EXPECT_EQ(kept[0].hitNumbers, "6,6,5");
            EXPECT_TRUE(store.Tallies(0).value().empty()) << c.name;
        }
        std::string error;
        auto raw = SqliteDatabase::Open((data / kRecordFileName).string(),
                                        SqliteDatabase::Mode::kReadWrite, &error);
        ASSERT_TRUE(raw) << error;
        EXPECT_EQ(raw->QueryInteger("PRAGMA application_id"), kRecordApplicationId) << c.name;
        EXPECT_EQ(raw->QueryInteger("PRAGMA user_version"), 2) << c.name;
        // The pattern matches any table set aside under a schema1 name, plus the two index names.
        // A count of 2 means no such table is left and both indexes exist.
        EXPECT_EQ(raw->QueryInteger("SELECT count(*) FROM sqlite_schema WHERE name LIKE "
                                    "'%schema1' OR name IN ('forecasts_issued','forecasts_open')"),
                  2)
            << c.name << ": the old tables are gone, the indexes made anew";
        // The three draws are 001 (unknown), 002 real and 002 unknown.
        EXPECT_EQ(raw->QueryInteger("SELECT count(*) FROM draws"), 3) << c.name;
        RecordStore again;
        EXPECT_TRUE(again.Open(data, &error)) << c.name << ": " << error;
        // A second open leaves the single forecast as it is, so the migration does not run again
        // on a schema 2 file.
        EXPECT_EQ(again.Forecasts().value().size(), 1u) << c.name << ": migrated once";
    }
}

// A migration that fails half-way leaves the record's schema 1 and rows as they were.
TEST(RecordStore, AMigrationThatFailsLeavesSchema1AsItWas) {
    TempDir dir;
    // A table in the way of setting the old draws aside.
    MakeDatabase(dir.Path() / kRecordFileName,
                 std::string(kFirstReleaseSchema) + kFirstReleaseForecast +
                     "CREATE TABLE draws_schema1(x); PRAGMA application_id=1447842371;");
    RecordStore store;
    std::string error;
    EXPECT_FALSE(store.Open(dir.Path(), &error));
    EXPECT_NE(error.find("cannot write the record"), std::string::npos) << error;
    auto raw = SqliteDatabase::Open((dir.Path() / kRecordFileName).string(),
                                    SqliteDatabase::Mode::kReadWrite, &error);
    ASSERT_TRUE(raw) << error;
    // user_version still 1, the draw and forecast 7 still present, and draws still with its four
    // schema 1 columns: the migration's steps were rolled back together.
    EXPECT_EQ(raw->QueryInteger("PRAGMA user_version"), 1);
    EXPECT_EQ(raw->QueryInteger("SELECT count(*) FROM draws WHERE period='20261211001'"), 1);
    EXPECT_EQ(raw->QueryInteger("SELECT count(*) FROM forecasts WHERE id=7"), 1);
    EXPECT_EQ(raw->QueryInteger("SELECT count(*) FROM pragma_table_info('draws')"), 4)
        << "the old draws table, untouched";
}

// Writes live draws with one forecast each, period after period, for ever; reports each
// committed write on the pipe.
[[noreturn]] void WriteForEver(const std::filesystem::path& data, int first, int writeEnd) {
    // Runs in a forked child. Each failure ends the process with its own exit code through _exit,
    // which skips atexit handlers and the test framework's teardown in the child.
    RecordStore store;
    std::string error;
    if (!store.Open(data, &error)) _exit(2);
    for (int i = first;; ++i) {
        // For example i = 5 gives 1000005, whose digits after the first are "000005", so the
        // period is "2026000005". Distinct i give distinct periods.
        const std::string period = "2026" + std::to_string(1000000 + i).substr(1);
        std::vector<LiveForecast> issued = {Forecast(period, 1, i % 2 ? "大" : "小", i)};
        if (!store.AddLiveDraw(Draw(period, "1,2,3"), i, issued)) _exit(3);
        // A byte goes on the pipe only after AddLiveDraw returned true, so the parent counts
        // committed writes. A negative writeEnd turns reporting off.
        if (writeEnd >= 0 && write(writeEnd, "w", 1) != 1) _exit(4);
    }
}

// Every forecast stored has the draw it was issued after: a write is whole or absent.
void ExpectWholeWrites(const std::filesystem::path& data) {
    std::string error;
    auto database = SqliteDatabase::Open((data / "record.db").string(),
                                         SqliteDatabase::Mode::kReadWrite, &error);
    ASSERT_TRUE(database) << error;
    // integrity_check must answer the single row "ok".
    SqliteStatement check = database->Prepare("PRAGMA integrity_check");
    ASSERT_EQ(check.Next(), SqliteStatement::Step::kRow);
    EXPECT_EQ(check.Text(0), "ok");
    SqliteStatement counts =
        database->Prepare("SELECT (SELECT count(*) FROM draws), (SELECT count(*) FROM forecasts)");
    ASSERT_EQ(counts.Next(), SqliteStatement::Step::kRow);
    // Every write here adds one draw and one forecast, so equal counts mean no write left one
    // without the other.
    EXPECT_EQ(counts.Integer(0), counts.Integer(1));
}

TEST(RecordStore, AWriterKilledAtAnyMomentLeavesWholeTransactions) {
    TempDir dir;
    const auto data = dir.Path() / "data";
    // Each round's child starts 1000 numbers after the last, so its periods stay clear of earlier
    // rounds as long as a child commits fewer than 1000 writes before the kill.
    int next = 1;
    for (int round = 0; round < 20; ++round) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child keeps only the write end of the pipe.
            close(progress[0]);
            // WriteForEver never returns, so the child never runs on into the parent's code below.
            WriteForEver(data, next, progress[1]);
        }
        // With the parent's write end closed, a child that dies early makes read return 0, which
        // fails the assertion instead of blocking forever.
        close(progress[1]);
        // Kill after a varying number of committed writes, so the kill lands at ever
        // other moments of a write.
        const int finished = round % 5 + 1;
        char mark;
        for (int i = 0; i < finished; ++i) ASSERT_EQ(read(progress[0], &mark, 1), 1);
        kill(child, SIGKILL);
        close(progress[0]);
        int status = 0;
        // The child is reaped before the file is checked, so nothing is still writing it.
        waitpid(child, &status, 0);
        next += 1000;
        ExpectWholeWrites(data);
    }
    RecordStore store;
    std::string error;
    ASSERT_TRUE(store.Open(data, &error)) << error;
    // Each round waited for at least one committed write, so the 20 rounds leave at least 20
    // draws.
    EXPECT_GE(store.DrawCount().value(), 20 * 1 + 0);
}

TEST(RecordStore, TwoProgramsOnOneFileBothWriteEverything) {
    TempDir dir;
    const auto data = dir.Path() / "data";
    {
        RecordStore store;
        std::string error;
        // The parent's store creates the file and is closed before forking, so neither child
        // inherits an open connection.
        ASSERT_TRUE(store.Open(data, &error)) << error;
    }
    constexpr int kWrites = 200;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            RecordStore store;
            std::string error;
            if (!store.Open(data, &error)) _exit(2);
            for (int i = 0; i < kWrites; ++i) {
                // Child 0 uses 1 to 200 and child 1 uses 10001 to 10200, so the two children never
                // write the same period.
                const int n = c * 10000 + i + 1;
                const std::string period = "2026" + std::to_string(1000000 + n).substr(1);
                std::vector<LiveForecast> issued = {Forecast(period, 1, "大", n)};
                // A write that fails under the other child's lock ends the child with code 3,
                // which fails the exit check below.
                if (!store.AddLiveDraw(Draw(period, "1,2,3"), n, issued)) _exit(3);
            }
            _exit(0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Both children must exit normally with 0, which they do only after all 200 of their
        // writes succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    RecordStore store;
    std::string error;
    ASSERT_TRUE(store.Open(data, &error)) << error;
    // Every write of both children is present: 400 draws and 400 forecasts.
    EXPECT_EQ(store.DrawCount(), 2 * kWrites);
    EXPECT_EQ(store.Forecasts().value().size(), 2u * kWrites);
    ExpectWholeWrites(data);
}

}  // namespace
}  // namespace veltra
