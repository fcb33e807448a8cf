#include "session/page_image.hpp"

#include <algorithm>
#include <cstddef>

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

bool is_webp_image(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < riff_header_size + chunk_header_size) return false;
    if (!has_tag(bytes, 0, "RIFF") || !has_tag(bytes, 8, "WEBP")) return false;
    // The declared size counts everything after the size field itself.
    const std::size_t declared = little_endian_32(bytes, 4);
    if (declared < riff_header_size - 8 + chunk_header_size || declared > bytes.size() - 8) return false;
    return has_tag(bytes, 12, "VP8 ") || has_tag(bytes, 12, "VP8L") || has_tag(bytes, 12, "VP8X");
}

} // namespace inkwarden::session
