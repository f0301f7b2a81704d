/*
 * Reads summary facts from a database file and runs a time-limited quick check of it, each on a
 * read-only connection of its own from open_to_read, after requiring a regular file. step_once
 * prepares and steps once, keeping the statement alive so its row can still be read. row_of
 * insists on that row and turns any other result into a CommandError with SQLite's text.
 * check_database_briefly installs a progress handler that interrupts the check at a deadline, then
 * sorts the outcome into "ok", "damaged" or "unfinished", and throws for anything else.
 */
#include "db_file_reads.hh"

#include <chrono>

#include "command_error.hh"
#include "db_verify.hh"
#include "platform/files.hh"
#include "utf8_text.hh"

namespace dafrel {
namespace {

using Clock = std::chrono::steady_clock;

// rc is the prepare code when preparing failed, otherwise the code of the single step.
struct Stepped {
    StatementPtr statement;
    int rc;
};

// Prepares and steps `sql` once; the statement stays for reading its row.
Stepped step_once(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StatementPtr statement(raw);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement.get());
    return {std::move(statement), rc};
}

// A NULL column, such as MAX over an empty table, becomes JSON null; any other value is read as a
// 64-bit integer.
Json column_or_null(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return nullptr;
    return sqlite3_column_int64(statement, column);
}

// The text is copied into a std::string before the statement can move on or be finalised.
Json text_or_null(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return nullptr;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

// One row, or SQLite's text.
StatementPtr row_of(sqlite3* db, const char* sql) {
    Stepped stepped = step_once(db, sql);
    // SQLITE_DONE, meaning no row, throws here too, just as a failed prepare or step does.
    if (stepped.rc != SQLITE_ROW) throw CommandError(sqlite3_errmsg(db));
    return std::move(stepped.statement);
}

// Extended result codes keep the primary code in their low 8 bits, so an extended corruption code
// still counts as damage.
bool is_damage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Json check_answer(std::string_view state, std::string message) {
    return Json{{"state", state}, {"message", std::move(message)}};
}

}  // namespace

Json read_database_facts(const std::string& path) {
    platform::require_regular_file(path);
    SqlitePtr db = open_to_read(path);
    StatementPtr sales = row_of(db.get(), "SELECT COUNT(*) FROM invoices");
    // The last invoice is the newest one rung, wherever its number comes from (a linked till's
    // numbers stand above the main till's); a file without times tells the highest number alone.
    Stepped newest = step_once(db.get(),
                               "SELECT MAX(number), created_at FROM invoices WHERE created_at = "
                               "(SELECT MAX(created_at) FROM invoices)");
    Json last_at = nullptr;
    StatementPtr last;
    // When it compiles, this aggregate without GROUP BY answers exactly one row. Any other code,
    // such as a file lacking created_at, falls back to the plain maximum and leaves
    // last_invoice_at null.
    if (newest.rc == SQLITE_ROW) {
        last = std::move(newest.statement);
        last_at = text_or_null(last.get(), 1);
    } else {
        last = row_of(db.get(), "SELECT MAX(number) FROM invoices");
    }
    // The count's statement still holds the row that row_of stepped to, so its column is read only
    // now.
    Json facts = {{"sales", sqlite3_column_int64(sales.get(), 0)},
                  {"last_invoice", column_or_null(last.get(), 0)},
                  {"last_invoice_at", last_at},
                  {"users", nullptr}};
    // Files of the first versions have no users yet.
    StatementPtr has_users = row_of(
        db.get(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'users'");
    // A count of 0 means the file has no users table, and "users" stays null.
    if (sqlite3_column_int64(has_users.get(), 0) > 0) {
        StatementPtr users = row_of(db.get(), "SELECT COUNT(*) FROM users");
        facts["users"] = sqlite3_column_int64(users.get(), 0);
    }
    return facts;
}

Json check_database_briefly(const std::string& path, std::uint64_t max_ms) {
    platform::require_regular_file(path);
    SqlitePtr db = open_to_read(path);
    // The deadline lives on this frame, and the handler reads it through the pointer passed below.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(max_ms);
    // Asked every few thousand steps; a nonzero answer interrupts the check.
    sqlite3_progress_handler(
        db.get(), 4096,
        [](void* until) {
            // A nonzero return makes the running sqlite3_step stop with SQLITE_INTERRUPT.
            return Clock::now() >= *static_cast<const Clock::time_point*>(until) ? 1 : 0;
        },
        const_cast<Clock::time_point*>(&deadline));
    // The argument 1 limits the answer to one row: "ok", or the first problem found.
    Stepped stepped = step_once(db.get(), "PRAGMA quick_check(1)");
    if (stepped.rc == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stepped.statement.get(), 0));
        // A null text becomes the empty string, which is not "ok" and so reports "damaged".
        std::string message = utf8_lossy(text ? text : "");
        return check_answer(message == "ok" ? "ok" : "damaged", message);
    }
    std::string message = sqlite3_errmsg(db.get());
    // An interrupted check is "unfinished" and carries SQLite's interrupt text as its message.
    if ((stepped.rc & 0xff) == SQLITE_INTERRUPT) return check_answer("unfinished", message);
    if (is_damage(stepped.rc)) return check_answer("damaged", message);
    throw CommandError(message);
}

}  // namespace dafrel
