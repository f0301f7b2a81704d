#pragma once
#include <string>

#include "sqlite_handles.hh"

namespace dafrel {

// Checks that a file is a sound database of this program: it opens read-only, passes SQLite's
// integrity check and has an invoices table. Throws CommandError with the reason.
void verify_database_file(const std::string& path);

// Opens a database file read-only on a connection of its own, creating nothing (a file without
// companions as immutable). Throws CommandError with SQLite's text.
SqlitePtr open_to_read(const std::string& path);

}  // namespace dafrel
