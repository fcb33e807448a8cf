// Buffers of the wiping allocator are zeroed whenever their storage goes
// back: on destruction, and the storage a container leaves behind as it
// grows.
#include "base/wipe.hpp"
#include "base/wiping_blocks.hpp"

#include "release_log.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace inkwarden::wipe {
namespace {

using session::testing::ReleaseLog;

TEST(Wipe, GrowingBytesWipeEveryStorageTheyLeaveAndTheLastOne) {
    ReleaseLog log;
    std::size_t last_capacity = 0;
    {
        Bytes bytes;
        // Grown a piece at a time, as a body arrives: several reallocations.
        for (int piece = 0; piece < 64; ++piece) bytes.insert(bytes.end(), 1000, std::uint8_t{0xA5});
        last_capacity = bytes.capacity();
        EXPECT_GE(log.releases().size(), 3u);
    }
    ASSERT_FALSE(log.releases().empty());
    EXPECT_EQ(log.releases().back().size, last_capacity);
    for (const auto& release : log.releases()) EXPECT_TRUE(release.zeroed) << release.size;
}

// A page goes from the transport to the web view in one buffer, handed on by
// moves: a move takes the storage over, and the storage is wiped once, when
// its last owner lets it go.
TEST(Wipe, MovingBytesHandsTheStorageOverWithoutACopy) {
    ReleaseLog log;
    Bytes first{'R', 'I', 'F', 'F'};
    const std::uint8_t* storage = first.data();
    Bytes second(std::move(first));
    auto third = std::make_optional(std::move(second));
    EXPECT_EQ(third->data(), storage);
    EXPECT_TRUE(log.releases().empty());
    third.reset();
    ASSERT_EQ(log.releases().size(), 1u);
    EXPECT_EQ(log.releases()[0].data, storage);
    EXPECT_TRUE(log.releases()[0].zeroed);
}

TEST(Wipe, MoveAssignmentWipesTheStorageItReplaces) {
    ReleaseLog log;
    Bytes target(8, std::uint8_t{0x5A});
    Bytes source{1, 2, 3};
    const std::uint8_t* old_storage = target.data();
    const std::uint8_t* new_storage = source.data();
    target = std::move(source);
    ASSERT_EQ(log.releases().size(), 1u);
    EXPECT_EQ(log.releases()[0].data, old_storage);
    EXPECT_EQ(log.releases()[0].size, 8u);
    EXPECT_TRUE(log.releases()[0].zeroed);
    EXPECT_EQ(target.data(), new_storage);
}

TEST(Wipe, NothingToWipeIsNotReported) {
    ReleaseLog log;
    wipe(nullptr, 0);
    { Bytes empty; }
    EXPECT_TRUE(log.releases().empty());
}

// The blocks libraries get in place of malloc's: that they are wiped when
// freed is shown by scanning the process's memory after a reading
// (core/tests/client/library_memory_test.cpp); here, that they behave as
// malloc's do.
TEST(WipingBlocks, AreAlignedForAnyTypeWhateverTheirSize) {
    for (const std::size_t size : {0, 1, 7, 16, 17, 4096, 100'000}) {
        void* block = block_allocate(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
        std::memset(block, 0xA5, size);
        block_free(block);
    }
    block_free(nullptr);
}

TEST(WipingBlocks, ReallocationKeepsTheContentsWhenGrowingAndShrinking) {
    auto* block = static_cast<char*>(block_reallocate(nullptr, 5));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "page", 5);
    block = static_cast<char*>(block_reallocate(block, 64 * 1024));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "page");
    block = static_cast<char*>(block_reallocate(block, 3));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, 3), "pag");
    EXPECT_EQ(block_reallocate(block, 0), nullptr); // freed, as realloc does
}

TEST(WipingBlocks, ZeroedBlocksAndCopiesOfText) {
    auto* zeroed = static_cast<std::uint8_t*>(block_allocate_zeroed(1000, 3));
    ASSERT_NE(zeroed, nullptr);
    for (std::size_t i = 0; i < 3000; ++i) ASSERT_EQ(zeroed[i], 0) << i;
    block_free(zeroed);
    EXPECT_EQ(block_allocate_zeroed(SIZE_MAX / 2, 3), nullptr);
    EXPECT_EQ(block_allocate(SIZE_MAX - 4), nullptr);

    char* copy = block_duplicate("Bearer token");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Bearer token");
    block_free(copy);
}

} // namespace
} // namespace inkwarden::wipe
