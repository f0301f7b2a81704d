#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dafrel {

// Standard base64 with its padding; nothing else (no white space, no URL alphabet) is accepted.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace dafrel
