#pragma once
#include <cstdint>
#include <string>

namespace dafrel::lan {

// The head may hold this many bytes, the blank line included; one more is refused with 431.
inline constexpr std::size_t max_head_bytes = 16384;
// The announced body may be this long; longer is refused with 413 before a byte of it is read.
inline constexpr std::uint64_t max_body_bytes = 262144;

// One request as the server reads it; the texts are valid UTF-8.
struct HttpRequest {
    std::string method;  // as sent, case kept
    std::string path;    // the target before its first "?"
    std::string query;   // after that "?", empty when none
    std::string host;    // the Host value, trimmed; empty when absent
    std::string token;   // the bearer token; empty when none
    std::string body;
};

}  // namespace dafrel::lan
