#pragma once
#include <string_view>

namespace dafrel {

// Removes Unicode white space (the White_Space property) from both ends of valid UTF-8 text.
std::string_view trim_unicode_white_space(std::string_view text);

// True when valid UTF-8 text holds a Unicode white-space character anywhere.
bool contains_unicode_white_space(std::string_view text);

}  // namespace dafrel
