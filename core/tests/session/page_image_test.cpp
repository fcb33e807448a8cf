#include "session/page_image.hpp"

#include "webp_samples.hpp"

#include <gtest/gtest.h>

#include <string>

namespace inkwarden::session {
namespace {

using testing::as_webp;
using testing::little_endian_32;
using testing::lossless_webp;
using testing::lossy_webp;

struct ImageCase {
    const char* name;
    std::string bytes;
    bool image;
};

class PageImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(PageImage, IsJudgedByItsContainerHeader) {
    const auto& c = GetParam();
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    EXPECT_EQ(is_webp_image({data, c.bytes.size()}), c.image);
}

std::string with_declared_size(std::string bytes, std::uint32_t size) {
    return bytes.replace(4, 4, little_endian_32(size));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageImage,
    ::testing::Values(
        ImageCase{"lossless_image", lossless_webp, true}, ImageCase{"lossy_image", lossy_webp, true},
        ImageCase{"extended_header", "RIFF" + little_endian_32(22) + "WEBPVP8X" + std::string(18, '\0'), true},
        ImageCase{"bytes_after_the_declared_size", lossy_webp + "trailing", true},
        ImageCase{"smallest_declared_size", "RIFF" + little_endian_32(12) + "WEBPVP8L" + std::string(4, '\0'), true},
        ImageCase{"empty", "", false}, ImageCase{"html", "<!doctype html><html><body>Sign in</body></html>", false},
        ImageCase{"json", R"({"message":"Unauthorized"})", false},
        ImageCase{"random_bytes",
                  std::string("\x9B\x11\xE4\x00\x52\x49\x46\x46\x7F\x3C\xA0\x01\xFF\x00\x10\x57\x45\x42"
                              "\x50\x2E\x66\x91\xC3\x0D",
                              24),
                  false},
        ImageCase{"riff_header_cut_short", lossless_webp.substr(0, 11), false},
        ImageCase{"no_first_chunk_header", lossless_webp.substr(0, 16), false},
        ImageCase{"body_cut_short_of_the_declared_size", lossless_webp.substr(0, lossless_webp.size() - 1), false},
        ImageCase{"declared_size_too_small_for_a_chunk", with_declared_size(lossless_webp, 11), false},
        ImageCase{"declared_size_beyond_four_gigabytes_minus_eight", with_declared_size(lossless_webp, 0xFFFFFFFF),
                  false},
        ImageCase{"another_riff_form", "RIFF" + little_endian_32(12) + "WAVEfmt " + std::string(4, '\0'), false},
        ImageCase{"webp_form_with_an_unknown_first_chunk",
                  "RIFF" + little_endian_32(12) + "WEBPEXIF" + std::string(4, '\0'), false},
        ImageCase{"lower_case_tags", "riff" + little_endian_32(12) + "webpvp8l" + std::string(4, '\0'), false},
        ImageCase{"text_dressed_as_a_page", as_webp("page 1 at 1"), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwarden::session
