#pragma once

#include "pdf_render.hpp"

#include <expected>
#include <string>

namespace devserver {

// Lossy WebP of a rendered page (quality 0–100).
std::expected<std::string, std::string> encode_webp(const Bitmap& bitmap, int quality = 80);

} // namespace devserver
