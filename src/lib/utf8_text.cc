/*
 * Validates UTF-8 strictly and repairs invalid input, both through valid_sequence_length, which
 * reads one sequence at a position. It rejects overlong forms, surrogates and code points above
 * U+10FFFF by narrowing the allowed range of the second byte for certain lead bytes. For an
 * invalid sequence it reports how many bytes to skip, so utf8_lossy replaces exactly that span
 * with one U+FFFD and carries on.
 */
#include "utf8_text.hh"

namespace dafrel {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `at`, or 0 with `invalid_length` set to the bytes of
// the maximal subpart that has to be replaced (at least 1).
std::size_t valid_sequence_length(std::string_view s, std::size_t at, std::size_t& invalid_length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    invalid_length = 1;
    if (lead < 0x80) return 1;

    std::size_t length = 0;
    // E0 needs a second byte of at least A0, ED at most 9F, F0 at least 90, and F4 at most 8F;
    // lead bytes 80 to C1 and F5 to FF fall to the else branch.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // invalid_length stays 1, so a stray continuation byte or an invalid lead byte is replaced
        // on its own.
        return 0;
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= s.size()) {
            // The i bytes accepted so far form the maximal subpart; for example, E2 82 at the end
            // of the input gives invalid_length 2 and one U+FFFD.
            invalid_length = i;
            return 0;
        }
        unsigned char b = byte(at + i);
        bool ok = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
        if (!ok) {
            // The bad byte is not consumed: for E2 82 41, the first two bytes are replaced and
            // reading resumes at 41.
            invalid_length = i;
            return 0;
        }
    }
    return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t at = 0, invalid = 0;
    while (at < bytes.size()) {
        std::size_t length = valid_sequence_length(bytes, at, invalid);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    // This is a lower bound, since a single bad byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size());
    std::size_t at = 0, invalid = 0;
    while (at < bytes.size()) {
        std::size_t length = valid_sequence_length(bytes, at, invalid);
        if (length == 0) {
            out += replacement_character;
            at += invalid;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace dafrel
