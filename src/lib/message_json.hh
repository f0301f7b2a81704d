#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "command_args.hh"

namespace dafrel {

// Deepest nesting of arrays and objects a front end's message may have. Deeper text is refused
// before it is parsed: copying, printing and freeing a value recurse once per level, so a few
// hundred thousand levels would end the process.
inline constexpr std::size_t max_message_depth = 64;

inline constexpr std::string_view too_deep_text = "message nested deeper than 64 levels";

// True when arrays and objects in the JSON text nest deeper than `limit`; brackets inside
// strings do not count. Text that is not JSON is left to the parser.
bool nests_deeper_than(std::string_view text, std::size_t limit);

// Parses one message; throws std::invalid_argument with too_deep_text when it nests too deeply,
// and the parser's error when it is not one JSON value alone. Text after the value is refused,
// after a NUL byte too: the parser would take the NUL for the end and drop what follows.
Json parse_message(std::string_view text);

// The same reading for a front end that answers every refusal alike: nullopt when refused.
std::optional<Json> try_parse_message(std::string_view text);

}  // namespace dafrel
