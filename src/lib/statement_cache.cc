/*
 * Keeps one connection's prepared statements in a least-recently-used cache keyed by SQL text. A
 * hash map owns each statement and holds an iterator into a list ordered by use, newest at the
 * front. On a miss, get compiles the text, refusing a second statement, and evicts the oldest
 * entry once capacity is reached. clear finalises everything and must run before the connection
 * closes.
 */
#include "statement_cache.hh"

#include <limits>

#include "command_error.hh"

namespace dafrel {

StatementPtr StatementCache::compile_single(const std::string& sql) {
    // sqlite3_prepare_v3 takes the length as an int, so longer text cannot be passed.
    if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw CommandError("string or blob too big");
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &raw, &tail) != SQLITE_OK) {
        throw CommandError(sqlite3_errmsg(m_db));
    }
    StatementPtr statement(raw);

    // Anything after the first statement must compile to nothing (blanks, comments, semicolons).
    const char* end = sql.data() + sql.size();
    if (tail && tail < end) {
        sqlite3_stmt* rest_raw = nullptr;
        // The tail is compiled only to learn whether it holds a statement: a null result means it
        // held only blanks, comments or semicolons.
        if (sqlite3_prepare_v2(m_db, tail, static_cast<int>(end - tail), &rest_raw, nullptr) !=
            SQLITE_OK) {
            throw CommandError(sqlite3_errmsg(m_db));
        }
        StatementPtr rest(rest_raw);
        if (rest) throw CommandError("Multiple statements provided");
    }
    return statement;
}

sqlite3_stmt* StatementCache::get(const std::string& sql) {
    if (auto found = m_entries.find(sql); found != m_entries.end()) {
        // splice moves the hit to the front without invalidating the iterator stored in its Entry.
        m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
        return found->second.statement.get();
    }
    StatementPtr statement = compile_single(sql);
    // Text holding no statement is not cached, so it compiles again on every call.
    if (!statement) return nullptr;
    if (m_entries.size() >= capacity) {
        // Erasing the entry finalises the oldest statement, so a pointer returned earlier for that
        // text is no longer usable.
        m_entries.erase(m_recency.back());
        m_recency.pop_back();
    }
    m_recency.push_front(sql);
    sqlite3_stmt* raw = statement.get();
    m_entries.emplace(sql, Entry{std::move(statement), m_recency.begin()});
    return raw;
}

void StatementCache::clear() {
    m_entries.clear();
    m_recency.clear();
}

}  // namespace dafrel
