#include "session/secure_bytes.hpp"

#include "release_log.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

namespace inkwarden::session {
namespace {

using testing::ReleaseLog;

SecureBytes bytes_of(std::string_view text) {
    return SecureBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(SecureBytes, CopiesItsInputAndZeroesItBeforeFreeing) {
    ReleaseLog log;
    std::string source = "page bytes";
    const std::uint8_t* held = nullptr;
    {
        auto bytes = bytes_of(source);
        held = bytes.data();
        ASSERT_NE(held, reinterpret_cast<const std::uint8_t*>(source.data()));
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(held), bytes.size()), source);
        EXPECT_TRUE(log.releases().empty());
    }
    ASSERT_EQ(log.releases().size(), 1u);
    EXPECT_EQ(log.releases()[0].data, held);
    EXPECT_EQ(log.releases()[0].size, source.size());
    EXPECT_TRUE(log.releases()[0].zeroed);
    EXPECT_EQ(source, "page bytes"); // the caller's bytes are its own
}

TEST(SecureBytes, MovingHandsOverTheBufferWithoutACopy) {
    ReleaseLog log;
    auto first = bytes_of("abc");
    const std::uint8_t* held = first.data();

    SecureBytes second(std::move(first));
    EXPECT_EQ(second.data(), held);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(first.data(), nullptr);

    std::optional<SecureBytes> third;
    third.emplace(std::move(second));
    EXPECT_EQ(third->data(), held);
    EXPECT_TRUE(log.releases().empty());

    third.reset();
    ASSERT_EQ(log.releases().size(), 1u);
    EXPECT_EQ(log.releases()[0].data, held);
    EXPECT_TRUE(log.releases()[0].zeroed);
}

TEST(SecureBytes, MoveAssignmentWipesTheBufferItReplaces) {
    ReleaseLog log;
    auto target = bytes_of("old page");
    auto source = bytes_of("new");
    const std::uint8_t* old_buffer = target.data();
    const std::uint8_t* new_buffer = source.data();

    target = std::move(source);
    ASSERT_EQ(log.releases().size(), 1u);
    EXPECT_EQ(log.releases()[0].data, old_buffer);
    EXPECT_EQ(log.releases()[0].size, 8u);
    EXPECT_TRUE(log.releases()[0].zeroed);
    EXPECT_EQ(target.data(), new_buffer);

    auto& alias = target;
    target = std::move(alias); // self-move keeps the bytes
    EXPECT_EQ(target.data(), new_buffer);
    EXPECT_EQ(log.releases().size(), 1u);
}

TEST(SecureBytes, CloneIsAnIndependentBuffer) {
    ReleaseLog log;
    auto original = bytes_of("xyz");
    {
        auto copy = original.clone();
        EXPECT_NE(copy.data(), original.data());
        EXPECT_TRUE(std::ranges::equal(copy.view(), original.view()));
    }
    ASSERT_EQ(log.releases().size(), 1u);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(original.data()), original.size()), "xyz");
}

TEST(SecureBytes, EmptyBufferHoldsNoMemory) {
    ReleaseLog log;
    {
        auto empty = bytes_of("");
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(empty.data(), nullptr);
        EXPECT_TRUE(empty.to_vector().empty());
    }
    EXPECT_TRUE(log.releases().empty());
}

} // namespace
} // namespace inkwarden::session
