// The cache of page bytes around the current page of a document session.
#pragma once

#include "base/wipe.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace inkwarden::session {

// The most page bytes held at once, whatever the window and the pages: two
// pages of the largest size a page answer is read to (64 MiB,
// client::max_page_answer_size), or 17 pages (a window of 8) of 7.5 MiB,
// where the demo server's page at 300 % is about 1 MiB. The same as the
// interface's budget for the images it holds (HELD_BYTES_BUDGET).
inline constexpr std::size_t max_cached_bytes = std::size_t{128} << 20;

// Every held page p satisfies in_window(p, centre, held_radius(window),
// page_count), so at most 2 × min(window, max_held_radius) + 1 pages are
// held, and together they hold at most `budget` bytes unless the centre alone
// is larger. Pages are wiped whenever they leave, including when the cache
// itself is destroyed.
struct PageCache {
    std::map<std::uint32_t, wipe::Bytes> pages;
    std::uint32_t window = 0;
    std::uint32_t page_count = 0;
    std::uint32_t centre = 1;
    std::size_t budget = max_cached_bytes;
};

// A cache for a document of page_count pages, centred on page 1.
PageCache make_page_cache(std::uint32_t window, std::uint32_t page_count, std::size_t budget = max_cached_bytes);

// The bytes of every held page together.
std::size_t held_bytes(const PageCache& cache);

// The held bytes of page p, valid until the cache next changes.
std::optional<std::span<const std::uint8_t>> lookup(const PageCache& cache, std::uint32_t p);

// Holds the bytes for p when p lies within the held radius around the centre,
// replacing an older copy; otherwise they are dropped (and wiped). Then, while
// the held pages pass the budget, the page farthest from the centre goes (of
// two as far, the one before it), p itself included, the centre never.
void insert(PageCache& cache, std::uint32_t p, wipe::Bytes bytes);

// Moves the centre to p and drops every page outside the new window; does
// nothing when p is not a page of the document.
void recentre(PageCache& cache, std::uint32_t p);

// Drops every held page.
void clear(PageCache& cache);

} // namespace inkwarden::session
