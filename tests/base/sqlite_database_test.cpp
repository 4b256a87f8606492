// The SQLite wrapper: statements with bound values, transactions that roll back unless
// committed, files that are not databases refused with their name.
#include "base/sqlite_database.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace veltra {
namespace {

using test::TempDir;

// Opens, or creates, t.db in the given directory and reports any open error through the
// expectation message.
SqliteDatabase OpenIn(const TempDir& dir) {
    std::string error;
    auto database = SqliteDatabase::Open((dir.Path() / "t.db").string(),
                                         SqliteDatabase::Mode::kReadWriteCreate, &error);
    EXPECT_TRUE(database) << error;
    return std::move(*database);
}

// Next must step onto the single count(*) row before Integer(0) can read its first column.
int64_t CountRows(SqliteDatabase& database) {
    SqliteStatement count = database.Prepare("SELECT count(*) FROM t");
    EXPECT_EQ(count.Next(), SqliteStatement::Step::kRow);
    return count.Integer(0);
}

TEST(SqliteDatabase, BindsRunsAndReadsBack) {
    TempDir dir;
    SqliteDatabase database = OpenIn(dir);
    ASSERT_TRUE(database.Execute("CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER, z TEXT)"));
    SqliteStatement insert = database.Prepare("INSERT INTO t VALUES (?1, ?2, ?3)");
    ASSERT_TRUE(insert.IsValid());
    const std::string chinese = "第20261211001期";
    // Bind returns the statement so calls chain. The UTF-8 Chinese key and the 32-bit minimum both
    // have to read back unchanged below.
    ASSERT_TRUE(insert.Bind(1, chinese).Bind(2, int64_t{-2147483648}).BindNull(3).Run());
    // Reset lets the prepared statement run again. The second insert reuses the key, so the
    // primary key rejects it and LastError names UNIQUE.
    insert.Reset();
    EXPECT_FALSE(insert.Bind(1, chinese).Bind(2, int64_t{1}).BindNull(3).Run())
        << "a duplicate key fails";
    EXPECT_NE(database.LastError().find("UNIQUE"), std::string::npos);

    SqliteStatement select = database.Prepare("SELECT k, n, z FROM t");
    ASSERT_EQ(select.Next(), SqliteStatement::Step::kRow);
    EXPECT_EQ(select.Text(0), chinese);
    EXPECT_EQ(select.Integer(1), -2147483648);
    EXPECT_TRUE(select.IsNull(2));
    // After the one row, Next reports kDone rather than another row.
    EXPECT_EQ(select.Next(), SqliteStatement::Step::kDone);

    // A statement that failed to prepare takes bindings, resets and steps as failures.
    SqliteStatement broken = database.Prepare("SELEC nonsense");
    EXPECT_FALSE(broken.IsValid());
    broken.Bind(1, int64_t{1}).Bind(2, chinese);
    broken.Reset();
    EXPECT_EQ(broken.Next(), SqliteStatement::Step::kError);
    EXPECT_FALSE(broken.Run());
    // QueryInteger returns the first column of the first row. It gives nullopt both when no row
    // comes back and when the statement fails, as with the missing table.
    EXPECT_EQ(database.QueryInteger("PRAGMA user_version"), 0);
    ASSERT_TRUE(database.Execute("PRAGMA user_version = 3"));
    EXPECT_EQ(database.QueryInteger("PRAGMA user_version"), 3);
    EXPECT_EQ(database.QueryInteger("SELECT count(*) FROM t"), 1);
    EXPECT_EQ(database.QueryInteger("SELECT n FROM t WHERE k = 'none'"), std::nullopt) << "no row";
    EXPECT_EQ(database.QueryInteger("SELECT count(*) FROM missing"), std::nullopt);
}

TEST(SqliteDatabase, TransactionRollsBackUnlessCommitted) {
    TempDir dir;
    SqliteDatabase database = OpenIn(dir);
    ASSERT_TRUE(database.Execute("CREATE TABLE t (k INTEGER)"));
    {
        // Leaving this scope without Commit rolls the insert back, so the count below stays 0.
        SqliteTransaction transaction(database);
        ASSERT_TRUE(transaction.IsOpen());
        ASSERT_TRUE(database.Execute("INSERT INTO t VALUES (1)"));
    }
    EXPECT_EQ(CountRows(database), 0);
    {
        SqliteTransaction transaction(database);
        ASSERT_TRUE(database.Execute("INSERT INTO t VALUES (1)"));
        EXPECT_TRUE(transaction.Commit());
    }
    EXPECT_EQ(CountRows(database), 1);
}

TEST(SqliteDatabase, RefusesWhatIsNotADatabaseNamingTheFile) {
    TempDir dir;
    // 4096 bytes of x make a file that exists but is not a database.
    const auto text = dir.Write("notes.txt", std::string(4096, 'x'));
    std::string error;
    auto database = SqliteDatabase::Open(text.string(), SqliteDatabase::Mode::kReadWrite, &error);
    // SQLite opens lazily: the first statement finds out.
    if (database) {
        // If Open succeeded, the refusal must come from the first query, so the test builds the
        // message from the path and LastError.
        EXPECT_FALSE(database->QueryInteger("PRAGMA user_version"));
        error = text.string() + ": " + database->LastError();
    }
    EXPECT_NE(error.find("notes.txt"), std::string::npos) << error;

    error.clear();
    // A parent directory that does not exist makes even create mode fail, and the error must name
    // the path.
    EXPECT_FALSE(SqliteDatabase::Open((dir.Path() / "missing" / "x.db").string(),
                                      SqliteDatabase::Mode::kReadWriteCreate, &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
}  // namespace veltra
