/*
 * Checks the lookup of embedded web files: the fixture compresses three texts with Brotli, adds
 * one entry that is not valid Brotli, and builds a table of pointers to them. The tests ask
 * find_asset for paths and compare the decompressed body, content type and policy, or expect
 * nothing back. The text of the page policy has a test of its own.
 */
#include "platform/asset_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace inkwarden::assets {
namespace {

std::vector<unsigned char> brotli(std::string_view text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<unsigned char> out(size);
    // `size` goes in as the room in `out` and comes back as the length written, which the resize
    // then cuts to.
    EXPECT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

const std::string page_html = "<!doctype html><html lang=\"fa\" dir=\"rtl\"></html>";
const std::string script_text(200000, 'x'); // larger than one decoder chunk
const std::string style_text = "body{background:#020617}";

class AssetTableTest : public testing::Test {
protected:
    std::vector<unsigned char> page = brotli(page_html);
    std::vector<unsigned char> script = brotli(script_text);
    std::vector<unsigned char> style = brotli(style_text);
    std::vector<unsigned char> broken{1, 2, 3, 4};
    // The entries point into the vectors above and own nothing. Members are initialised in the
    // order they are declared, so the table has to stay below the vectors.
    std::vector<EmbeddedFile> table{
        {"/index.html", page.data(), page.size()},
        {"/assets/index-abc.js", script.data(), script.size()},
        {"/assets/index-def.css", style.data(), style.size()},
        {"/assets/broken.js", broken.data(), broken.size()},
    };
};

struct Served {
    const char* path;
    const std::string* body;
    const char* content_type;
    bool has_policy;
};

// "/" must give the same page as "/index.html", and only the page carries a security policy.
TEST_F(AssetTableTest, ServesEachFileDecompressedWithItsType) {
    const Served cases[] = {
        {"/index.html", &page_html, "text/html; charset=utf-8", true},
        {"/", &page_html, "text/html; charset=utf-8", true},
        {"/assets/index-abc.js", &script_text, "text/javascript; charset=utf-8", false},
        {"/assets/index-def.css", &style_text, "text/css; charset=utf-8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto asset = find_asset(table, c.path);
        ASSERT_TRUE(asset.has_value());
        EXPECT_EQ(std::string(asset->body.begin(), asset->body.end()), *c.body);
        EXPECT_EQ(asset->content_type, c.content_type);
        EXPECT_EQ(asset->content_security_policy.has_value(), c.has_policy);
    }
}

// Matching is exact: letter case, a trailing slash and the leading slash all count.
// "/assets/broken.js" is in the table, but its bytes do not decompress, so it too counts as not
// found.
TEST_F(AssetTableTest, AnythingElseIsNotFound) {
    for (const char* path : {"/index.htm", "/INDEX.HTML", "/assets/", "/assets/index-abc.js/", "/../index.html",
                             "/assets/broken.js", "/favicon.ico", "index.html"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(find_asset(table, path).has_value());
    }
}

// The whole string is compared, so spacing and order matter too. Scripts have no directive and
// fall back to default-src 'self', whereas base-uri and frame-ancestors have no such fallback and
// must be spelled out.
TEST(PageSecurityPolicy, HasTheSevenDirectivesInOrder) {
    EXPECT_EQ(page_security_policy(),
              "default-src 'self'; img-src 'self' blob: data:; style-src 'self' 'unsafe-inline'; "
              "connect-src 'self' ipc: ipc://localhost; object-src 'none'; base-uri 'none'; "
              "frame-ancestors 'none'");
}

} // namespace
} // namespace inkwarden::assets
