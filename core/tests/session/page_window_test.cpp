/*
 * Checks in_window and page_distance at the edges of the window, the document and the 32-bit page
 * range. A table drives in_window through a parameterised test, while page_distance is checked at
 * compile time.
 */
#include "session/page_window.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace inkwarden::session {
namespace {

constexpr std::uint32_t max = std::numeric_limits<std::uint32_t>::max();

struct WindowCase {
    const char* name;
    std::uint32_t p, m, window, page_count;
    bool expected;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class InWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(InWindow, Decides) {
    const auto& c = GetParam();
    EXPECT_EQ(in_window(c.p, c.m, c.window, c.page_count), c.expected);
}

// In 32 bits 1 - max wraps to 2, which a window of 2 would accept. The true distance between 1 and
// max is max - 1, so a window of that size just admits the page and one smaller does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, InWindow,
    ::testing::Values(
        WindowCase{"SamePage", 1, 1, 0, 10, true}, WindowCase{"NeighbourWithWindowZero", 2, 1, 0, 10, false},
        WindowCase{"EdgeAbove", 3, 1, 2, 10, true}, WindowCase{"BeyondAbove", 4, 1, 2, 10, false},
        WindowCase{"EdgeBelow", 2, 4, 2, 10, true}, WindowCase{"BeyondBelow", 1, 4, 2, 10, false},
        WindowCase{"PageZero", 0, 1, 5, 10, false}, WindowCase{"LastPage", 10, 9, 1, 10, true},
        WindowCase{"PastLastPage", 11, 10, 5, 10, false}, WindowCase{"EmptyDocument", 1, 1, 5, 0, false},
        // Subtracting in the wrong order would wrap to a small distance.
        WindowCase{"NoWrapBelow", 1, max, 2, max, false}, WindowCase{"NoWrapAbove", max, 1, 2, max, false},
        WindowCase{"TopOfRange", max, max - 2, 2, max, true}, WindowCase{"HugeWindow", 1, max, max - 1, max, true},
        WindowCase{"HugeWindowOneShort", 1, max, max - 2, max, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageDistance, IsSymmetricAndNeverWraps) {
    // These are evaluated by the compiler, so page_distance has to stay constexpr, and a wrong
    // result breaks the build instead of failing a test run.
    static_assert(page_distance(0, max) == max);
    static_assert(page_distance(max, 0) == max);
    static_assert(page_distance(7, 3) == 4 && page_distance(3, 7) == 4);
    static_assert(page_distance(5, 5) == 0);
}

} // namespace
} // namespace inkwarden::session
