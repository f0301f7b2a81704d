/*
 * Decompresses a whole Brotli buffer into a string by calling the streaming decoder repeatedly
 * through a 64 KiB stack buffer and appending each pass's output.
 */
#include "brotli_decode.hh"

#include <brotli/decode.h>

#include <memory>
#include <stdexcept>

namespace dafrel {

std::string brotli_decode(std::span<const std::uint8_t> compressed) {
    // The deleter frees the decoder state on every exit, including the throws below.
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) throw std::runtime_error("brotli: out of memory");
    std::string out;
    const std::uint8_t* next_in = compressed.data();
    std::size_t available_in = compressed.size();
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        std::uint8_t* next_out = buffer;
        std::size_t available_out = sizeof buffer;
        auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                    &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
        // A full buffer is the only reason to go round again. Running out of input before the
        // stream ends falls through to the throw, as does a decoding error.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        throw std::runtime_error("brotli: corrupt or truncated stream");
    }
}

}  // namespace dafrel
