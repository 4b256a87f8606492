#include "appserver/draw_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

DrawRow Draw(const std::string& period, const std::string& numbers) {
    DrawRow row;
    row.tag = "jlk3";
    row.period = period;
    row.drawTime = period.substr(0, 4) + "-" + period.substr(4, 2) + "-" + period.substr(6, 2) +
                   " 08:30:00";
    row.numbers = numbers;
    row.seed = std::to_string(DrawImport::DerivedSeed(period, numbers));
    return row;
}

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
        const DrawStore::AddResult added =
            store->Add({Draw("20261211001", "1,2,3"), Draw("20261211001", "1,2,3"),
                        Draw("20261211001", "1,1,1"), Draw("20261211002", "6,6,6")},
                       "test", 1797000000);
        ASSERT_TRUE(added.ok) << added.error;
        EXPECT_EQ(added.outcomes,
                  (std::vector<DrawStore::Outcome>{DrawStore::Outcome::kNew,
                                                   DrawStore::Outcome::kAlreadyStored,
                                                   DrawStore::Outcome::kConflict,
                                                   DrawStore::Outcome::kNew}));
        EXPECT_EQ(added.storedNumbers[2], "1,2,3");
    }
    // Opened again: the same rows, the schema as made.
    std::optional<DrawStore> again = DrawStore::Open(path, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Count(), 2);
    EXPECT_EQ(again->IntegrityCheck(), "ok");
    EXPECT_EQ(again->Recent(1).front(), Draw("20261211002", "6,6,6"));
    std::optional<SqliteDatabase> raw =
        SqliteDatabase::Open(path, SqliteDatabase::Mode::ReadOnly, error);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->UserVersion(), DrawStore::kSchemaVersion);
    SqliteStatement mode = raw->Prepare("PRAGMA journal_mode");
    ASSERT_EQ(mode.Next(), SqliteStatement::Step::Row);
    EXPECT_EQ(mode.Text(0), "wal");
}

TEST(DrawStore, RefusesFilesThatAreNoStoreAndLeavesThemAlone) {
    test::TempDir dir;
    std::string error;
    const std::filesystem::path text = dir.Write("notes.txt", "period,time\nnot a database\n");
    const std::filesystem::path other = dir.Path() / "other.sqlite";
    const std::filesystem::path newer = dir.Path() / "newer.sqlite";
    {
        std::optional<SqliteDatabase> db =
            SqliteDatabase::Open(other.string(), SqliteDatabase::Mode::ReadWriteCreate, error);
        ASSERT_TRUE(db && db->Execute("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x')"));
        ASSERT_TRUE(DrawStore::Open(newer.string(), &error)) << error;
        std::optional<SqliteDatabase> store =
            SqliteDatabase::Open(newer.string(), SqliteDatabase::Mode::ReadWrite, error);
        ASSERT_TRUE(store && store->Execute("PRAGMA user_version = 99"));
    }
    const std::filesystem::path locked = dir.Write("locked.sqlite", "");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const bool root = geteuid() == 0;
    struct Case {
        std::filesystem::path path;
        const char* error;
    };
    const std::vector<Case> cases = {
        {text, "notes.txt: not a draw store (file is not a database)"},
        {other, "other.sqlite: not a draw store (another SQLite database)"},
        {newer, "newer.sqlite: a draw store of a newer version (schema 99)"},
        {dir.Path(), "not a draw store (not a regular file)"},
        {dir.Path() / "no" / "such.sqlite", "such.sqlite: cannot open the draw store"},
    };
    for (const Case& c : cases) {
        const std::string before = std::filesystem::is_regular_file(c.path) ? Bytes(c.path) : "";
        EXPECT_FALSE(DrawStore::Open(c.path.string(), &error)) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (std::filesystem::is_regular_file(c.path)) {
            EXPECT_EQ(Bytes(c.path), before) << c.path;
        }
        EXPECT_FALSE(std::filesystem::exists(c.path.string() + "-wal")) << c.path;
    }
    if (!root) {
        EXPECT_FALSE(DrawStore::Open(locked.string(), &error));
        EXPECT_NE(error.find("locked.sqlite: cannot open the draw store (Permission denied)"),
                  std::string::npos)
            << error;
    }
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
    const StoreDrawSource source(std::move(*reader), DrawTimetable(), zone, clock, 100);
    const int64_t now = 1796995500;  // 2026-12-11 21:25:00 in Beijing

    EXPECT_EQ(source.Newest(now), (DrawRow{"jlk3", "", "", "", ""}));
    EXPECT_TRUE(source.Recent(now, 50).empty());
    ASSERT_TRUE(writer->Add({Draw("20261210082", "1,1,2"), Draw("20261211001", "1,2,3"),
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
    CivilTime day;
    day.year = 2026, day.month = 12, day.day = 11;
    EXPECT_EQ(Periods(source.OnDate(now, day)),
              (std::vector<std::string>{"20261211002", "20261211001"}));
    day.day = 9;
    EXPECT_TRUE(source.OnDate(now, day).empty());
    ASSERT_TRUE(writer->Add({Draw("20261211003", "6,6,6")}, "test", now).ok);
    clock.uptime = INT32_MAX - 10;  // the counter wraps in between
    EXPECT_EQ(source.Newest(now).period, "20261211003");
    ASSERT_TRUE(writer->Add({Draw("20261211004", "1,1,1")}, "test", now).ok);
    clock.uptime = INT32_MIN + 50;
    EXPECT_EQ(source.Newest(now).period, "20261211003");
    clock.uptime = INT32_MIN + 89;
    EXPECT_EQ(source.Newest(now).period, "20261211004");
    // The coming period is the timetable's, whatever the store holds.
    EXPECT_EQ(source.Coming(now), (DrawRow{"jlk3", "20261211079", "2026-12-11 21:30:00", "", ""}));
}

TEST(DrawTimetable, ComingPeriodAndItsTexts) {
    const FixedOffsetZone zone(kLotteryDay.zone.seconds);
    const int64_t midnight = 1796918400;  // 2026-12-11 00:00:00 in Beijing
    struct Case {
        const char* timetable;
        int64_t secondOfDay;
        const char* period;
        const char* drawTime;
    };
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
    EXPECT_EQ(DrawTimetable().ScheduleText(), "jlk3| |82| |08:30:00| |22:00:00| |600");
    EXPECT_EQ(DrawTimetable().Description(), "每天 82 期，08:30 至 22:00 每 10 分钟开奖一次（北京时间）。");
    EXPECT_EQ(DrawTimetable::Parse("09:00,90,3", &error)->Description(),
              "每天 3 期，09:00 至 09:03 每 1 分钟 30 秒开奖一次（北京时间）。");
    // The simulator's texts, as the server has always sent them.
    EXPECT_EQ(AppServiceConfig{}.scheduleNote, "每天 82 期，08:30 至 22:00 每 10 分钟开奖一次。");
    EXPECT_EQ(DrawTimetable().DemoScheduleText(20), "jlk3| |82| || || |20");
    EXPECT_EQ(DrawTimetable().DemoDescription(20), "演示模式：每 20 秒开奖一次，每天 82 期。");
    // The command-line text reads back into the same day.
    for (const char* text : {"08:30,600,82", "00:00:30,20,999"}) {
        EXPECT_EQ(DrawTimetable::Parse(text, &error)->Text(), text);
    }
    for (const char* bad : {"", "08:30,600", "08:30,600,82,1", "24:00,600,82", "08:30,0,82",
                            "08:30,600,0", "08:30,600,1000", "23:00,600,10", "08:30,6x,82"}) {
        EXPECT_FALSE(DrawTimetable::Parse(bad, &error)) << bad;
    }
}

}  // namespace
}  // namespace veltra
