// A small wrapper over SQLite's C API: a connection, prepared statements with bound
// values, and transactions that roll back unless committed. Failures are results.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace veltra {

class SqliteStatement;

class SqliteDatabase {
  public:
    enum class Mode { kReadWriteCreate, kReadWrite, kReadOnly };

    // Opens (or, in kReadWriteCreate, creates) the database file. On failure the
    // result is empty and *error says why (SQLite's own words, with the file named).
    static std::optional<SqliteDatabase> Open(const std::string& path, Mode mode,
                                              std::string* error);

    SqliteDatabase(SqliteDatabase&&) noexcept = default;
    SqliteDatabase& operator=(SqliteDatabase&&) noexcept = default;

    // Runs one or more statements that return no rows. False on failure (LastError).
    bool Execute(std::string_view sql);
    // Prepares one statement; an empty statement (IsValid false) on failure.
    SqliteStatement Prepare(std::string_view sql);

    // How long a statement waits for another connection's lock before failing busy.
    void SetBusyTimeout(int milliseconds);
    // The first column of the first row of one query ("PRAGMA user_version",
    // "SELECT count(*) FROM t"), or nothing when it fails or returns no row.
    std::optional<int64_t> QueryInteger(std::string_view sql);

    std::string LastError() const;
    // The last failure was another connection's lock (busy or locked): the same
    // statement may succeed later.
    bool LastFailureBusy() const;
    sqlite3* Handle() const { return connection.get(); }

  private:
    explicit SqliteDatabase(sqlite3* handle);
    struct Closer {
        void operator()(sqlite3* handle) const;
    };
    std::unique_ptr<sqlite3, Closer> connection;
};

class SqliteStatement {
  public:
    enum class Step { kRow, kDone, kError };

    SqliteStatement() = default;
    SqliteStatement(SqliteStatement&&) noexcept = default;
    SqliteStatement& operator=(SqliteStatement&&) noexcept = default;

    bool IsValid() const { return statement != nullptr; }

    // Parameters are numbered from 1, as in SQL's "?1". Texts are copied.
    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& BindNull(int index);

    Step Next();
    // Runs the statement to its end; true when it finished without error.
    bool Run();
    // Clears the bound values and rewinds, so the statement can run again.
    void Reset();

    // Columns of the current row, numbered from 0.
    int64_t Integer(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

  private:
    friend class SqliteDatabase;
    explicit SqliteStatement(sqlite3_stmt* handle);
    struct Finalizer {
        void operator()(sqlite3_stmt* handle) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> statement;
};

// BEGIN IMMEDIATE on construction (so a writer takes the write lock at once and waits
// out the busy timeout there), ROLLBACK on destruction unless Commit succeeded.
class SqliteTransaction {
  public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // False when BEGIN failed (busy, read-only, I/O): nothing may be written then.
    bool IsOpen() const { return open; }
    bool Commit();

  private:
    SqliteDatabase& database;
    bool open = false;
};

}  // namespace veltra
