#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dafrel {

struct EmbeddedAsset {
    std::string_view path;                 // absolute, beginning with "/"
    std::span<const std::uint8_t> brotli;  // the file's bytes as one Brotli stream
};

// The table compiled into the executable from the web build.
std::span<const EmbeddedAsset> embedded_assets();

using AssetLookup = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view)>;

AssetLookup lookup_in(std::span<const EmbeddedAsset> table);

struct ResolvedAsset {
    std::string path;  // the table path that answered
    std::string body;  // decompressed bytes
    std::string mime_type;
    bool with_csp = false;  // html pages carry the content security policy
};

// Answers a window's request path: exact path, then ".html", "/index.html", then "index.html".
// nullopt only when even index.html is missing.
std::optional<ResolvedAsset> resolve_asset(const AssetLookup& lookup,
                                           std::string_view request_path);

std::string percent_decode(std::string_view text);

std::string mime_type_for(std::string_view path, std::string_view body);

}  // namespace dafrel
