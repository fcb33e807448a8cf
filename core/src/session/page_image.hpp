// Whether a page answer's bytes are a WebP image, judged from the container's
// header and the frame's own header (libwebp reads them; the image is not
// decoded). A server's error page, a JSON text, an empty body or a WebP header
// over something else, sent with a success status, is thereby a failed fetch
// instead of a page that shows nothing and is kept in the cache, so that
// asking again asks the server again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/wipe.hpp"

namespace inkwarden::session {

inline constexpr std::string_view not_an_image_text = "The server sent a page that is not an image";
// A page answer longer than client::max_page_answer_size.
inline constexpr std::string_view page_too_large_text = "The server sent a page larger than any page can be";

// The length of the WebP image the bytes open with: the RIFF container's
// declared size and the eight bytes before it, when the declared size fits
// within the bytes and holds a frame whose header libwebp reads as a WebP
// image ("VP8 ", "VP8L", or "VP8X" with its frame; no animation). Bytes after
// that length are no part of the image; nullopt when there is no image.
std::optional<std::size_t> webp_image_length(std::span<const std::uint8_t> bytes);

// Cuts `bytes` to the image they open with, moving the image into a buffer of
// its own size when anything followed it, so that no room is held (and the
// old buffer is wiped as it goes); false, the bytes as they were, when they
// open with no image.
bool cut_to_image(wipe::Bytes& bytes);

} // namespace inkwarden::session
