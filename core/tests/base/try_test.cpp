#include "base/try.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::expected<int, std::string> number(bool ok) {
    if (ok) return 7;
    return std::unexpected(std::string("no number"));
}

std::expected<void, std::string> step(bool ok, int& ran) {
    ++ran;
    if (ok) return {};
    return std::unexpected(std::string("step failed"));
}

// The value passes on; the first failure returns at once, with its text.
std::expected<int, std::string> sum(bool first, bool second, int& ran) {
    const int a = TRY(number(first));
    TRY(step(second, ran));
    TRY(step(true, ran));
    return a + 1;
}

// A move-only value is moved out, not copied.
std::expected<std::unique_ptr<int>, std::string> boxed(bool ok) {
    if (ok) return std::make_unique<int>(3);
    return std::unexpected(std::string("no box"));
}
std::expected<int, std::string> unboxed(bool ok) {
    const std::unique_ptr<int> box = TRY(boxed(ok));
    return *box;
}

// An error converts to the caller's error type.
std::expected<int, std::string> converted() {
    const auto failing = []() -> std::expected<int, const char*> { return std::unexpected("a literal"); };
    return TRY(failing());
}

// A named expected passed to TRY keeps its value; std::move hands it over.
std::expected<std::string, std::string> twice(const std::expected<std::string, std::string>& held) {
    const std::string first = TRY(held);
    const std::string second = TRY(held);
    return first + second;
}
std::expected<std::string, std::string> handed_over(std::expected<std::string, std::string>& held) {
    return TRY(std::move(held));
}

TEST(Try, PassesTheValueOnAndReturnsTheFirstFailure) {
    int ran = 0;
    EXPECT_EQ(sum(true, true, ran), 8);
    EXPECT_EQ(ran, 2);

    ran = 0;
    EXPECT_EQ(sum(false, true, ran), std::unexpected(std::string("no number")));
    EXPECT_EQ(ran, 0);

    ran = 0;
    EXPECT_EQ(sum(true, false, ran), std::unexpected(std::string("step failed")));
    EXPECT_EQ(ran, 1);
}

TEST(Try, MovesValuesAndConvertsErrors) {
    EXPECT_EQ(unboxed(true), 3);
    EXPECT_EQ(unboxed(false), std::unexpected(std::string("no box")));
    EXPECT_EQ(converted(), std::unexpected(std::string("a literal")));
}

TEST(Try, LeavesANamedResultAsItWas) {
    const std::string long_text(64, 'x'); // past the small-string buffer, so a move would empty it
    std::expected<std::string, std::string> held = long_text;
    EXPECT_EQ(twice(held), long_text + long_text);
    EXPECT_EQ(held, long_text);

    std::expected<std::string, std::string> failed = std::unexpected(long_text);
    EXPECT_EQ(twice(failed), std::unexpected(long_text));
    EXPECT_EQ(failed, std::unexpected(long_text));

    EXPECT_EQ(handed_over(held), long_text);
    EXPECT_TRUE(held.has_value());
}

} // namespace
