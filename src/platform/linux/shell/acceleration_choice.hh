#pragma once
// Whether the web views may composite on the GPU. On a software rasterizer every composited layer
// is drawn on the CPU a second time, which costs a two-core till more than it saves; with no GL
// at all WebKit has nothing to accelerate with. Only a real driver keeps WebKit's own default.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace dafrel::shell {

enum class Acceleration { engine_default, never };

inline Acceleration acceleration_for_renderer(std::string_view renderer) {
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find_first_not_of(" \t") == std::string::npos) return Acceleration::never;
    constexpr std::array<std::string_view, 4> software{"llvmpipe", "softpipe", "swrast",
                                                       "software rasterizer"};
    for (std::string_view name : software)
        if (lower.find(name) != std::string::npos) return Acceleration::never;
    return Acceleration::engine_default;
}

}  // namespace dafrel::shell
