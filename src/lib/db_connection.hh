#pragma once
#include <memory>
#include <optional>
#include <string>

#include "sqlite_handles.hh"
#include "sqlite_values.hh"
#include "statement_cache.hh"

namespace dafrel {

// The program's one database connection with its statement cache. Not thread-safe: only the
// holder of DbState's lock touches it.
class DbConnection {
  public:
    // Opens or creates the file (URI names allowed, SQLite's own mutex off, busy time-out
    // 5000 ms) and applies the connection pragmas. Throws CommandError with SQLite's text.
    static std::unique_ptr<DbConnection> open(const std::string& path);

    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Executes one statement that yields no row.
    void run(const std::string& sql, const std::vector<SqlValue>& values);
    // Runs one statement and answers its rows as a JSON array of objects, written as text.
    std::string all(const std::string& sql, const std::vector<SqlValue>& values);
    // The path of the open database file.
    std::string file_name() const;

    // Finalises the statements and closes; the error text when SQLite refuses the close.
    std::optional<std::string> close();

    sqlite3* handle() const { return m_db.get(); }

  private:
    explicit DbConnection(SqlitePtr db);

    // While a transaction SQLite ended on its own waits for the backend's ROLLBACK, every other
    // statement is refused; true when `sql` is that ROLLBACK (nothing is left to roll back).
    bool acknowledges_lost_transaction(const std::string& sql);
    // The cached statement of `sql`; nullptr (after checking that no value was given) when the
    // text holds no statement.
    sqlite3_stmt* compile(const std::string& sql, std::size_t value_count);
    // Steps once; true when a row is ready. Notes a transaction ended by the failure.
    bool step(sqlite3_stmt* statement);

    SqlitePtr m_db;
    StatementCache m_statements;
    // A failed statement made SQLite roll the backend's open transaction back by itself.
    bool m_transaction_lost = false;
};

// Writes a compact copy of the database file at `live` to `path` through a connection of its own
// that only reads (one read transaction). Throws CommandError with SQLite's text.
void vacuum_file_into(const std::string& live, const std::string& path);

// The fixed text of statements refused after SQLite ended a transaction on its own.
inline constexpr std::string_view transaction_lost_text =
    "أُلغيت المعاملة بعد خطأ؛ أرسل ROLLBACK أولًا";

}  // namespace dafrel
