#pragma once
#include <cstdint>
#include <string>

#include "command_outcome.hh"

namespace dafrel {

// What a database file of this program holds, read on a connection of its own without changing
// it: {"users": count or null before users existed, "sales": count, "last_invoice": the number of
// the newest invoice or null, "last_invoice_at": its time or null}. Throws CommandError with
// SQLite's text.
Json read_database_facts(const std::string& path);

// SQLite's quick check of a file, stopped after `max_ms`: {"state": "ok" | "damaged" |
// "unfinished", "message": the first problem, or SQLite's text}. A file too damaged to be read
// is "damaged"; any other failure throws CommandError with SQLite's text.
Json check_database_briefly(const std::string& path, std::uint64_t max_ms);

}  // namespace dafrel
