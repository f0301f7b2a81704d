/*
 * Tests resolve_asset over a lookup of Brotli-compressed bodies. Each case checks which file
 * answers a request, its MIME type, whether it carries the content security policy, and its
 * decompressed body. Requests that match no file fall back to index.html, and resolution fails
 * only when that page is missing too. The last test runs the same resolver over the table built
 * into the binary through lookup_in.
 */
#include "asset_resolver.hh"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>

namespace dafrel {
namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
    // The buffer starts at the encoder's worst-case size plus a margin, and size is shrunk
    // afterwards to the bytes actually written (quality 5, 22-bit window).
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<std::uint8_t> out(size);
    BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

class FakeTable {
  public:
    explicit FakeTable(std::map<std::string, std::string> files) {
        for (auto& [path, body] : files) m_files[path] = compress(body);
    }
    AssetLookup lookup() const {
        // The function captures this, so it must not outlive the table. site() keeps one table
        // alive for the whole run.
        return [this](std::string_view path) -> std::optional<std::span<const std::uint8_t>> {
            auto it = m_files.find(std::string(path));
            if (it == m_files.end()) return std::nullopt;
            // The span points into m_files, so its bytes stay valid only while the table lives.
            return std::span<const std::uint8_t>(it->second);
        };
    }

  private:
    std::map<std::string, std::vector<std::uint8_t>> m_files;
};

const FakeTable& site() {
    // Built once on first use and shared by every test. The font bodies contain a NUL byte, so
    // they are built with an explicit length.
    static const FakeTable table({
        {"/index.html", "<!doctype html><p>app</p>"},
        {"/assets/index-abc.js", "console.log(1)"},
        {"/assets/style.css", "body{}"},
        {"/assets/font.woff2", std::string("wOF2\0\1", 6)},
        {"/assets/font.woff", std::string("wOFF\0\1", 6)},
        {"/waiter.html", "<p>waiter</p>"},
        {"/kitchen/index.html", "<p>kitchen</p>"},
        {"/logo.svg", "<svg/>"},
        {"/sheet.csv", "a,b"},
        {"/a b.json", "{}"},
    });
    return table;
}

struct Case {
    std::string request;
    std::string served_path;
    std::string mime;
    bool csp;
};

class AssetResolution : public ::testing::TestWithParam<Case> {};

TEST_P(AssetResolution, AnswersTheRightFileTypeAndPolicy) {
    const Case& c = GetParam();
    auto asset = resolve_asset(site().lookup(), c.request);
    ASSERT_TRUE(asset.has_value()) << c.request;
    EXPECT_EQ(asset->path, c.served_path) << c.request;
    EXPECT_EQ(asset->mime_type, c.mime) << c.request;
    EXPECT_EQ(asset->with_csp, c.csp) << c.request;
}

// Paths without an extension try name.html ("/waiter" gives waiter.html), and a trailing slash
// adds index.html. Escapes are percent-decoded before lookup, and .woff and .woff2 answer the same
// type. In this table only text/html answers carry the policy.
INSTANTIATE_TEST_SUITE_P(
    Table, AssetResolution,
    ::testing::Values(Case{"/", "index.html", "text/html", true},
                      Case{"", "index.html", "text/html", true},
                      Case{"/index.html", "index.html", "text/html", true},
                      Case{"/assets/index-abc.js", "assets/index-abc.js", "text/javascript", false},
                      Case{"/assets/style.css", "assets/style.css", "text/css", false},
                      Case{"/assets/font.woff2", "assets/font.woff2", "application/font-woff",
                           false},
                      Case{"/assets/font.woff", "assets/font.woff", "application/font-woff", false},
                      Case{"/waiter", "waiter.html", "text/html", true},
                      Case{"/kitchen/", "kitchen/index.html", "text/html", true},
                      Case{"/logo.svg", "logo.svg", "image/svg+xml", false},
                      Case{"/sheet.csv", "sheet.csv", "text/csv", false},
                      Case{"/a%20b.json", "a b.json", "application/json", false},
                      Case{"/assets/missing-123.js", "index.html", "text/html", true},
                      Case{"/no/such/page", "index.html", "text/html", true}));

TEST(AssetResolver, UnknownPathAnswersTheApplicationPageText) {
    auto asset = resolve_asset(site().lookup(), "/assets/nope.js");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->body, "<!doctype html><p>app</p>");
}

TEST(AssetResolver, FailsOnlyWhenIndexIsMissingToo) {
    FakeTable empty(std::map<std::string, std::string>{{"/other.js", "x"}});
    EXPECT_FALSE(resolve_asset(empty.lookup(), "/").has_value());
    // "/other.js" still resolves because it exists. Only the fallback needs index.html.
    EXPECT_TRUE(resolve_asset(empty.lookup(), "/other.js").has_value());
}

TEST(AssetResolver, PercentDecodingKeepsMalformedEscapes) {
    EXPECT_EQ(percent_decode("a%2Fb"), "a/b");
    // Escapes with non-hex digits or cut off at the end are kept as written. Decoding is bytewise,
    // so two escapes give two raw bytes.
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("%D8%A7"), "\xD8\xA7");
}

TEST(EmbeddedAssets, TheBuiltTableHoldsTheApplicationPage) {
    auto asset = resolve_asset(lookup_in(embedded_assets()), "/");
    ASSERT_TRUE(asset);
    // Looks for markers in the built page rather than its whole text.
    EXPECT_NE(asset->body.find("<div id=\"root\">"), std::string::npos);
    EXPECT_NE(asset->body.find("compat.js"), std::string::npos);
}

}  // namespace
}  // namespace dafrel
