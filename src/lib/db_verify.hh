#pragma once
#include <string>

namespace dafrel {

// Checks that a file is a sound database of this program: it opens read-only, passes SQLite's
// integrity check and has an invoices table. Throws CommandError with the reason.
void verify_database_file(const std::string& path);

}  // namespace dafrel
