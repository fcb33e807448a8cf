// Whether a page answer's bytes are a WebP image at all, judged from the
// container's header alone: the bytes are neither decoded nor changed. A
// server's error page, a JSON text or an empty body sent with a success
// status is thereby a failed fetch instead of a page that shows nothing and
// is kept in the cache.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace inkwarden::session {

inline constexpr std::string_view not_an_image_text = "The server sent a page that is not an image";

// True when the bytes open with a RIFF header of form "WEBP" whose declared
// size fits within them and holds at least the first chunk's header, and
// that first chunk is one a WebP image begins with ("VP8 ", "VP8L" or
// "VP8X"). Bytes after the declared size are allowed.
bool is_webp_image(std::span<const std::uint8_t> bytes);

} // namespace inkwarden::session
