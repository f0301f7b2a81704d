#include "db_verify.hh"

#include <cctype>
#include <string>

#include "command_error.hh"
#include "platform/files.hh"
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

// A file URI of the path, every byte but the plain ones percent-encoded.
std::string file_uri(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// How the check opens the file. With no -wal or -shm beside it the file alone is the database,
// and it is opened as immutable: nothing is created or deleted beside it, so a file on a stick
// mounted read-only is checked as well as a writable one (a WAL-mode file would otherwise need a
// -shm made beside it). With companions there, SQLite reads them as they are.
struct OpenName {
    std::string name;
    int flags;
};

OpenName open_name(const std::string& path) {
    // A rollback journal beside it may be hot: the file alone would then be read half-written.
    bool alone = !platform::path_exists(path + "-wal") && !platform::path_exists(path + "-shm") &&
                 !platform::path_exists(path + "-journal");
    if (!alone) return {path, SQLITE_OPEN_READONLY};
    return {file_uri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI};
}

void check_database(const std::string& path) {
    SqlitePtr db = open_to_read(path);
    sqlite3* raw = db.get();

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

}  // namespace

SqlitePtr open_to_read(const std::string& path) {
    OpenName open = open_name(path);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(open.name.c_str(), &raw, open.flags, nullptr);
    SqlitePtr db(raw);  // closed on every path out
    if (rc != SQLITE_OK) throw CommandError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

void verify_database_file(const std::string& path) {
    // SQLite would wait for ever opening a FIFO, holding every later ordered command.
    platform::require_regular_file(path);
    check_database(path);
}

}  // namespace dafrel
