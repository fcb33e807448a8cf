/*
 * Checks that webp_image_length finds where a WebP image ends, or reports none, and that
 * cut_to_image trims a buffer to that length. Small helpers assemble RIFF chunks and containers by
 * hand, so the table can pair well-formed wrappers with wrong contents or sizes. The trimming
 * tests use a ReleaseLog to tell whether a buffer was kept or was replaced and wiped.
 */
#include "session/page_image.hpp"

#include "base/owned.hpp"
#include "release_log.hpp"
#include "webp_samples.hpp"

#include <gtest/gtest.h>

#include <webp/encode.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace inkwarden::session {
namespace {

using testing::as_webp;
using testing::little_endian_32;
using testing::lossless_webp;
using testing::lossy_webp;
using testing::ReleaseLog;

// 2 × 2 pixels with alpha, lossy: libwebp writes it as "VP8X", "ALPH", "VP8 ".
std::string extended_webp() {
    // Three of the four pixels are not fully opaque, so the alpha channel has to be stored. Each
    // row takes 2 × 4 = 8 bytes, the stride passed below.
    const std::array<std::uint8_t, 16> pixels = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 0, 9, 9, 9, 200};
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeRGBA(pixels.data(), 2, 2, 8, 80, &out);
    const Owned<std::uint8_t, WebPFree> owned(out);
    return std::string(reinterpret_cast<const char*>(out), size);
}

// A RIFF chunk: its name, its size, its payload and the byte that pads an odd one.
std::string chunk(std::string_view name, std::string_view payload) {
    // The size field leaves out the padding: a payload of 11 bytes declares 11 but takes up 12.
    return std::string(name) + little_endian_32(static_cast<std::uint32_t>(payload.size())) + std::string(payload) +
           std::string(payload.size() % 2, '\0');
}

// A WebP container of these chunks, its size declared right.
std::string riff_of(std::string_view chunks) {
    // The declared size counts the WEBP tag and the chunks but not the 8 bytes before them, so an
    // image is 8 bytes longer than it declares.
    return "RIFF" + little_endian_32(static_cast<std::uint32_t>(4 + chunks.size())) + "WEBP" + std::string(chunks);
}

// Overwrites only the size field, at offsets 4 to 7, so the container can claim a size that its
// contents do not have.
std::string with_declared_size(std::string bytes, std::uint32_t size) {
    return bytes.replace(4, 4, little_endian_32(size));
}

// The extended header of an animation of 1 × 1 pixels: flags (animation),
// three reserved bytes, the canvas's width and height less one in 24 bits.
std::string animated_header() {
    // The explicit length of 10 keeps the zero bytes, at the first of which the string would
    // otherwise end.
    return riff_of(chunk("VP8X", std::string("\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10)));
}

struct ImageCase {
    const char* name;
    std::string bytes;
    std::optional<std::size_t> length; // of the image, when there is one
};

class PageImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(PageImage, IsJudgedByItsContainerAndFrameHeaders) {
    const auto& c = GetParam();
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    EXPECT_EQ(webp_image_length({data, c.bytes.size()}), c.length);
}

const std::string extended = extended_webp();
const std::string text = "these bytes are not a picture of a page.";

// A declared size of 20 ends the container at byte 28, inside the 56-byte lossy image. The
// smallest size that can hold a chunk is 12, the WEBP tag and an 8-byte chunk header, so 11 is
// refused. For 0xFFFFFFFF, adding 8 in 32 bits would wrap to 7 and make the buffer look long
// enough. Prefixes of 11 and 16 bytes fall short of the 12-byte RIFF header and of the 20 bytes
// that include the first chunk header.
INSTANTIATE_TEST_SUITE_P(
    Table, PageImage,
    ::testing::Values(
        ImageCase{"lossless_image", lossless_webp, 66}, ImageCase{"lossy_image", lossy_webp, 56},
        ImageCase{"extended_image", extended, extended.size()},
        ImageCase{"bytes_after_the_declared_size", lossy_webp + "trailing", 56},
        ImageCase{"a_megabyte_after_the_declared_size", lossless_webp + std::string(1 << 20, '\0'), 66},
        ImageCase{"text_dressed_as_a_page", as_webp("page 1 at 1"), as_webp("page 1 at 1").size()},
        ImageCase{"empty", "", std::nullopt},
        ImageCase{"html", "<!doctype html><html><body>Sign in</body></html>", std::nullopt},
        ImageCase{"json", R"({"message":"Unauthorized"})", std::nullopt},
        ImageCase{"random_bytes",
                  std::string("\x9B\x11\xE4\x00\x52\x49\x46\x46\x7F\x3C\xA0\x01\xFF\x00\x10\x57\x45\x42"
                              "\x50\x2E\x66\x91\xC3\x0D",
                              24),
                  std::nullopt},
        // Only the frame's own header tells these from a page.
        ImageCase{"lossy_chunk_over_text", riff_of(chunk("VP8 ", text)), std::nullopt},
        ImageCase{"lossless_chunk_over_text", riff_of(chunk("VP8L", text)), std::nullopt},
        ImageCase{"extended_header_over_nothing", riff_of(chunk("VP8X", std::string(10, '\0'))), std::nullopt},
        ImageCase{"extended_header_then_text", riff_of(chunk("VP8X", std::string(10, '\0')) + chunk("VP8 ", text)),
                  std::nullopt},
        ImageCase{"animation", animated_header(), std::nullopt},
        ImageCase{"lossy_frame_larger_than_its_container", with_declared_size(lossy_webp, 20), std::nullopt},
        ImageCase{"riff_header_cut_short", lossless_webp.substr(0, 11), std::nullopt},
        ImageCase{"no_first_chunk_header", lossless_webp.substr(0, 16), std::nullopt},
        ImageCase{"body_cut_short_of_the_declared_size", lossless_webp.substr(0, lossless_webp.size() - 1),
                  std::nullopt},
        ImageCase{"declared_size_too_small_for_a_chunk", with_declared_size(lossless_webp, 11), std::nullopt},
        ImageCase{"declared_size_beyond_four_gigabytes_minus_eight", with_declared_size(lossless_webp, 0xFFFFFFFF),
                  std::nullopt},
        ImageCase{"smallest_declared_size_over_no_frame",
                  "RIFF" + little_endian_32(12) + "WEBPVP8L" + std::string(4, '\0'), std::nullopt},
        ImageCase{"another_riff_form", "RIFF" + little_endian_32(12) + "WAVEfmt " + std::string(4, '\0'), std::nullopt},
        ImageCase{"webp_form_with_an_unknown_first_chunk",
                  "RIFF" + little_endian_32(12) + "WEBPEXIF" + std::string(4, '\0'), std::nullopt},
        ImageCase{"lower_case_tags", "riff" + little_endian_32(12) + "webpvp8l" + std::string(4, '\0'), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

wipe::Bytes bytes_of(std::string_view text) { return wipe::Bytes(text.begin(), text.end()); }

TEST(CutToImage, DropsWhatFollowsTheImageAndWipesTheBufferThatHeldIt) {
    const ReleaseLog log;
    // The filler is not zero, so a buffer freed without wiping cannot look zeroed.
    auto bytes = bytes_of(lossy_webp + std::string(100'000, 'P'));
    const auto* padded = bytes.data();

    ASSERT_TRUE(cut_to_image(bytes));

    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), lossy_webp);
    // Shrinking with resize alone would keep the old capacity, so the image has to move to a
    // buffer of its own size.
    EXPECT_EQ(bytes.capacity(), lossy_webp.size()) << "the padding's room is still held";
    const auto* released = log.find(padded);
    ASSERT_NE(released, nullptr);
    EXPECT_TRUE(released->zeroed);
}

TEST(CutToImage, KeepsAnImageWithNothingAfterItInItsBuffer) {
    const ReleaseLog log;
    auto bytes = bytes_of(lossless_webp);
    const auto* buffer = bytes.data();

    ASSERT_TRUE(cut_to_image(bytes));

    // The same address and an empty log show that the image was not moved to another buffer.
    EXPECT_EQ(bytes.data(), buffer);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), lossless_webp);
    EXPECT_TRUE(log.releases().empty());
}

TEST(CutToImage, LeavesBytesThatAreNoImageAsTheyWere) {
    // The container is well formed and padding follows it, so a cut at the declared size would be
    // possible; the failed frame check has to prevent it.
    auto bytes = bytes_of(riff_of(chunk("VP8 ", text)) + "padding");
    const auto before = bytes;
    EXPECT_FALSE(cut_to_image(bytes));
    EXPECT_EQ(bytes, before);
}

} // namespace
} // namespace inkwarden::session
