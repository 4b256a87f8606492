// The SQLite wrapper: thin, owning handles and results instead of return codes.
#include "base/sqlite_database.h"

#include <sqlite3.h>

namespace veltra {

void SqliteDatabase::Closer::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* handle) const {
    sqlite3_finalize(handle);
}

SqliteDatabase::SqliteDatabase(sqlite3* handle) : connection(handle) {}

std::optional<SqliteDatabase> SqliteDatabase::Open(const std::string& path, Mode mode,
                                                   std::string* error) {
    // NOMUTEX gives the connection no lock of its own, so one connection must not be used by two
    // threads at once.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case Mode::kReadWriteCreate:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case Mode::kReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::kReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
    }
    sqlite3* handle = nullptr;
    // A failed open can still hand back a handle that carries the message. It is closed either
    // way, and sqlite3_errstr words the code only when no handle came back.
    const int status = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (status != SQLITE_OK) {
        *error = path + ": " + (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(status));
        sqlite3_close_v2(handle);
        return std::nullopt;
    }
    // With extended result codes, sqlite3_errcode can return values like SQLITE_BUSY_SNAPSHOT,
    // which is why LastFailureBusy masks to the low byte.
    sqlite3_extended_result_codes(handle, 1);
    return SqliteDatabase(handle);
}

bool SqliteDatabase::Execute(std::string_view sql) {
    // sqlite3_exec needs a terminated text.
    const std::string text(sql);
    // No error-message pointer is passed, so the text of a failure is read afterwards through
    // LastError.
    return sqlite3_exec(connection.get(), text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStatement SqliteDatabase::Prepare(std::string_view sql) {
    sqlite3_stmt* handle = nullptr;
    // The explicit length means sql need not be terminated. The null tail means any text after the
    // first statement is ignored.
    if (sqlite3_prepare_v2(connection.get(), sql.data(), static_cast<int>(sql.size()), &handle,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(handle);
        // The empty statement makes Next report kError instead of stepping a null handle.
        return SqliteStatement();
    }
    return SqliteStatement(handle);
}

void SqliteDatabase::SetBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(connection.get(), milliseconds);
}

std::optional<int64_t> SqliteDatabase::QueryInteger(std::string_view sql) {
    SqliteStatement query = Prepare(sql);
    // The statement is finalized when query goes out of scope; rows after the first are never
    // stepped.
    if (!query.IsValid() || query.Next() != SqliteStatement::Step::kRow) return std::nullopt;
    return query.Integer(0);
}

std::string SqliteDatabase::LastError() const { return sqlite3_errmsg(connection.get()); }

bool SqliteDatabase::LastFailureBusy() const {
    // For example, SQLITE_BUSY_SNAPSHOT is 5 | (2 << 8) = 517, and masking it gives 5,
    // SQLITE_BUSY.
    const int primary = sqlite3_errcode(connection.get()) & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SqliteStatement::SqliteStatement(sqlite3_stmt* handle) : statement(handle) {}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    sqlite3_bind_int64(statement.get(), index, value);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so the view may end right
    // after Bind.
    sqlite3_bind_text(statement.get(), index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    sqlite3_bind_null(statement.get(), index);
    return *this;
}

SqliteStatement::Step SqliteStatement::Next() {
    if (!statement) return Step::kError;
    switch (sqlite3_step(statement.get())) {
        case SQLITE_ROW:
            return Step::kRow;
        case SQLITE_DONE:
            return Step::kDone;
        // Every other code, SQLITE_BUSY included, is kError; LastError and LastFailureBusy on the
        // connection tell which it was.
        default:
            return Step::kError;
    }
}

bool SqliteStatement::Run() {
    Step step = Next();
    while (step == Step::kRow) step = Next();
    return step == Step::kDone;
}

void SqliteStatement::Reset() {
    // A statement whose preparation failed holds no handle: nothing to rewind.
    if (!statement) return;
    sqlite3_reset(statement.get());
    // sqlite3_reset keeps bindings. Clearing them returns every parameter to NULL, so a value from
    // the previous run cannot carry into the next.
    sqlite3_clear_bindings(statement.get());
}

int64_t SqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(statement.get(), column);
}

std::string SqliteStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement.get(), column);
    // A NULL column has no text and reads as an empty string here; IsNull tells the two apart.
    if (!text) return {};
    // The length is taken after the text, as SQLite requires, and zero bytes inside the value are
    // kept.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement.get(), column)));
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement.get(), column) == SQLITE_NULL;
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database)
    : database(database), open(database.Execute("BEGIN IMMEDIATE")) {}

SqliteTransaction::~SqliteTransaction() {
    // Runs when Commit was never called or COMMIT failed; the result of ROLLBACK is not checked.
    if (open) database.Execute("ROLLBACK");
}

bool SqliteTransaction::Commit() {
    if (!open) return false;
    if (!database.Execute("COMMIT")) return false;  // still open: the destructor rolls back
    open = false;
    return true;
}

}  // namespace veltra
