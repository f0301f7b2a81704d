/*
 * Computes SHA-256. sha256_hex runs compress_block over each whole 64-byte block of the input,
 * builds the padded tail in a local buffer and compresses it too. It then prints the eight state
 * words as 64 lower-case hexadecimal digits, high nibble first. compress_block expands a block
 * into a 64-word schedule, runs 64 rounds on a copy of the state, then adds the result back into
 * the state.
 */
#include "sha256.hh"

#include <array>
#include <cstdint>

namespace dafrel::lan {
namespace {

// The SHA-256 round constants, one per round, indexed by round number.
constexpr std::array<std::uint32_t, 64> round_constants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t rotate_right(std::uint32_t value, int bits) {
    // Every call here rotates by 2 to 25 bits, so neither shift is by 32.
    return (value >> bits) | (value << (32 - bits));
}

void compress_block(std::array<std::uint32_t, 8>& state, const std::uint8_t* block) {
    std::array<std::uint32_t, 64> words;
    for (int i = 0; i < 16; ++i) {
        // Reads each four bytes as one big-endian word.
        words[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
                   std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 =
            rotate_right(words[i - 15], 7) ^ rotate_right(words[i - 15], 18) ^ (words[i - 15] >> 3);
        std::uint32_t s1 =
            rotate_right(words[i - 2], 17) ^ rotate_right(words[i - 2], 19) ^ (words[i - 2] >> 10);
        // Unsigned 32-bit sums wrap modulo 2^32, which the algorithm relies on.
        words[i] = words[i - 16] + s0 + words[i - 7] + s1;
    }
    // The rounds work on copies; the state changes only when they are added back at the end.
    auto [a, b, c, d, e, f, g, h] = state;
    for (int i = 0; i < 64; ++i) {
        std::uint32_t s1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
        std::uint32_t choice = (e & f) ^ (~e & g);
        std::uint32_t t1 = h + s1 + choice + round_constants[i] + words[i];
        std::uint32_t s0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
        std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        std::uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> added = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i) state[i] += added[i];
}

}  // namespace

std::string sha256_hex(std::string_view text) {
    std::array<std::uint32_t, 8> state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The input size rounded down to a multiple of 64. For 100 bytes, whole is 64 and 36 bytes are
    // left for the tail.
    std::size_t whole = text.size() / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64) compress_block(state, bytes + at);

    // The rest, the 0x80 mark and the length in bits fill one or two last blocks.
    std::array<std::uint8_t, 128> tail{};
    std::size_t rest = text.size() - whole;
    for (std::size_t i = 0; i < rest; ++i) tail[i] = bytes[whole + i];
    tail[rest] = 0x80;
    // One block is used when the rest, the 0x80 byte and the 8 length bytes fit in 64. A rest of
    // 36 needs 45 bytes, so one block. A rest of 56 needs 65, so two blocks. Empty input gives one
    // block.
    std::size_t tail_size = rest + 9 <= 64 ? 64 : 128;
    std::uint64_t bits = std::uint64_t(text.size()) * 8;
    // The bit length goes big-endian into the last 8 bytes. The tail starts zeroed, so the gap
    // before it is zeros.
    for (int i = 0; i < 8; ++i) tail[tail_size - 1 - i] = std::uint8_t(bits >> (8 * i));
    for (std::size_t at = 0; at < tail_size; at += 64) compress_block(state, tail.data() + at);

    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (std::uint32_t word : state) {
        // 8 words of 8 nibbles give the 64 characters.
        for (int shift = 28; shift >= 0; shift -= 4) hex += digits[(word >> shift) & 0xf];
    }
    return hex;
}

}  // namespace dafrel::lan
