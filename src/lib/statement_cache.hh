#pragma once
#include <list>
#include <string>
#include <unordered_map>

#include "sqlite_handles.hh"

namespace dafrel {

// Compiled statements of one connection, kept by SQL text so the backend's repeated statements
// compile once. The least recently used one is finalised when the cache is full.
class StatementCache {
  public:
    static constexpr std::size_t capacity = 256;

    explicit StatementCache(sqlite3* db) : m_db(db) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The compiled statement of `sql`, or nullptr when it holds no statement at all. Throws
    // CommandError for a compile error or for a second statement after the first.
    sqlite3_stmt* get(const std::string& sql);

    // Finalises every statement (before the connection closes).
    void clear();

    std::size_t size() const { return m_entries.size(); }

  private:
    struct Entry {
        StatementPtr statement;
        std::list<std::string>::iterator recency;
    };

    StatementPtr compile_single(const std::string& sql);

    sqlite3* m_db;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_recency;  // front = most recently used
};

}  // namespace dafrel
