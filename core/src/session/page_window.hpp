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

} // namespace inkwarden::session
