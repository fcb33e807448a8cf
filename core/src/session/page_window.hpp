// The page window rule: which pages lie close enough to a given page.
#pragma once

#include <cstdint>

namespace inkwarden::session {

// |p - m| in unsigned 32-bit arithmetic, taken as the larger minus the
// smaller so that it never wraps.
constexpr std::uint32_t page_distance(std::uint32_t p, std::uint32_t m) noexcept { return p > m ? p - m : m - p; }

// Whether p is a page of the document (1 ≤ p ≤ page_count).
constexpr bool is_page(std::uint32_t p, std::uint32_t page_count) noexcept { return p >= 1 && p <= page_count; }

// Whether page p is a page of the document within `window` pages of m.
constexpr bool in_window(std::uint32_t p, std::uint32_t m, std::uint32_t window, std::uint32_t page_count) noexcept {
    return is_page(p, page_count) && page_distance(p, m) <= window;
}

// The most pages on each side of the current page that are held in memory,
// whatever window the server allows: the window is a permission, and a
// server may grant up to 2^32 - 1 pages. The reader holds as many.
inline constexpr std::uint32_t max_held_radius = 8;

// How many pages on each side of the current page are held under `window`.
constexpr std::uint32_t held_radius(std::uint32_t window) noexcept {
    return window < max_held_radius ? window : max_held_radius;
}

} // namespace inkwarden::session
