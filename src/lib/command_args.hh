#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command_outcome.hh"
#include "command_table.hh"

namespace dafrel {

// Arguments of one call, read and converted against the command's entry before its body runs.
class CommandArgs {
  public:
    using Value = std::variant<std::string, std::uint64_t, bool, Json, std::vector<std::uint8_t>>;

    // Reads every key of the entry in order; throws CommandError with the argument text on the
    // first key that is missing (but an optional value) or of the wrong type. Keys not in the
    // entry are ignored.
    static CommandArgs read(const CommandEntry& entry, const Json& args);

    const std::string& text(std::string_view key) const;
    std::uint64_t number(std::string_view key) const;
    bool boolean(std::string_view key) const;
    const Json& params(std::string_view key) const;
    // An optional value: null when the call left it out.
    const Json& json(std::string_view key) const;
    const std::vector<std::uint8_t>& bytes(std::string_view key) const;

  private:
    const Value& at(std::string_view key) const;
    std::map<std::string, Value, std::less<>> m_values;
};

// How a JSON value is named in a type-mismatch reason, e.g. "integer `5`".
std::string describe_json_value(const Json& value);

}  // namespace dafrel
