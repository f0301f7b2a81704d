#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace dafrel {

// Decompresses one Brotli stream; throws std::runtime_error on a corrupt stream.
std::string brotli_decode(std::span<const std::uint8_t> compressed);

}  // namespace dafrel
