#pragma once
#include <string>
#include <string_view>

namespace dafrel {

bool is_valid_utf8(std::string_view bytes);

// Decodes bytes as UTF-8, putting one U+FFFD in place of each maximal invalid sequence.
std::string utf8_lossy(std::string_view bytes);

}  // namespace dafrel
