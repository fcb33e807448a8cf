/*
 * Checks which pages a `PageCache` keeps and that page bytes are zeroed before their memory is
 * released. Tests fill a cache through `insert`, move its window with `recentre`, and compare the
 * held page numbers and buffer addresses. A `ReleaseLog` that is alive while buffers are freed
 * records each address and whether it was zeroed, so addresses must be noted before the step that
 * frees them. Most tests start from the same small cache, and the last one walks through a long
 * document with extreme window sizes.
 */
#include "session/page_cache.hpp"

#include "release_log.hpp"
#include "session/page_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inkwarden::session {
namespace {

using testing::ReleaseLog;

wipe::Bytes page_bytes(std::uint32_t page) {
    const std::string text = "page " + std::to_string(page);
    return wipe::Bytes(text.begin(), text.end());
}

// Pages come in the container's own order, and the tests compare against ascending lists.
std::vector<std::uint32_t> held_pages(const PageCache& cache) {
    std::vector<std::uint32_t> pages;
    for (const auto& entry : cache.pages) pages.push_back(entry.first);
    return pages;
}

// The address identifies a buffer, to tell whether it was kept, moved or freed. `at` throws if the
// page is not held.
const std::uint8_t* address_of(const PageCache& cache, std::uint32_t page) { return cache.pages.at(page).data(); }

// Window 2 over 10 pages, pages 1 to 3 held, centred on 1.
PageCache filled_cache() {
    auto cache = make_page_cache(2, 10);
    for (std::uint32_t p = 1; p <= 3; ++p) insert(cache, p, page_bytes(p));
    return cache;
}

TEST(PageCache, StartsEmptyAndCentredOnPageOne) {
    auto cache = make_page_cache(3, 40);
    EXPECT_TRUE(cache.pages.empty());
    EXPECT_EQ(cache.centre, 1u);
    EXPECT_EQ(cache.window, 3u);
    EXPECT_EQ(cache.page_count, 40u);
}

TEST(PageCache, HoldsOnlyPagesWithinTheWindow) {
    ReleaseLog log;
    auto cache = filled_cache();
    EXPECT_EQ(held_pages(cache), (std::vector<std::uint32_t>{1, 2, 3}));

    // Page 0 does not exist, page 4 is 3 away from centre 1 with a window of 2, and page 11 is
    // past the last page, 10.
    for (std::uint32_t refused : {0u, 4u, 11u}) {
        auto bytes = page_bytes(refused);
        // Taken before the move, because afterwards `bytes` no longer leads to this buffer.
        const auto* buffer = bytes.data();
        insert(cache, refused, std::move(bytes));
        // Looked up while `bytes` is still in scope: `insert` must take the buffer over and
        // release it even when it refuses the page.
        const auto* release = log.find(buffer);
        ASSERT_NE(release, nullptr) << "page " << refused;
        EXPECT_TRUE(release->zeroed);
    }
    EXPECT_EQ(held_pages(cache), (std::vector<std::uint32_t>{1, 2, 3}));

    auto held = lookup(cache, 2);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(std::string(held->begin(), held->end()), "page 2");
    EXPECT_FALSE(lookup(cache, 4).has_value());
}

TEST(PageCache, ReplacingAPageWipesTheOlderCopy) {
    ReleaseLog log;
    auto cache = filled_cache();
    const auto* old_buffer = address_of(cache, 2);

    const std::string newer = "newer page 2";
    insert(cache, 2, wipe::Bytes(newer.begin(), newer.end()));

    // The log has been running since before the fill, so a count of one also shows that filling
    // released no page buffer.
    ASSERT_EQ(log.releases().size(), 1u);
    EXPECT_EQ(log.releases()[0].data, old_buffer);
    EXPECT_TRUE(log.releases()[0].zeroed);
    auto held = lookup(cache, 2);
    EXPECT_EQ(std::string(held->begin(), held->end()), newer);
}

TEST(PageCache, RecentreDropsAndWipesPagesOutsideTheNewWindow) {
    ReleaseLog log;
    auto cache = filled_cache();
    const auto* page1 = address_of(cache, 1);
    const auto* page2 = address_of(cache, 2);
    const auto* page3 = address_of(cache, 3);

    // Centre 4 with a window of 2 covers pages 2 to 6, so page 1, now 3 away, is the one dropped.
    recentre(cache, 4);
    EXPECT_EQ(cache.centre, 4u);
    EXPECT_EQ(held_pages(cache), (std::vector<std::uint32_t>{2, 3}));
    ASSERT_EQ(log.releases().size(), 1u);
    EXPECT_EQ(log.releases()[0].data, page1);
    EXPECT_TRUE(log.releases()[0].zeroed);
    EXPECT_EQ(address_of(cache, 2), page2); // kept pages stay where they are
    EXPECT_EQ(address_of(cache, 3), page3);
    EXPECT_EQ(std::string(lookup(cache, 3)->begin(), lookup(cache, 3)->end()), "page 3");
}

TEST(PageCache, RecentreOutsideTheDocumentDoesNothing) {
    ReleaseLog log;
    auto cache = filled_cache();
    for (std::uint32_t p : {0u, 11u}) {
        recentre(cache, p);
        EXPECT_EQ(cache.centre, 1u);
        EXPECT_EQ(held_pages(cache), (std::vector<std::uint32_t>{1, 2, 3}));
    }
    EXPECT_TRUE(log.releases().empty());
}

TEST(PageCache, ClearAndDestructionWipeEveryPage) {
    ReleaseLog log;
    {
        auto cache = filled_cache();
        std::vector<const std::uint8_t*> buffers{address_of(cache, 1), address_of(cache, 2), address_of(cache, 3)};
        clear(cache);
        EXPECT_TRUE(cache.pages.empty());
        for (const auto* buffer : buffers) {
            ASSERT_NE(log.find(buffer), nullptr);
            EXPECT_TRUE(log.find(buffer)->zeroed);
        }
    }
    // Clears the records of the first cache. The allocator may hand out the same addresses again,
    // and an old record could then pass for a release by the second cache.
    log.reset();
    std::vector<const std::uint8_t*> buffers;
    {
        // No `clear` here: leaving the block must do the wiping. The log and the address list live
        // outside it so they can be read afterwards.
        auto cache = filled_cache();
        buffers = {address_of(cache, 1), address_of(cache, 2), address_of(cache, 3)};
    }
    ASSERT_EQ(log.releases().size(), 3u);
    for (const auto* buffer : buffers) {
        ASSERT_NE(log.find(buffer), nullptr);
        EXPECT_TRUE(log.find(buffer)->zeroed);
    }
}

// An empty page must be told apart from a missing one: `lookup` gives a value whose bytes are
// empty, not an empty optional.
TEST(PageCache, AnEmptyPageIsHeld) {
    auto cache = make_page_cache(1, 5);
    insert(cache, 1, wipe::Bytes{});
    auto held = lookup(cache, 1);
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(held->empty());
}

// A server may allow a window of up to 2^32 - 1 pages; what is held stays
// bounded by max_held_radius whatever it allows.
TEST(PageCache, ReadingThroughALongDocumentHoldsAtMostTwiceTheHeldRadiusPlusOne) {
    constexpr std::uint32_t page_count = 1000, reach = 10;
    for (const std::uint32_t window : {0u, 3u, max_held_radius, 0x8000'0000u, 0xFFFF'FFFFu}) {
        ReleaseLog log;
        auto cache = make_page_cache(window, page_count);
        std::size_t most = 0;
        for (std::uint32_t p = 1; p <= page_count; ++p) {
            // Recentring comes first, so that the inserts below are judged against the window
            // around the page being read.
            recentre(cache, p);
            // Inserts pages up to `reach` away, more than the cache keeps.
            for (std::uint32_t q = p > reach ? p - reach : 1; q <= p + reach; ++q) insert(cache, q, page_bytes(q));
            most = std::max(most, cache.pages.size());
        }
        // The peak is reached in the middle of the document, where neither end cuts the range
        // short. A window of 3 holds p - 3 to p + 3, which is 7 pages, and a window of 0 holds 1.
        EXPECT_EQ(most, 2 * held_radius(window) + 1) << "window " << window;
        // Covers pages dropped by recentring as well as those refused on insert, including numbers
        // past the last page.
        for (const auto& release : log.releases()) EXPECT_TRUE(release.zeroed);
    }
}

} // namespace
} // namespace inkwarden::session
