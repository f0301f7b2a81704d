#include "db_verify.hh"

#include "command_error.hh"
#include "sqlite_handles.hh"
#include "utf8_text.hh"

namespace dafrel {
namespace {

// `sql` stepped once; null when it yields no row. Throws SQLite's text on failure.
StatementPtr first_row(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        throw CommandError(sqlite3_errmsg(db));
    }
    StatementPtr statement(raw);
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) return nullptr;
    if (rc != SQLITE_ROW) throw CommandError(sqlite3_errmsg(db));
    return statement;
}

}  // namespace

void verify_database_file(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqlitePtr db(raw);  // closed on every path out
    if (rc != SQLITE_OK) throw CommandError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(raw, 5000);

    {
        StatementPtr check = first_row(raw, "PRAGMA integrity_check");
        auto text =
            check ? reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)) : nullptr;
        std::string message = utf8_lossy(text ? text : "");
        if (message != "ok") throw CommandError("backup integrity check failed: " + message);
    }
    // Only a file of this program has the table; the count itself is not needed.
    first_row(raw, "SELECT COUNT(*) FROM invoices");
}

}  // namespace dafrel
