// Buffers of the wiping allocator are zeroed whenever their storage goes
// back: on destruction, and the storage a container leaves behind as it
// grows.
#include "wipe/wipe.hpp"

#include "release_log.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

TEST(Wipe, ShortTextLivesInWipedStorage) {
    ReleaseLog log;
    const char* storage = nullptr;
    {
        Text text = reserve_body();
        text.append("RIFF");
        storage = text.data();
        // Not the string's inline buffer, which no allocator would release.
        EXPECT_FALSE(storage >= reinterpret_cast<const char*>(&text) &&
                     storage < reinterpret_cast<const char*>(&text) + sizeof text);
        Text moved = std::move(text);
        EXPECT_EQ(moved.data(), storage);
    }
    const auto* release = log.find(reinterpret_cast<const std::uint8_t*>(storage));
    ASSERT_NE(release, nullptr);
    EXPECT_TRUE(release->zeroed);
}

TEST(Wipe, NothingToWipeIsNotReported) {
    ReleaseLog log;
    wipe(nullptr, 0);
    { Bytes empty; }
    EXPECT_TRUE(log.releases().empty());
}

} // namespace
} // namespace inkwarden::wipe
