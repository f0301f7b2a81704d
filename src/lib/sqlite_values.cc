/*
 * Converts JSON parameters into SqlValue variants and binds them to a prepared SQLite statement by
 * position. json_to_sql_values converts the elements in order. bind_sql_values first checks their
 * count against the statement's parameter count. It then binds each value at index i+1 through the
 * Binder visitor, and the first failed bind becomes a CommandError carrying the connection's
 * message.
 */
#include "sqlite_values.hh"

#include <algorithm>
#include <limits>

#include "command_error.hh"

namespace dafrel {
namespace {

// Visitor for std::visit over SqlValue; index is SQLite's 1-based parameter position.
struct Binder {
    sqlite3_stmt* statement;
    int index;

    int operator()(std::nullptr_t) const { return sqlite3_bind_null(statement, index); }
    int operator()(std::int64_t value) const { return sqlite3_bind_int64(statement, index, value); }
    int operator()(double value) const { return sqlite3_bind_double(statement, index, value); }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on the vector
    // outliving the statement's use.
    int operator()(const std::string& value) const {
        return sqlite3_bind_text64(statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
};

}  // namespace

SqlValue json_to_sql_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return nullptr;
        case Json::value_t::boolean:
            // SQLite has no boolean type, so true and false bind as 1 and 0.
            return std::int64_t{value.get<bool>() ? 1 : 0};
        case Json::value_t::number_integer:
            return value.get<std::int64_t>();
        case Json::value_t::number_unsigned: {
            auto n = value.get<std::uint64_t>();
            // An unsigned value above INT64_MAX, such as 18446744073709551615, becomes a double
            // instead of wrapping to a negative integer.
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return static_cast<std::int64_t>(n);
            }
            return static_cast<double>(n);
        }
        case Json::value_t::number_float:
            return value.get<double>();
        case Json::value_t::string:
            return value.get<std::string>();
        default:
            // Arrays and objects travel as compact JSON; objects keep their names sorted.
            return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::vector<SqlValue> json_to_sql_values(const Json& params) {
    std::vector<SqlValue> values;
    values.reserve(params.size());
    for (const auto& param : params) values.push_back(json_to_sql_value(param));
    return values;
}

void check_parameter_count(std::size_t given, std::size_t needed) {
    if (given == needed) return;
    // Counting stops one past the statement's parameters.
    std::size_t got = std::min(given, needed + 1);
    throw CommandError("Wrong number of parameters passed to query. Got " + std::to_string(got) +
                       ", needed " + std::to_string(needed));
}

void bind_sql_values(sqlite3* db, sqlite3_stmt* statement, const std::vector<SqlValue>& values) {
    // The count is checked before anything is bound, so a mismatch leaves the statement's bindings
    // untouched.
    check_parameter_count(values.size(),
                          static_cast<std::size_t>(sqlite3_bind_parameter_count(statement)));
    for (std::size_t i = 0; i < values.size(); ++i) {
        int rc = std::visit(Binder{statement, static_cast<int>(i + 1)}, values[i]);
        if (rc != SQLITE_OK) throw CommandError(sqlite3_errmsg(db));
    }
}

}  // namespace dafrel
