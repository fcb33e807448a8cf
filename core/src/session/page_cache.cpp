/*
 * Keeps page bytes in a map ordered by page number and bounds it by distance from the centre. Both
 * inserting and recentring apply the same window test, so the map stays within its limit.
 */
#include "session/page_cache.hpp"

#include "session/page_window.hpp"

#include <utility>

namespace inkwarden::session {

PageCache make_page_cache(std::uint32_t window, std::uint32_t page_count) {
    PageCache cache;
    cache.window = window;
    cache.page_count = page_count;
    return cache;
}

std::optional<std::span<const std::uint8_t>> lookup(const PageCache& cache, std::uint32_t p) {
    auto found = cache.pages.find(p);
    if (found == cache.pages.end()) return std::nullopt;
    // A view into the map's own bytes; a page held with zero bytes still gives a value, unlike an
    // absent one.
    return std::span<const std::uint8_t>(found->second);
}

void insert(PageCache& cache, std::uint32_t p, wipe::Bytes bytes) {
    if (!in_window(p, cache.centre, held_radius(cache.window), cache.page_count))
        return; // `bytes` is wiped as it goes out of scope
    // Move assignment releases, and so wipes, the older copy.
    cache.pages.insert_or_assign(p, std::move(bytes));
}

void recentre(PageCache& cache, std::uint32_t p) {
    if (!is_page(p, cache.page_count)) return;
    // Set before the erase, whose test reads the new centre.
    cache.centre = p;
    std::erase_if(cache.pages, [&cache](const auto& entry) {
        return !in_window(entry.first, cache.centre, held_radius(cache.window), cache.page_count);
    });
}

// The centre, window and page count stay as they were.
void clear(PageCache& cache) { cache.pages.clear(); }

} // namespace inkwarden::session
