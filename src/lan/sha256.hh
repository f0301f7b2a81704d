#pragma once
#include <string>
#include <string_view>

namespace dafrel::lan {

// Lower-case hexadecimal SHA-256 of the bytes of `text`: how the page stores a tablet's token.
std::string sha256_hex(std::string_view text);

}  // namespace dafrel::lan
