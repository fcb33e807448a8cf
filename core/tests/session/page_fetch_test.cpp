/*
 * Exercises the decisions around fetching a page: whether it exists, is cached, lies too far from
 * the current page or must be requested. `Reader` stands in for the caller, running `plan_fetch`
 * and then, when a request is needed, `finish_fetch` with a made-up body. The case table replays
 * some earlier actions on a new session, does one fetch, and checks the outcome, the current page,
 * the scale and the cached pages. Further tests use a `ReleaseLog` to follow the page buffers
 * through scale changes, cache hits and session moves, and the last ones check the scale
 * comparison and a new session's starting state.
 */
#include "session/page_fetch.hpp"

#include "session/page_window.hpp"

#include "release_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace inkwarden::session {
namespace {

using testing::ReleaseLog;

// With this as page count and page number, sums such as page + window would wrap around, which the
// near-the-limit cases are there to catch.
constexpr std::uint32_t max_page = std::numeric_limits<std::uint32_t>::max();
const float nan_scale = std::numeric_limits<float>::quiet_NaN();

std::vector<std::uint8_t> body_of(std::uint32_t page, bool empty) {
    if (empty) return {};
    const std::string text = "page " + std::to_string(page);
    return {text.begin(), text.end()};
}

// The defaults let the table stay short: {2} is an unfocused fetch of page 2 at scale 1. Focus
// asks for the page to become the current one.
struct Fetch {
    std::uint32_t page;
    bool focus = false;
    float scale = 1.0f;
    bool empty_body = false; // what the server answers when asked
};
struct Seek {
    std::uint32_t page;
};
using Action = std::variant<Fetch, Seek>;

// Flattens the step returned by `plan_fetch` into something the table can list. Requested is
// whatever remains once the other three are ruled out.
enum class Outcome { NoSuchPage, FromCache, Far, Requested };

const char* name_of(Outcome outcome) {
    switch (outcome) {
    case Outcome::NoSuchPage: return "NoSuchPage";
    case Outcome::FromCache: return "FromCache";
    case Outcome::Far: return "Far";
    case Outcome::Requested: return "Requested";
    }
    return "?";
}

// What get_page and seek do around the network, with a server that answers
// every request with body_of(page).
struct Reader {
    DocumentSession session;

    // Does one whole fetch. `delivered`, if given, receives the bytes the caller would get; it is
    // left untouched for a page that does not exist or is too far.
    Outcome fetch(const Fetch& f, std::vector<std::uint8_t>* delivered = nullptr) {
        auto step = plan_fetch(session, f.page, f.focus, f.scale);
        if (std::holds_alternative<NoSuchPage>(step)) return Outcome::NoSuchPage;
        if (std::holds_alternative<Far>(step)) return Outcome::Far;
        if (auto* cached = std::get_if<Cached>(&step)) {
            if (delivered) delivered->assign(cached->bytes.begin(), cached->bytes.end());
            return Outcome::FromCache;
        }
        auto body = body_of(f.page, f.empty_body);
        // `body` is read again just below, so `finish_fetch` must leave it as it was. The test
        // compares the delivered bytes and would notice if it did not.
        finish_fetch(session, f.page, f.focus, body);
        if (delivered) *delivered = body;
        return Outcome::Requested;
    }

    void run(const Action& action) {
        // The outcome is dropped on purpose: these are set-up steps, and their effect shows in the
        // session state checked later.
        if (auto* f = std::get_if<Fetch>(&action))
            fetch(*f);
        else if (auto page = std::get<Seek>(action).page; has_page(session, page))
            finish_seek(session, page);
    }

    std::vector<std::uint32_t> cached_pages() const {
        std::vector<std::uint32_t> pages;
        for (const auto& entry : session.cache.pages) pages.push_back(entry.first);
        return pages;
    }
};

// One row of the table: a new session, the actions that prepare it, the fetch under test and the
// state expected afterwards. The members are filled by position, so their order matters to each
// row.
struct FetchCase {
    const char* name;
    std::uint32_t page_count;
    std::uint32_t window;
    std::vector<Action> before;
    Fetch fetch;
    Outcome expected;
    std::uint32_t current_after;
    // In ascending order, as the comparison is between whole lists. A page that was fetched but
    // not kept is absent here.
    std::vector<std::uint32_t> cached_after;
    // Stays at 1 unless the row changes the scale. A change that is refused as too small, or a
    // NaN, must leave the stored scale at exactly 1.
    float scale_after = 1.0f;
};

void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class PageFetch : public ::testing::TestWithParam<FetchCase> {};

TEST_P(PageFetch, FollowsTheWindowRule) {
    const auto& c = GetParam();
    Reader reader{make_session(ids::DocumentId{"doc"}, ids::DeviceId{"device"}, ids::SessionId{"session"}, c.page_count,
                               c.window)};
    for (const auto& action : c.before) reader.run(action);

    std::vector<std::uint8_t> delivered;
    const auto outcome = reader.fetch(c.fetch, &delivered);

    // Compared as text so that a failure shows the names. The conversion to `std::string` is
    // needed, since two `const char*` would be compared by address.
    EXPECT_EQ(name_of(outcome), std::string(name_of(c.expected)));
    EXPECT_EQ(reader.session.current_page, c.current_after);
    // The session and its cache each hold a position, and the two must move together, whether by a
    // focus or by a seek.
    EXPECT_EQ(reader.session.cache.centre, reader.session.current_page);
    EXPECT_EQ(reader.cached_pages(), c.cached_after);
    EXPECT_EQ(reader.session.scale, c.scale_after);
    // The other two outcomes deliver nothing, so there are no bytes to compare.
    if (outcome == Outcome::FromCache || outcome == Outcome::Requested) {
        EXPECT_EQ(delivered, body_of(c.fetch.page, c.fetch.empty_body));
    }
    // Checked on top of the exact list: whatever the path, a cached page may not be further from
    // the current page than the window allows.
    for (auto p : reader.cached_pages()) EXPECT_LE(page_distance(p, reader.session.current_page), c.window);
}

// Only the first fetch is focused, so the current page stays 1 while pages 2 and 3 are cached as
// neighbours.
const std::vector<Action> pages_1_to_3 = {Fetch{1, true}, Fetch{2}, Fetch{3}};

// Windows include their edge: from page 1 with a window of 2, page 3 is fetched and page 4 is far.
// A far page is refused even when focused; a seek has to move there first. What is held can be
// narrower than what may be fetched: with a window of 12, page 9 is 8 away and kept, while pages
// 10 and 12 are fetched but not kept. A new scale empties the cache before the distance is judged,
// so ScaleChangeEmptiesTheCacheEvenWhenFar ends with no pages.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageFetch,
    ::testing::Values(
        FetchCase{"WindowZeroServesTheCurrentPage", 10, 0, {}, {1, true}, Outcome::Requested, 1, {1}},
        FetchCase{"WindowZeroRefusesANeighbour", 10, 0, {}, {2}, Outcome::Far, 1, {}},
        FetchCase{"WindowZeroRefusesAFocusedNeighbourWithoutSeek", 10, 0, {}, {2, true}, Outcome::Far, 1, {}},
        FetchCase{"EdgeOfWindowIsFetched", 10, 2, {}, {3}, Outcome::Requested, 1, {3}},
        FetchCase{"BeyondWindowIsFar", 10, 2, {}, {4}, Outcome::Far, 1, {}},
        FetchCase{"SeekDropsPagesBehindTheNewWindow",
                  10,
                  2,
                  {Fetch{1, true}, Fetch{2}, Fetch{3}, Seek{4}},
                  {6},
                  Outcome::Requested,
                  4,
                  {2, 3, 6}},
        FetchCase{"AfterSeekTheLowEdgeIsCached",
                  10,
                  2,
                  {Fetch{1, true}, Fetch{2}, Fetch{3}, Seek{4}},
                  {2},
                  Outcome::FromCache,
                  4,
                  {2, 3}},
        FetchCase{"AfterSeekPageOneIsFar", 10, 2, {Fetch{1, true}, Seek{4}}, {1}, Outcome::Far, 4, {}},
        FetchCase{"AfterSeekPastTheWindowIsFar", 10, 2, {Seek{4}}, {7}, Outcome::Far, 4, {}},
        FetchCase{
            "SeekOutsideTheDocumentDoesNotMove", 10, 2, {Fetch{1, true}, Seek{11}}, {1}, Outcome::FromCache, 1, {1}},
        FetchCase{"EmptyDocumentHasNoPages", 0, 2, {}, {1, true}, Outcome::NoSuchPage, 1, {}},
        FetchCase{"PageZeroDoesNotExist", 5, 5, {}, {0}, Outcome::NoSuchPage, 1, {}},
        FetchCase{"LastPageExists", 5, 5, {}, {5}, Outcome::Requested, 1, {5}},
        FetchCase{"PastTheLastPageDoesNotExist", 5, 5, {}, {6}, Outcome::NoSuchPage, 1, {}},
        FetchCase{"NoSuchPageKeepsTheScale", 5, 5, {Fetch{1}}, {6, false, 2.0f}, Outcome::NoSuchPage, 1, {1}},
        FetchCase{"ScaleChangeEmptiesTheCacheAndRequests",
                  10,
                  2,
                  pages_1_to_3,
                  {2, false, 1.5f},
                  Outcome::Requested,
                  1,
                  {2},
                  1.5f},
        FetchCase{"SameNewScaleIsServedFromCache",
                  10,
                  2,
                  {Fetch{1, true}, Fetch{2}, Fetch{3}, Fetch{2, false, 1.5f}},
                  {2, false, 1.5f},
                  Outcome::FromCache,
                  1,
                  {2},
                  1.5f},
        FetchCase{
            "ScaleChangeEmptiesTheCacheEvenWhenFar", 10, 2, pages_1_to_3, {5, false, 1.5f}, Outcome::Far, 1, {}, 1.5f},
        FetchCase{"ChangeOfOneEpsilonIsNoChange",
                  10,
                  2,
                  pages_1_to_3,
                  {2, false, 1.0f + 0x1p-23f},
                  Outcome::FromCache,
                  1,
                  {1, 2, 3}},
        FetchCase{"ChangeOfTwoEpsilonsIsAChange",
                  10,
                  2,
                  pages_1_to_3,
                  {2, false, 1.0f + 0x1p-22f},
                  Outcome::Requested,
                  1,
                  {2},
                  1.0f + 0x1p-22f},
        FetchCase{"NanScaleIsNoChange", 10, 2, pages_1_to_3, {2, false, nan_scale}, Outcome::FromCache, 1, {1, 2, 3}},
        FetchCase{"FocusedCachedPageMovesWithoutRequest",
                  10,
                  1,
                  {Fetch{1, true}, Fetch{2}},
                  {2, true},
                  Outcome::FromCache,
                  2,
                  {1, 2}},
        FetchCase{"FocusedCachedPageDropsPagesBehind",
                  10,
                  1,
                  {Fetch{1, true}, Fetch{2}, Fetch{2, true}, Fetch{3}},
                  {3, true},
                  Outcome::FromCache,
                  3,
                  {2, 3}},
        FetchCase{"FocusedRequestMovesAndDropsPagesBehind",
                  10,
                  1,
                  {Fetch{1, true}},
                  {2, true},
                  Outcome::Requested,
                  2,
                  {1, 2}},
        FetchCase{"UnfocusedRequestDoesNotMove", 10, 2, {}, {3}, Outcome::Requested, 1, {3}},
        FetchCase{"UnfocusedCachedPageDoesNotMove", 10, 2, pages_1_to_3, {3}, Outcome::FromCache, 1, {1, 2, 3}},
        FetchCase{"EmptyBodyIsCached",
                  10,
                  2,
                  {Fetch{2, false, 1.0f, true}},
                  {2, false, 1.0f, true},
                  Outcome::FromCache,
                  1,
                  {2}},
        FetchCase{"TopPageAfterSeekNearTheLimit",
                  max_page,
                  2,
                  {Seek{max_page}},
                  {max_page - 2},
                  Outcome::Requested,
                  max_page,
                  {max_page - 2}},
        FetchCase{"NoWrapFromTheTopToPageOne", max_page, 2, {Seek{max_page}}, {1}, Outcome::Far, max_page, {}},
        FetchCase{"NoWrapFromPageOneToTheTop", max_page, 2, {}, {max_page}, Outcome::Far, 1, {}},
        // The server's numbers at their extremes: the window decides what may be
        // fetched; what is held stays within max_held_radius of the current page.
        FetchCase{"OnePageWindowOne", 1, 1, {}, {1, true}, Outcome::Requested, 1, {1}},
        FetchCase{"OnePageHasNoSecond", 1, 1, {Fetch{1, true}}, {2}, Outcome::NoSuchPage, 1, {1}},
        FetchCase{"WindowOfThePageCountReachesTheLastPage", 12, 12, {}, {12}, Outcome::Requested, 1, {}},
        FetchCase{"WindowOfThePageCountHoldsNearPagesOnly",
                  12,
                  12,
                  {Fetch{1, true}, Fetch{12}, Fetch{10}},
                  {9},
                  Outcome::Requested,
                  1,
                  {1, 9}},
        FetchCase{"HalfRangeWindowEdge", max_page, 0x8000'0000u, {}, {0x8000'0001u}, Outcome::Requested, 1, {}},
        FetchCase{"HalfRangeWindowBeyond", max_page, 0x8000'0000u, {}, {0x8000'0002u}, Outcome::Far, 1, {}},
        FetchCase{"FullRangeWindowReachesTheTop", max_page, max_page, {}, {max_page}, Outcome::Requested, 1, {}},
        FetchCase{"FullRangeWindowFromTheTopReachesPageOne",
                  max_page,
                  max_page,
                  {Seek{max_page}, Fetch{max_page - 8}},
                  {1},
                  Outcome::Requested,
                  max_page,
                  {max_page - 8}},
        FetchCase{"FullRangeWindowOverAnEmptyDocument", 0, max_page, {}, {1, true}, Outcome::NoSuchPage, 1, {}},
        FetchCase{"FullRangeWindowFocusMovesAndHoldsNearPages",
                  12,
                  max_page,
                  {Fetch{1, true}, Fetch{2}, Fetch{9}, Fetch{10}},
                  {12, true},
                  Outcome::Requested,
                  12,
                  {9, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

// A session of ten pages with a window of two that has read pages 1 to 3.
Reader reader_of_pages_1_to_3() {
    Reader reader{make_session(ids::DocumentId{"doc"}, ids::DeviceId{"device"}, ids::SessionId{"session"}, 10, 2)};
    for (const auto& action : pages_1_to_3) reader.run(action);
    return reader;
}

// Where the cached pages' bytes are, in page order, to find them in a ReleaseLog.
std::vector<const std::uint8_t*> page_buffers(const DocumentSession& session) {
    std::vector<const std::uint8_t*> buffers;
    // `data()` is the address of the page's own buffer, so the list goes stale once the cache
    // replaces or frees a page.
    for (const auto& entry : session.cache.pages) buffers.push_back(entry.second.data());
    return buffers;
}

// Every buffer was released, and zeroed before it was.
void expect_wiped(const ReleaseLog& log, const std::vector<const std::uint8_t*>& buffers) {
    for (const auto* buffer : buffers) {
        // Stops this helper at the first buffer not found, since the next line dereferences the
        // result. The calling test carries on.
        ASSERT_NE(log.find(buffer), nullptr);
        EXPECT_TRUE(log.find(buffer)->zeroed);
    }
}

TEST(PageFetchWipe, ScaleChangeWipesEveryCachedPage) {
    Reader reader = reader_of_pages_1_to_3();
    const auto buffers = page_buffers(reader.session);

    // Started after the set-up, so the releases counted are those of the fetch below.
    ReleaseLog log;
    // Page 9 is out of reach from page 1, so no new body is stored and the three releases are just
    // the old pages.
    EXPECT_EQ(reader.fetch({9, false, 2.0f}), Outcome::Far);
    ASSERT_EQ(log.releases().size(), 3u);
    expect_wiped(log, buffers);
}

TEST(PageFetchWipe, ACachedPageIsDeliveredAsASeparateCopy) {
    Reader reader{make_session(ids::DocumentId{"doc"}, ids::DeviceId{"device"}, ids::SessionId{"session"}, 10, 2)};
    reader.run(Fetch{1, true});
    // Calls `plan_fetch` directly, because `Reader::fetch` would drop the step, and with it the
    // delivered copy, before it could be examined.
    auto step = plan_fetch(reader.session, 1, true, 1.0f);
    // `std::get` throws if the step is not a cache hit, which fails the test.
    auto& cached = std::get<Cached>(step);
    ASSERT_TRUE(std::ranges::equal(cached.bytes, body_of(1, false)));
    EXPECT_NE(cached.bytes.data(), reader.session.cache.pages.at(1).data());

    ReleaseLog log;
    clear(reader.session.cache);
    // One release is the cache's own buffer. The copy in `step` is still alive and must not be
    // counted.
    EXPECT_EQ(log.releases().size(), 1u);
    EXPECT_TRUE(std::ranges::equal(cached.bytes, body_of(1, false))); // the delivered copy outlives the cache
}

TEST(PageFetchWipe, MovingASessionHandsThePagesOverAndEndingItWipesThem) {
    Reader reader = reader_of_pages_1_to_3();
    const auto buffers = page_buffers(reader.session);

    ReleaseLog log;
    std::optional<DocumentSession> slot;
    slot.emplace(std::move(reader.session));
    // Assigning over the moved-from session must not touch the pages, which now belong to `slot`.
    // If the move had left them behind or copied them, this would release them and the log would
    // not be empty.
    reader.session = make_session(ids::DocumentId{"other"}, ids::DeviceId{"device"}, ids::SessionId{"session"}, 1, 0);
    EXPECT_TRUE(log.releases().empty()); // nothing copied, nothing freed
    ASSERT_EQ(slot->cache.pages.size(), 3u);
    // The list is in page order from page 1, so index 1 is page 2. An equal address shows that the
    // buffer itself was handed over.
    EXPECT_EQ(slot->cache.pages.at(2).data(), buffers[1]);

    // Destroys the session that owns the pages, which must wipe all three.
    slot.reset();
    ASSERT_EQ(log.releases().size(), 3u);
    expect_wiped(log, buffers);
}

// The difference must exceed the float epsilon, 2^-23, in either direction. The table's step of
// exactly 2^-23 from 1 is no change and 2^-22 is one; 2^-24 below 1 is under the limit too. A NaN
// on either side makes the comparison false and so counts as no change, which a condition turned
// round to "not within epsilon" would get wrong. Infinity is an infinite distance away and counts
// as a change.
TEST(ScaleChanged, ComparesInFloatWithEpsilon) {
    EXPECT_FALSE(scale_changed(1.0f, 1.0f));
    EXPECT_TRUE(scale_changed(1.0f, 1.5f));
    EXPECT_TRUE(scale_changed(3.0f, 1.0f));
    EXPECT_FALSE(scale_changed(1.0f, 1.0f - 0x1p-24f));
    EXPECT_FALSE(scale_changed(1.0f, nan_scale));
    EXPECT_FALSE(scale_changed(nan_scale, 2.0f));
    EXPECT_TRUE(scale_changed(1.0f, std::numeric_limits<float>::infinity()));
}

// The page count and window are given once but kept in both the session and its cache, so each
// copy is checked. The two numbers differ, which would expose them being swapped.
TEST(MakeSession, StartsAtPageOneWithScaleOne) {
    auto session =
        make_session(ids::DocumentId{"doc-id"}, ids::DeviceId{"device-id"}, ids::SessionId{"session-id"}, 12, 3);
    EXPECT_EQ(session.document_id.text(), "doc-id");
    EXPECT_EQ(session.device_id.text(), "device-id");
    EXPECT_EQ(session.session_id.text(), "session-id");
    EXPECT_EQ(session.page_count, 12u);
    EXPECT_EQ(session.window, 3u);
    EXPECT_EQ(session.current_page, 1u);
    EXPECT_EQ(session.scale, 1.0f);
    EXPECT_EQ(session.cache.window, 3u);
    EXPECT_EQ(session.cache.page_count, 12u);
    EXPECT_EQ(session.cache.centre, 1u);
    EXPECT_TRUE(session.cache.pages.empty());
}

} // namespace
} // namespace inkwarden::session
