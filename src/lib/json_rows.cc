/*
 * Writes SQLite result rows as JSON text directly, without building a JSON tree for each row. A
 * JsonRowLayout is made once per prepared statement: it sorts the column names and pre-escapes
 * each one as a key with its colon. Then append_row walks those keys for every stepped row and
 * converts each column by its runtime SQLite type. Strings go through append_json_string, which
 * replaces invalid UTF-8 before escaping.
 */
#include "json_rows.hh"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "command_args.hh"
#include "utf8_text.hh"

namespace dafrel {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Bytes of plain ASCII text that need no escape, counted from `at`.
std::size_t plain_run(std::string_view bytes, std::size_t at) {
    std::size_t end = at;
    while (end < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[end]);
        // Stops at control bytes, at the two characters JSON must escape, and at any non-ASCII
        // byte, which the caller then copies one byte at a time.
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
        ++end;
    }
    return end - at;
}

void append_escaped(std::string& out, std::string_view valid) {
    for (std::size_t at = 0; at < valid.size();) {
        std::size_t run = plain_run(valid, at);
        if (run > 0) {
            out.append(valid.data() + at, run);
            at += run;
            continue;
        }
        auto c = static_cast<unsigned char>(valid[at]);
        ++at;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex_digits[c >> 4];
                    out += hex_digits[c & 0xF];
                } else {
                    // A byte of a multi-byte character: already checked as valid UTF-8.
                    out += static_cast<char>(c);
                }
        }
    }
}

void append_integer(std::string& out, sqlite3_int64 value) {
    // 24 bytes hold any int64 in decimal (19 digits plus a sign is 20), so to_chars cannot run out
    // of room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_column(std::string& out, sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            append_integer(out, sqlite3_column_int64(statement, column));
            return;
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(statement, column);
            // The tree's own number writer, so a REAL reads back exactly as it did before.
            out += std::isfinite(value) ? Json(value).dump() : "null";
            return;
        }
        case SQLITE_TEXT: {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
            append_json_string(out, {text ? text : "", size});
            return;
        }
        case SQLITE_BLOB:
            // The bytes themselves never leave the host.
            out += "\"<blob ";
            append_integer(out, sqlite3_column_bytes(statement, column));
            out += " bytes>\"";
            return;
        // NULL and any other type are written as null.
        default:
            out += "null";
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
    out += '"';
    if (is_valid_utf8(bytes)) {
        append_escaped(out, bytes);
    } else {
        // Invalid bytes are replaced first, so append_escaped only ever sees valid UTF-8 and may
        // copy high bytes as they are.
        append_escaped(out, utf8_lossy(bytes));
    }
    out += '"';
}

JsonRowLayout::JsonRowLayout(sqlite3_stmt* statement) {
    // Ascending byte order of the decoded names; a later column of the same name wins.
    std::map<std::string, int> columns;
    int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        // Names are made valid UTF-8 before they key the map, so two raw names that decode alike
        // also collapse into one member.
        columns[utf8_lossy(name ? name : "")] = i;
    }
    // Keys are escaped once here instead of on every row.
    m_members.reserve(columns.size());
    for (const auto& [name, column] : columns) {
        std::string key;
        append_json_string(key, name);
        key += ':';
        m_members.push_back({std::move(key), column});
    }
}

void JsonRowLayout::append_row(std::string& out, sqlite3_stmt* statement) const {
    out += '{';
    bool first = true;
    for (const Member& member : m_members) {
        if (!first) out += ',';
        first = false;
        out += member.key;
        append_column(out, statement, member.column);
    }
    out += '}';
}

}  // namespace dafrel
