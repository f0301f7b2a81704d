/*
 * Trims or finds Unicode white space in UTF-8 text by decoding one code point at a time. The
 * decoder reads the sequence length from the lead byte alone and checks only that the sequence
 * fits, which is why both functions require valid input. To trim the end, the code steps back over
 * continuation bytes to find where the last character starts.
 */
#include "unicode_trim.hh"

#include <cstdint>

namespace dafrel {
namespace {

bool is_white_space(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the sequence starting at `at`, and its length in bytes.
std::uint32_t decode_at(std::string_view text, std::size_t at, std::size_t& length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    // Example: lead 0xE3 gives length 3; the continuation bytes themselves are not checked.
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (at + length > text.size()) {
        length = 1;
        // A sequence cut off by the end decodes as U+FFFD, which is not white space, and advances
        // one byte.
        return 0xFFFD;
    }
    // 0x7F >> length keeps the lead's payload bits: mask 0x1F for length 2, 0x0F for 3 and 0x07
    // for 4.
    std::uint32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(at + i) & 0x3F);
    return c;
}

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
    std::size_t length = 0;
    while (!text.empty() && is_white_space(decode_at(text, 0, length))) text.remove_prefix(length);
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
        if (!is_white_space(decode_at(text, start, length))) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

bool contains_unicode_white_space(std::string_view text) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size(); at += length) {
        if (is_white_space(decode_at(text, at, length))) return true;
    }
    return false;
}

}  // namespace dafrel
