#include "db_connection.hh"

#include "command_error.hh"
#include "json_rows.hh"
#include "sql_text.hh"

namespace dafrel {
namespace {

constexpr int open_flags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int busy_timeout_ms = 5000;

constexpr const char* connection_pragmas[] = {
    "PRAGMA foreign_keys = ON;",
    "PRAGMA journal_mode = WAL;",
    "PRAGMA synchronous = FULL;",
};

constexpr std::string_view returned_results_text =
    "Execute returned results - did you mean to call query?";

void apply_connection_pragmas(sqlite3* db) {
    for (const char* sql : connection_pragmas) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
            throw CommandError(sqlite3_errmsg(db));
        }
        StatementPtr statement(raw);
        // The journal mode answers with a row; it is not needed.
        int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw CommandError(sqlite3_errmsg(db));
    }
}

}  // namespace

DbConnection::DbConnection(SqlitePtr db) : m_db(std::move(db)), m_statements(m_db.get()) {}

DbConnection::~DbConnection() = default;

std::unique_ptr<DbConnection> DbConnection::open(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, open_flags, nullptr);
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) throw CommandError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(raw, busy_timeout_ms);
    apply_connection_pragmas(raw);
    return std::unique_ptr<DbConnection>(new DbConnection(std::move(db)));
}

bool DbConnection::acknowledges_lost_transaction(const std::string& sql) {
    if (!m_transaction_lost) return false;
    if (!is_plain_rollback(sql)) throw CommandError(std::string(transaction_lost_text));
    m_transaction_lost = false;
    return true;
}

sqlite3_stmt* DbConnection::compile(const std::string& sql, std::size_t value_count) {
    sqlite3_stmt* statement = m_statements.get(sql);
    if (!statement) check_parameter_count(value_count, 0);
    return statement;
}

bool DbConnection::step(sqlite3_stmt* statement) {
    sqlite3* db = m_db.get();
    bool transaction_open = !sqlite3_get_autocommit(db);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    std::string text = sqlite3_errmsg(db);
    // Some failures (ROLLBACK conflict clauses and triggers, I/O, full disk) end the whole
    // transaction; the backend still believes it is open, so its later statements must not
    // commit one by one.
    if (transaction_open && sqlite3_get_autocommit(db) &&
        !is_plain_rollback(sqlite3_sql(statement))) {
        m_transaction_lost = true;
    }
    throw CommandError(text);
}

void DbConnection::run(const std::string& sql, const std::vector<SqlValue>& values) {
    if (acknowledges_lost_transaction(sql)) return;
    sqlite3_stmt* statement = compile(sql, values.size());
    if (!statement) return;
    StatementUse use(statement);
    bind_sql_values(m_db.get(), statement, values);
    if (step(statement)) throw CommandError(std::string(returned_results_text));
}

std::string DbConnection::all(const std::string& sql, const std::vector<SqlValue>& values) {
    const std::string empty = "[]";
    if (acknowledges_lost_transaction(sql)) return empty;
    sqlite3_stmt* statement = compile(sql, values.size());
    if (!statement) return empty;
    StatementUse use(statement);
    bind_sql_values(m_db.get(), statement, values);
    if (!step(statement)) return empty;
    // Laid out after the first step: a schema change recompiles the statement inside it.
    JsonRowLayout layout(statement);
    std::string rows = "[";
    do {
        if (rows.size() > 1) rows += ',';
        layout.append_row(rows, statement);
    } while (step(statement));
    rows += ']';
    return rows;
}

std::string DbConnection::file_name() const {
    const char* name = sqlite3_db_filename(m_db.get(), "main");
    return name ? name : "";
}

void vacuum_file_into(const std::string& live, const std::string& path) {
    sqlite3* raw = nullptr;
    // Never creates: a file gone since it was opened fails instead of copying an empty database.
    // Read-write although it only reads (VACUUM INTO takes a read transaction): SQLite copies
    // through a read-only connection several times slower and less compactly.
    int rc =
        sqlite3_open_v2(live.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) throw CommandError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3_busy_timeout(raw, busy_timeout_ms);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, "VACUUM INTO ?1", -1, &statement, nullptr) != SQLITE_OK) {
        throw CommandError(sqlite3_errmsg(raw));
    }
    StatementPtr vacuum(statement);
    sqlite3_bind_text(statement, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) != SQLITE_DONE) throw CommandError(sqlite3_errmsg(raw));
}

std::optional<std::string> DbConnection::close() {
    m_statements.clear();
    int rc = sqlite3_close_v2(m_db.release());
    if (rc != SQLITE_OK) return std::string(sqlite3_errstr(rc));
    return std::nullopt;
}

}  // namespace dafrel
