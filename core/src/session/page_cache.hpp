// The cache of page bytes around the current page of a document session.
#pragma once

#include "wipe/wipe.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace inkwarden::session {

// Every held page p satisfies in_window(p, centre, held_radius(window),
// page_count), so at most 2 × min(window, max_held_radius) + 1 pages are
// held. Pages are wiped whenever they leave, including when the cache itself
// is destroyed.
struct PageCache {
    std::map<std::uint32_t, wipe::Bytes> pages;
    std::uint32_t window = 0;
    std::uint32_t page_count = 0;
    std::uint32_t centre = 1;
};

// A cache for a document of page_count pages, centred on page 1.
PageCache make_page_cache(std::uint32_t window, std::uint32_t page_count);

// The held bytes of page p, valid until the cache next changes.
std::optional<std::span<const std::uint8_t>> lookup(const PageCache& cache, std::uint32_t p);

// Holds the bytes for p when p lies within the held radius around the centre,
// replacing an older copy; otherwise they are dropped (and wiped).
void insert(PageCache& cache, std::uint32_t p, wipe::Bytes bytes);

// Moves the centre to p and drops every page outside the new window; does
// nothing when p is not a page of the document.
void recentre(PageCache& cache, std::uint32_t p);

// Drops every held page.
void clear(PageCache& cache);

} // namespace inkwarden::session
