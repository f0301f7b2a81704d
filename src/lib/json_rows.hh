#pragma once
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace dafrel {

// Appends `bytes` as a JSON string: UTF-8 kept as it is, each invalid sequence replaced by
// U+FFFD, quotes, backslashes and control characters escaped.
void append_json_string(std::string& out, std::string_view bytes);

// How one statement's rows are written as JSON objects: members in ascending byte order of their
// names, and for a name used twice the rightmost column's value. Made once per statement.
class JsonRowLayout {
  public:
    explicit JsonRowLayout(sqlite3_stmt* statement);

    // Appends the statement's current row as one object.
    void append_row(std::string& out, sqlite3_stmt* statement) const;

  private:
    struct Member {
        std::string key;  // the name written as a JSON string, with its colon
        int column;
    };
    std::vector<Member> m_members;
};

}  // namespace dafrel
