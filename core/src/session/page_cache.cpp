#include "session/page_cache.hpp"

#include "session/page_window.hpp"

#include <numeric>
#include <utility>

namespace inkwarden::session {

namespace {

// The held page farthest from the centre, of two as far the lower; none when
// the centre is all there is.
std::optional<std::uint32_t> farthest_from_centre(const PageCache& cache) {
    std::optional<std::uint32_t> farthest;
    for (const auto& [page, bytes] : cache.pages) {
        if (page == cache.centre) continue;
        // Pages come in ascending order, so only a strictly farther one replaces.
        if (!farthest || page_distance(page, cache.centre) > page_distance(*farthest, cache.centre)) farthest = page;
    }
    return farthest;
}

void keep_within_budget(PageCache& cache) {
    for (std::size_t held = held_bytes(cache); held > cache.budget;) {
        const auto farthest = farthest_from_centre(cache);
        if (!farthest) return;
        const auto found = cache.pages.find(*farthest);
        held -= found->second.size();
        cache.pages.erase(found); // wiped as it goes
    }
}

} // namespace

PageCache make_page_cache(std::uint32_t window, std::uint32_t page_count, std::size_t budget) {
    PageCache cache;
    cache.window = window;
    cache.page_count = page_count;
    cache.budget = budget;
    return cache;
}

std::size_t held_bytes(const PageCache& cache) {
    return std::accumulate(cache.pages.begin(), cache.pages.end(), std::size_t{0},
                           [](std::size_t sum, const auto& entry) { return sum + entry.second.size(); });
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
    keep_within_budget(cache);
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
