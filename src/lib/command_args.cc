/*
 * Reads a call's JSON arguments against a command's table entry and keeps them as typed values by
 * key. CommandArgs::read walks the entry's keys in order and hands each found value to convert,
 * which checks its JSON kind and range for its ArgType. Each failing reason is thrown as an
 * ArgFailure, and read rewraps it into one CommandError naming the key and the command. The
 * accessors then fetch a key and take the variant alternative its type produced.
 */
#include "command_args.hh"

#include <algorithm>
#include <limits>

#include "base64_text.hh"
#include "command_error.hh"
#include "platform/files.hh"

namespace dafrel {
namespace {

// The longest wait a caller may ask for; anything longer waits this long.
constexpr std::uint64_t longest_wait_ms = 24 * 3600 * 1000;

// Carries only the reason; read adds the key and the command before it reaches the page.
struct ArgFailure {
    std::string reason;
};

std::string_view expected_name(ArgType type) {
    switch (type) {
        case ArgType::text:
        case ArgType::path:
        case ArgType::payload:
            return "a string";
        case ArgType::port:
        case ArgType::status:
            return "u16";
        case ArgType::id:
        case ArgType::timeout_ms:
            return "u64";
        case ArgType::boolean:
            return "a boolean";
        case ArgType::params:
            return "a sequence";
        case ArgType::bytes:
            return "a sequence or base64 text";
        case ArgType::optional_value:
            return "a value";
    }
    // Reached only for a value outside the enumerators.
    return "a value";
}

[[noreturn]] void fail_type(const Json& value, std::string_view expected) {
    throw ArgFailure{"invalid type: " + describe_json_value(value) + ", expected " +
                     std::string(expected)};
}

[[noreturn]] void fail_value(const Json& value, std::string_view expected) {
    throw ArgFailure{"invalid value: " + describe_json_value(value) + ", expected " +
                     std::string(expected)};
}

std::uint64_t read_unsigned(const Json& value, std::uint64_t max, std::string_view expected) {
    if (value.is_number_integer()) {
        // A negative number is held as a signed integer, so it is refused here before
        // get<uint64_t> could wrap it into a huge value.
        if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0) {
            fail_value(value, expected);
        }
        auto n = value.get<std::uint64_t>();
        // Example: a port of 70000 exceeds 65535 and fails as "invalid value: integer `70000`,
        // expected u16".
        if (n > max) fail_value(value, expected);
        return n;
    }
    // Floats, strings and every other kind land here, so 5.0 is a type error even where 5 would
    // pass.
    fail_type(value, expected);
}

const std::string& read_text(const Json& value) {
    if (!value.is_string()) fail_type(value, expected_name(ArgType::text));
    const auto& text = value.get_ref<const std::string&>();
    // A C string would end at the NUL and silently mean something shorter.
    if (text.find('\0') != std::string::npos) {
        throw ArgFailure{
            "invalid value: a string holding a NUL byte, expected a string without NUL bytes"};
    }
    return text;
}

CommandArgs::Value convert(const Json& value, ArgType type) {
    switch (type) {
        case ArgType::text:
            return read_text(value);
        case ArgType::path: {
            const std::string& path = read_text(value);
            // The program's own check, answered in its fixed text like the window rules.
            if (!platform::is_absolute_path(path)) {
                // Thrown as CommandError, not ArgFailure, so read's catch lets it through and the
                // page gets the fixed text without the key or the command.
                throw CommandError(std::string(relative_path_text));
            }
            return path;
        }
        case ArgType::payload:
            if (!value.is_string()) fail_type(value, expected_name(type));
            // Copied as is, unlike text: NUL bytes are kept.
            return value.get<std::string>();
        case ArgType::port:
        case ArgType::status:
            return read_unsigned(value, std::numeric_limits<std::uint16_t>::max(), "u16");
        case ArgType::id:
            return read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64");
        case ArgType::timeout_ms:
            // Any u64 is accepted and then clamped; for example, 100000000 becomes 86400000.
            return std::min(read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64"),
                            longest_wait_ms);
        case ArgType::boolean:
            if (!value.is_boolean()) fail_type(value, expected_name(type));
            return value.get<bool>();
        case ArgType::params:
            if (!value.is_array()) fail_type(value, expected_name(type));
            // Kept as the whole JSON array; its elements are not checked here.
            return value;
        case ArgType::bytes: {
            // Pages send base64 text: a large file as an array of numbers takes seconds to cross.
            if (value.is_string()) {
                auto decoded = decode_base64(value.get_ref<const std::string&>());
                if (!decoded) throw ArgFailure{"invalid value: text that is not base64"};
                return std::move(*decoded);
            }
            if (!value.is_array()) fail_type(value, expected_name(type));
            std::vector<std::uint8_t> bytes;
            bytes.reserve(value.size());
            // Each element must be an integer from 0 to 255. A failing element aborts the whole
            // argument with its own reason, naming u8.
            for (const auto& element : value) {
                bytes.push_back(static_cast<std::uint8_t>(read_unsigned(element, 255, "u8")));
            }
            return bytes;
        }
        case ArgType::optional_value:
            // Any JSON value, null included, is kept when the key is present.
            return value;
    }
    throw ArgFailure{"unknown argument type"};
}

}  // namespace

// Strings are dumped with their quotes and escapes, while arrays and maps are named without their
// contents. Example: true gives "boolean `true`".
std::string describe_json_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "boolean `" + value.dump() + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case Json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case Json::value_t::string:
            return "string " + value.dump();
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "value";
    }
}

CommandArgs CommandArgs::read(const CommandEntry& entry, const Json& args) {
    CommandArgs result;
    for (const ArgEntry& arg : entry.args) {
        std::string key(arg.key);
        try {
            // An args value that is not an object makes every key count as missing.
            auto it = args.is_object() ? args.find(key) : args.end();
            if (it == args.end() && arg.type == ArgType::optional_value) {
                // A missing optional value is stored as JSON null, so json() still finds the key.
                result.m_values.emplace(key, Json(nullptr));
                continue;
            }
            if (it == args.end()) {
                // The first missing key stops reading, and later keys are not checked.
                throw ArgFailure{"command " + std::string(entry.name) + " missing required key " +
                                 key};
            }
            result.m_values.emplace(key, convert(*it, arg.type));
        } catch (const ArgFailure& failure) {
            throw CommandError("invalid args `" + key + "` for command `" +
                               std::string(entry.name) + "`: " + failure.reason);
        }
    }
    return result;
}

const CommandArgs::Value& CommandArgs::at(std::string_view key) const {
    auto it = m_values.find(key);
    // Only keys in the command's entry are ever stored, so asking for another one is a
    // CommandError rather than a default.
    if (it == m_values.end()) throw CommandError("argument " + std::string(key) + " was not read");
    return it->second;
}

const std::string& CommandArgs::text(std::string_view key) const {
    // std::get throws std::bad_variant_access when the key's type produced another alternative,
    // such as asking text() for a port.
    return std::get<std::string>(at(key));
}
std::uint64_t CommandArgs::number(std::string_view key) const {
    return std::get<std::uint64_t>(at(key));
}
bool CommandArgs::boolean(std::string_view key) const { return std::get<bool>(at(key)); }
const Json& CommandArgs::params(std::string_view key) const { return std::get<Json>(at(key)); }
const Json& CommandArgs::json(std::string_view key) const { return std::get<Json>(at(key)); }
const std::vector<std::uint8_t>& CommandArgs::bytes(std::string_view key) const {
    return std::get<std::vector<std::uint8_t>>(at(key));
}

}  // namespace dafrel
