/*
 * Serves the embedded web build. lookup_in turns a table of Brotli-compressed files into a lookup
 * by path. resolve_asset normalises a request path and tries it with fallbacks, then decompresses
 * the first match. It labels that file with a MIME type and with whether it carries the content
 * security policy. The type comes from the content's leading bytes when they match a known
 * signature, else from the file's extension.
 */
#include "asset_resolver.hh"

#include <array>

#include "brotli_decode.hh"

namespace dafrel {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    // The size is compared first, so substr never starts past the end.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool starts_with_bytes(std::string_view body, std::string_view signature) {
    // A body shorter than the signature is compared whole, so it never matches.
    return body.substr(0, signature.size()) == signature;
}

// -1 marks a character that is not hexadecimal, so percent_decode leaves the sequence as written.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Content signatures first; fonts are served under one type whatever their flavour.
std::string_view sniff(std::string_view body) {
    struct Signature {
        std::string_view bytes;
        std::string_view mime;
    };
    static constexpr std::array<Signature, 6> signatures = {{
        {"wOFF", "application/font-woff"},
        {"wOF2", "application/font-woff"},
        {"\x89PNG\r\n\x1a\n", "image/png"},
        {"\xff\xd8\xff", "image/jpeg"},
        {"GIF8", "image/gif"},
        {"%PDF-", "application/pdf"},
    }};
    for (const auto& s : signatures) {
        // The first signature that matches, in table order, wins.
        if (starts_with_bytes(body, s.bytes)) return s.mime;
    }
    return {};
}

std::string_view type_by_extension(std::string_view path) {
    struct Extension {
        std::string_view suffix;
        std::string_view mime;
    };
    static constexpr std::array<Extension, 10> extensions = {{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".ico", "image/vnd.microsoft.icon"},
        {".csv", "text/csv"},
        {".bin", "application/octet-stream"},
        {".woff", "application/font-woff"},
        {".woff2", "application/font-woff"},
    }};
    for (const auto& e : extensions) {
        // The first suffix that matches wins. "a.woff2" does not end with ".woff" and "x.json"
        // does not end with ".js", so the order does not mislabel them. An unknown extension gets
        // octet-stream.
        if (ends_with(path, e.suffix)) return e.mime;
    }
    return "application/octet-stream";
}

}  // namespace

AssetLookup lookup_in(std::span<const EmbeddedAsset> table) {
    // The captured span does not own the table, so the table must outlive the lookup. Each call
    // scans the table for an exact path match.
    return [table](std::string_view path) -> std::optional<std::span<const std::uint8_t>> {
        for (const auto& asset : table) {
            if (asset.path == path) return asset.brotli;
        }
        return std::nullopt;
    };
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the percent sign. "%41" becomes "A", while "%zz" or a
        // trailing "%4" is copied as written.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string mime_type_for(std::string_view path, std::string_view body) {
    // A ".svg" path skips sniffing and always takes its type from the extension.
    if (!ends_with(path, ".svg")) {
        std::string_view sniffed = sniff(body);
        if (!sniffed.empty()) return std::string(sniffed);
    }
    return std::string(type_by_extension(path));
}

std::optional<ResolvedAsset> resolve_asset(const AssetLookup& lookup,
                                           std::string_view request_path) {
    std::string_view trimmed = request_path;
    // Only one trailing slash is dropped.
    if (ends_with(trimmed, "/")) trimmed.remove_suffix(1);
    std::string path = percent_decode(trimmed);
    // The leading slash is removed here and added back for each lookup.
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    if (path.empty()) path = "index.html";

    // "/kitchen/" tries "/kitchen", "/kitchen.html", "/kitchen/index.html" and then "/index.html",
    // so unknown paths fall back to the main page.
    const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html",
                                                   "index.html"};
    for (const auto& candidate : candidates) {
        auto compressed = lookup("/" + candidate);
        if (!compressed) continue;
        ResolvedAsset asset;
        asset.path = candidate;
        asset.body = brotli_decode(*compressed);
        asset.mime_type = mime_type_for(candidate, asset.body);
        // The policy follows the candidate that answered, so a fallback to index.html carries it
        // too.
        asset.with_csp = ends_with(candidate, ".html");
        return asset;
    }
    return std::nullopt;
}

}  // namespace dafrel
