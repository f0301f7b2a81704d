/*
 * Recognises a bare transaction rollback by scanning the text by hand: leading blanks, ROLLBACK in
 * any case, an optional TRANSACTION, then nothing but blanks and semicolons.
 */
#include "sql_text.hh"

#include <cctype>

namespace dafrel {
namespace {

void skip_blanks(std::string_view& s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
}

// Consumes the word only when it is followed by the end, a blank or a semicolon, so "ROLLBACKS"
// does not match.
bool take_word(std::string_view& s, std::string_view upper_word) {
    if (s.size() < upper_word.size()) return false;
    for (std::size_t i = 0; i < upper_word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(s[i])) != upper_word[i]) return false;
    }
    std::string_view rest = s.substr(upper_word.size());
    if (!rest.empty() && !std::isspace(static_cast<unsigned char>(rest.front())) &&
        rest.front() != ';') {
        return false;
    }
    s = rest;
    return true;
}

}  // namespace

bool is_plain_rollback(std::string_view sql) {
    skip_blanks(sql);
    if (!take_word(sql, "ROLLBACK")) return false;
    skip_blanks(sql);
    if (take_word(sql, "TRANSACTION")) skip_blanks(sql);
    while (!sql.empty() && sql.front() == ';') {
        sql.remove_prefix(1);
        skip_blanks(sql);
    }
    // Example: "rollback to sp1" leaves "to sp1" and answers false, while " Rollback ;; " answers
    // true.
    return sql.empty();
}

}  // namespace dafrel
