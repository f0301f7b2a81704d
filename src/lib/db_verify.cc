#include "db_verify.hh"

#include <vector>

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

// Opening a WAL-mode file, even read-only, creates its -wal and -shm beside it; the check removes
// the ones it made, so a checked stick or backup folder is left as it was.
class CompanionFiles {
  public:
    explicit CompanionFiles(const std::string& path) {
        for (const char* suffix : {"-wal", "-shm"}) {
            if (!platform::path_exists(path + suffix)) m_made_here.push_back(path + suffix);
        }
    }
    void remove_new_ones() const {
        for (const std::string& companion : m_made_here) platform::remove_file(companion);
    }

  private:
    std::vector<std::string> m_made_here;
};

void check_database(const std::string& path) {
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

}  // namespace

void verify_database_file(const std::string& path) {
    // SQLite would wait for ever opening a FIFO, holding every later ordered command.
    platform::require_regular_file(path);
    CompanionFiles companions(path);
    try {
        check_database(path);
    } catch (...) {
        companions.remove_new_ones();
        throw;
    }
    companions.remove_new_ones();
}

}  // namespace dafrel
