// Page bytes handed to the web view: the engine reads them where they are,
// and they are zeroed when it lets go of them.
#include "shell/shell.hpp"

#include "release_log.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace inkwarden::shell {
namespace {

TEST(PageBytes, AreHandedOverWithoutACopyAndWipedWhenReleased) {
    const session::testing::ReleaseLog log;
    wipe::Bytes page(64 * 1024, std::uint8_t{0xC3});
    const auto* storage = page.data();
    {
        glib::GBytesPtr bytes = page_bytes(std::move(page));
        gsize size = 0;
        EXPECT_EQ(g_bytes_get_data(bytes.get(), &size), storage);
        EXPECT_EQ(size, 64u * 1024);
        // Another holder, as the engine's stream is: the bytes stay until both let go.
        glib::GBytesPtr engine(g_bytes_ref(bytes.get()));
        bytes.reset();
        EXPECT_EQ(log.find(storage), nullptr);
        engine.reset();
    }
    const auto* release = log.find(storage);
    ASSERT_NE(release, nullptr) << "the page bytes were freed without being wiped";
    EXPECT_TRUE(release->zeroed);
}

} // namespace
} // namespace inkwarden::shell
