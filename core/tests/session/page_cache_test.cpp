/*
 * Checks which pages the cache keeps, and that the buffer of a page it drops, refuses or replaces
 * is zeroed before release. Several tests note a buffer's address before an operation and then
 * look it up in a ReleaseLog, created before the cache so that it also outlives it. Pages are
 * limited by their distance from the centre, which recentre moves, and by a byte budget, which a
 * table of insert sequences exercises.
 */
#include "session/page_cache.hpp"

#include "release_log.hpp"
#include "session/page_window.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace inkwarden::session {
namespace {

using testing::ReleaseLog;

wipe::Bytes page_bytes(std::uint32_t page) {
    const std::string text = "page " + std::to_string(page);
    return wipe::Bytes(text.begin(), text.end());
}

// The expected lists are in ascending order, so comparing them relies on the cache iterating by
// page number, whatever the order of insertion.
std::vector<std::uint32_t> held_pages(const PageCache& cache) {
    std::vector<std::uint32_t> pages;
    for (const auto& entry : cache.pages) pages.push_back(entry.first);
    return pages;
}

const std::uint8_t* address_of(const PageCache& cache, std::uint32_t page) { return cache.pages.at(page).data(); }

// Window 2 over 10 pages, pages 1 to 3 held, centred on 1.
PageCache filled_cache() {
    // No recentre is needed: a new cache is centred on page 1, and with window 2 page 3 is the
    // farthest it accepts.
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

    // Page 0 does not exist, page 4 is three away from centre 1, and page 11 lies past the last
    // page.
    for (std::uint32_t refused : {0u, 4u, 11u}) {
        auto bytes = page_bytes(refused);
        const auto* buffer = bytes.data();
        // The variable bytes is still in scope when the log is read, so insert itself must take
        // over and release the buffer of a page it refuses.
        insert(cache, refused, std::move(bytes));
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

    // A single release shows that the new buffer was moved in; a copy would add a release of its
    // own.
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

    // The window around 4 runs from 2 to 6, so only page 1, at distance 3, falls out.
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
    // Starts the count afresh, so that the three releases expected below come from the second
    // cache alone.
    log.reset();
    std::vector<const std::uint8_t*> buffers;
    {
        auto cache = filled_cache();
        buffers = {address_of(cache, 1), address_of(cache, 2), address_of(cache, 3)};
    }
    ASSERT_EQ(log.releases().size(), 3u);
    for (const auto* buffer : buffers) {
        ASSERT_NE(log.find(buffer), nullptr);
        EXPECT_TRUE(log.find(buffer)->zeroed);
    }
}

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
    // The two largest windows catch 32-bit overflow: 0x80000000 doubled gives 0, and so does
    // 0xFFFFFFFF plus page 1.
    for (const std::uint32_t window : {0u, 3u, max_held_radius, 0x8000'0000u, 0xFFFF'FFFFu}) {
        ReleaseLog log;
        auto cache = make_page_cache(window, page_count);
        std::size_t most = 0;
        for (std::uint32_t p = 1; p <= page_count; ++p) {
            recentre(cache, p);
            // Inserts pages up to `reach` away, more than the cache keeps.
            for (std::uint32_t q = p > reach ? p - reach : 1; q <= p + reach; ++q) insert(cache, q, page_bytes(q));
            most = std::max(most, cache.pages.size());
        }
        // Demands the exact count, so a cache that drops too many pages fails too. This works only
        // while reach is at least the held radius, since no page more than 10 ahead has been
        // offered yet.
        EXPECT_EQ(most, 2 * held_radius(window) + 1) << "window " << window;
        for (const auto& release : log.releases()) EXPECT_TRUE(release.zeroed);
    }
}

struct Insert {
    std::uint32_t page;
    std::size_t size;
};

// Pages inserted around page 20 of 40 (window 8) into a cache of 100 bytes,
// and the pages held afterwards.
struct BudgetCase {
    const char* name;
    std::vector<Insert> inserts;
    std::vector<std::uint32_t> held;
};

class PageCacheBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(PageCacheBudget, LetsTheFarthestPagesGoFirstAndNeverTheCentre) {
    const auto& c = GetParam();
    ReleaseLog log;
    auto cache = make_page_cache(8, 40, 100);
    recentre(cache, 20);
    std::map<std::uint32_t, const std::uint8_t*> buffers;
    for (const auto& [page, size] : c.inserts) {
        // Filled with the page number, which is not 0 in these cases, so an unwiped buffer cannot
        // pass for a zeroed one.
        wipe::Bytes bytes(size, static_cast<std::uint8_t>(page));
        buffers[page] = bytes.data();
        insert(cache, page, std::move(bytes));
        // Checked after each insert, not just at the end; the second half excuses the steps before
        // page 20 has been inserted.
        EXPECT_TRUE(cache.pages.contains(20) || !buffers.contains(20)) << "the centre went";
    }
    EXPECT_EQ(held_pages(cache), c.held);
    EXPECT_TRUE(held_bytes(cache) <= 100 || cache.pages.size() == 1) << held_bytes(cache);
    for (const auto& [page, buffer] : buffers) {
        if (cache.pages.contains(page)) continue;
        const auto* release = log.find(buffer);
        ASSERT_NE(release, nullptr) << "page " << page << " went unwiped";
        EXPECT_TRUE(release->zeroed) << "page " << page;
    }
}

// Of two pages equally far from the centre, the one before it goes first: 30 + 30 + 30 + 20 is
// 110, so page 18 goes and page 22 stays. Where page 22 needs 50 bytes, the total of 140 drops to
// 120 without page 17 and to 100 without page 23, which is exactly the budget, so eviction stops
// there. Replacing the 40 bytes of page 21 with 50 gives 90, not 130, as the old copy no longer
// counts.
INSTANTIATE_TEST_SUITE_P(
    Table, PageCacheBudget,
    ::testing::Values(
        BudgetCase{"within_the_budget", {{20, 30}, {21, 30}, {19, 30}}, {19, 20, 21}},
        BudgetCase{"exactly_the_budget", {{20, 40}, {21, 30}, {19, 30}}, {19, 20, 21}},
        BudgetCase{"a_farther_page_inserted_last_goes_itself", {{20, 30}, {21, 30}, {19, 30}, {23, 30}}, {19, 20, 21}},
        BudgetCase{"a_farther_page_inserted_first_goes", {{20, 30}, {24, 30}, {21, 30}, {19, 30}}, {19, 20, 21}},
        BudgetCase{"of_two_as_far_the_one_before_goes", {{20, 30}, {22, 30}, {18, 30}, {21, 20}}, {20, 21, 22}},
        BudgetCase{"as_many_go_as_the_new_page_needs",
                   {{20, 10}, {19, 20}, {21, 20}, {17, 20}, {23, 20}, {22, 50}},
                   {19, 20, 21, 22}},
        BudgetCase{"a_nearer_page_pushes_out_a_farther_one", {{20, 30}, {28, 60}, {21, 30}}, {20, 21}},
        BudgetCase{"the_centre_stays_when_a_neighbour_does_not_fit", {{20, 90}, {21, 30}}, {20}},
        BudgetCase{"the_centre_stays_when_it_alone_passes_the_budget", {{19, 10}, {20, 150}, {21, 1}}, {20}},
        BudgetCase{"a_replaced_page_counts_once", {{20, 40}, {21, 40}, {21, 50}}, {20, 21}}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own budget holds a full window of the demo server's pages
// (about 1 MiB at 300 %) and two of the largest a page answer may be.
TEST(PageCache, TheBudgetHoldsAWindowOfRealPages) {
    auto cache = make_page_cache(8, 100);
    EXPECT_EQ(cache.budget, max_cached_bytes);
    recentre(cache, 50);
    // Eight pages either side of 50, so 17 in all, at 1 MiB each.
    for (std::uint32_t p = 42; p <= 58; ++p) insert(cache, p, wipe::Bytes(std::size_t{1} << 20, 1));
    EXPECT_EQ(cache.pages.size(), 17u);
    // Empties the cache but has to leave the centre at 50, or the next two inserts would be
    // refused.
    clear(cache);
    insert(cache, 50, wipe::Bytes(std::size_t{64} << 20, 1));
    insert(cache, 51, wipe::Bytes(std::size_t{64} << 20, 1));
    EXPECT_EQ(held_pages(cache), (std::vector<std::uint32_t>{50, 51}));
}

} // namespace
} // namespace inkwarden::session
