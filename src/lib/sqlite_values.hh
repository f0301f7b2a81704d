#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "command_args.hh"

namespace dafrel {

// One bound parameter. Never a blob: no parameter is bound as one.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

SqlValue json_to_sql_value(const Json& value);
std::vector<SqlValue> json_to_sql_values(const Json& params);

// Throws CommandError when `given` values do not match a statement's `needed` parameters.
void check_parameter_count(std::size_t given, std::size_t needed);

// Binds ?1..?n in order; throws CommandError when the count differs from the statement's.
void bind_sql_values(sqlite3* db, sqlite3_stmt* statement, const std::vector<SqlValue>& values);

}  // namespace dafrel
