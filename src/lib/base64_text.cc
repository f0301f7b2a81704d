/*
 * Decodes standard base64 into bytes, answering nullopt on a bad length, character or padding. A
 * compile-time table gives each byte its 6-bit value or -1, and each four-character group becomes
 * 24 bits and then up to three bytes.
 */
#include "base64_text.hh"

#include <array>

namespace dafrel {
namespace {

// Every byte outside the alphabet, '=' included, stays -1, so padding can be accepted only by its
// position.
constexpr std::array<std::int8_t, 256> decoding_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr auto values = decoding_table();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Looking back two is in bounds: a non-empty text that passed the length check has at least
    // four characters.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        bool last = at + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            char c = text[at + i];
            std::int8_t value = values[static_cast<unsigned char>(c)];
            bool padded = last && i >= 4 - padding;
            if (padded ? c != '=' : value < 0) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(padded ? 0 : value);
        }
        // Example: "TWE=" has padding 1, so its group yields two bytes, "Ma".
        std::size_t count = last ? 3 - padding : 3;
        for (std::size_t i = 0; i < count; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
        }
    }
    return bytes;
}

}  // namespace dafrel
