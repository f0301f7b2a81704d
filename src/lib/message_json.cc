/*
 * Guards the JSON parser for front-end messages. A quick scan counts bracket depth before any
 * parsing, and a NUL byte after the value is refused with an error shaped like the parser's own.
 * parse_message throws, while try_parse_message returns nullopt on the same refusals.
 */
#include "message_json.hh"

#include <algorithm>
#include <stdexcept>

namespace dafrel {

bool nests_deeper_than(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth > limit) return true;
                break;
            case ']':
            case '}':
                // Stray closers never drive the depth below zero, so unbalanced text is still
                // scanned and then left to the parser.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

namespace {

// The parser's own refusal of text after the value, at the NUL byte.
[[noreturn]] void refuse_text_after_nul(std::string_view text, std::size_t nul) {
    std::size_t line_start = text.rfind('\n', nul);
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    // The fields are position, column and lines read: a NUL at index 5 after one newline at index
    // 2 gives position 6, column 3 and line count 1.
    nlohmann::detail::position_t at{
        nul + 1, nul + 1 - line_start,
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + nul, '\n'))};
    throw Json::parse_error::create(
        101, at, "syntax error while parsing value - unexpected '<U+0000>'; expected end of input",
        nullptr);
}

}  // namespace

Json parse_message(std::string_view text) {
    if (nests_deeper_than(text, max_message_depth)) {
        throw std::invalid_argument(std::string(too_deep_text));
    }
    Json message = Json::parse(text);
    // A NUL inside a string or before the value's end already failed the parse.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        refuse_text_after_nul(text, nul);
    }
    return message;
}

std::optional<Json> try_parse_message(std::string_view text) {
    if (nests_deeper_than(text, max_message_depth)) return std::nullopt;
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    Json message = Json::parse(text, nullptr, false);
    if (message.is_discarded()) return std::nullopt;
    return message;
}

}  // namespace dafrel
