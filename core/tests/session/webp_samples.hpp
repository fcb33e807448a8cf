// Small real WebP images, as libwebp writes them, and a way to dress any
// text as a page that passes the header check, for tests that read the
// page back as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace inkwarden::session::testing {

// 2 × 2 pixels, lossless ("VP8L"), with the chunk's padding byte.
inline const std::string lossless_webp(
    "\x52\x49\x46\x46\x3A\x00\x00\x00\x57\x45\x42\x50\x56\x50\x38\x4C\x2D\x00\x00\x00\x2F\x01\x40\x00\x00\x1F\x40"
    "\x90\x6D\x9B\xA2\xD9\x76\xB8\x8B\x05\x53\x1C\xCE\xE0\x12\x0B\xA6\x21\x9D\xB1\xC4\xD2\xFC\x07\x75\xF8\x1B\xA0"
    "\xA6\x6D\x03\x16\xBF\x49\x47\x44\xFF\x83\x03\x00",
    66);

// 1 × 1 pixel, lossy ("VP8 ").
inline const std::string lossy_webp(
    "\x52\x49\x46\x46\x30\x00\x00\x00\x57\x45\x42\x50\x56\x50\x38\x20\x24\x00\x00\x00\x50\x01\x00\x9D\x01\x2A\x01"
    "\x00\x01\x00\x02\xC0\x4C\x25\xA0\x00\x04\x00\x00\x00\xFE\xEA\x65\x6C\xFF\xFF\xF3\x34\x7F\xF2\x47\xFE\xC0\xF5"
    "\x50\x00",
    56);

inline std::string little_endian_32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

// The container's header and the "VP8L" chunk's.
inline constexpr std::size_t webp_header_size = 20;

// A VP8L frame's own header for 1 × 1 pixels: its signature, the width and
// the height less one in 14 bits each, no alpha, version 0. libwebp reads no
// further than this to say what the image is.
inline const std::string vp8l_frame_header("\x2F\x00\x00\x00\x00", 5);

// `payload` after a VP8L frame header, as the one "VP8L" chunk of a RIFF WebP
// container, padded to an even length as RIFF chunks are: not a picture
// anyone could decode, but a page to every check the core makes.
inline std::string as_webp(std::string_view payload) {
    const std::string frame = vp8l_frame_header + std::string(payload);
    const auto size = static_cast<std::uint32_t>(frame.size());
    const std::string padding(size % 2, '\0');
    return "RIFF" + little_endian_32(12 + size + static_cast<std::uint32_t>(padding.size())) + "WEBPVP8L" +
           little_endian_32(size) + frame + padding;
}

// The payload of as_webp, or the bytes unchanged when they are not one.
inline std::string payload_of(std::string_view bytes) {
    const std::size_t start = webp_header_size + vp8l_frame_header.size();
    if (bytes.size() < start || !bytes.starts_with("RIFF") || bytes.substr(8, 8) != "WEBPVP8L" ||
        bytes.substr(webp_header_size, vp8l_frame_header.size()) != vp8l_frame_header)
        return std::string(bytes);
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<std::uint8_t>(bytes[16 + i]);
    return std::string(bytes.substr(start, size - vp8l_frame_header.size()));
}

} // namespace inkwarden::session::testing
