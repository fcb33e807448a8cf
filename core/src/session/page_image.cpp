#include "session/page_image.hpp"

#include <algorithm>

#include <webp/decode.h>

namespace inkwarden::session {
namespace {

// "RIFF", the size of what follows it, "WEBP"; then the first chunk's name
// and size.
constexpr std::size_t riff_header_size = 12;
constexpr std::size_t chunk_header_size = 8;

bool has_tag(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view tag) {
    return std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char t, std::uint8_t b) { return static_cast<std::uint8_t>(t) == b; });
}

std::uint32_t little_endian_32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

} // namespace

std::optional<std::size_t> webp_image_length(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < riff_header_size + chunk_header_size) return std::nullopt;
    if (!has_tag(bytes, 0, "RIFF") || !has_tag(bytes, 8, "WEBP")) return std::nullopt;
    // The declared size counts everything after the size field itself.
    const std::size_t declared = little_endian_32(bytes, 4);
    if (declared < riff_header_size - 8 + chunk_header_size || declared > bytes.size() - 8) return std::nullopt;
    const std::size_t length = declared + 8;
    // libwebp reads the container again and the first frame's header (a VP8
    // key frame's start code and size, a VP8L signature and version), within
    // the image's own bytes only.
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(bytes.data(), length, &features) != VP8_STATUS_OK) return std::nullopt;
    // libwebp also answers from an extended header alone, when no frame
    // follows it or for an animation (whose frames it does not read); the
    // format is then undefined. A page is one picture with a frame read.
    constexpr int undefined_format = 0;
    if (features.has_animation || features.format == undefined_format) return std::nullopt;
    if (features.width <= 0 || features.height <= 0) return std::nullopt;
    return length;
}

bool cut_to_image(wipe::Bytes& bytes) {
    const auto length = webp_image_length(bytes);
    if (!length) return false;
    if (*length < bytes.size())
        bytes = wipe::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(*length));
    return true;
}

} // namespace inkwarden::session
