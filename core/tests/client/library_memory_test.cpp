// After a reading, no byte of a page is left anywhere in the process's
// writable memory but in the buffers that still hold a page: not in
// libcurl's receive buffer, not in OpenSSL's record buffers, not in freed
// heap. Pages are sent over plain HTTP and over TLS by a loopback server in
// this same process, and the memory is read back through /proc/self/mem.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/wipe.hpp"
#include "client/library_init.hpp"
#include "client/send.hpp"
#include "test_server.hpp"

namespace inkwarden::client {
namespace {

// Before main and so before anything in this program allocates through
// OpenSSL, as the program itself does first thing in main.
const bool libraries_ready = (init_transport_libraries(), true);

// Eight random bytes that every page repeats. The test keeps only their
// complement, so the bytes themselves are nowhere but in what carries a page.
struct Marker {
    std::array<std::uint8_t, 8> complement{};

    static Marker random() {
        std::random_device device;
        Marker marker;
        for (auto& byte : marker.complement) byte = static_cast<std::uint8_t>(1 + device() % 254);
        return marker;
    }
    std::uint8_t at(std::size_t i) const { return static_cast<std::uint8_t>(~complement[i % 8]); }
};

constexpr std::size_t page_size = 300 * 1024;

// The answer is built in wiped storage and wiped when written, so the
// server leaves no copy of its own. `wiped` counts the answers let go: the
// client may have read the last one before the server's thread has wiped it.
testing::TestServer::Handler serve_pages(const Marker& marker, std::atomic<int>& wiped) {
    return [&marker, &wiped](testing::Connection& connection) {
        while (connection.read_request()) {
            {
                const std::string head =
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page_size) + "\r\n\r\n";
                wipe::Bytes answer(head.begin(), head.end());
                answer.reserve(head.size() + page_size);
                for (std::size_t i = 0; i < page_size; ++i) answer.push_back(marker.at(i));
                if (!connection.write(wipe::as_text(answer))) return;
            }
            wiped.fetch_add(1);
        }
    };
}

struct Region {
    std::uintptr_t begin, end;
};

// Private writable mappings: the heap, anonymous memory (malloc's arenas,
// thread stacks), the main stack. Mappings of files (a library's data) are
// left out, as are huge reservations such as a sanitizer's shadow.
std::vector<Region> writable_memory() {
    std::vector<Region> regions;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        if (permissions.size() < 4 || permissions[0] != 'r' || permissions[1] != 'w' || permissions[3] != 'p') continue;
        if (!path.empty() && path != "[heap]" && path != "[stack]") continue;
        const auto dash = range.find('-');
        const Region region{std::stoull(range.substr(0, dash), nullptr, 16),
                            std::stoull(range.substr(dash + 1), nullptr, 16)};
        if (region.end - region.begin <= (std::uintptr_t{1} << 30)) regions.push_back(region);
    }
    return regions;
}

// Every address in writable memory where the marker's eight bytes stand.
std::vector<std::uintptr_t> find_marker(const Marker& marker) {
    constexpr std::size_t window = 1 << 20;
    // Read into a mapping of its own, which the scan skips.
    auto* scratch =
        static_cast<std::uint8_t*>(mmap(nullptr, window, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    EXPECT_NE(scratch, MAP_FAILED);
    const auto scratch_at = reinterpret_cast<std::uintptr_t>(scratch);
    const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(memory, 0);
    std::vector<std::uintptr_t> found;
    const std::uint8_t first = marker.at(0);
    // The scratch mapping may have been merged with a neighbour into one
    // region: only its own range is left out.
    std::vector<Region> regions;
    for (const auto& region : writable_memory()) {
        if (region.end <= scratch_at || region.begin >= scratch_at + window) {
            regions.push_back(region);
            continue;
        }
        if (region.begin < scratch_at) regions.push_back({region.begin, scratch_at});
        if (region.end > scratch_at + window) regions.push_back({scratch_at + window, region.end});
    }
    for (const auto& region : regions) {
        // Windows overlap by seven bytes, so a marker across their border is
        // seen; a read may stop short at a page that cannot be read.
        for (std::uintptr_t at = region.begin; at + 8 <= region.end;) {
            const std::size_t length = std::min<std::uintptr_t>(window, region.end - at);
            const auto read = pread(memory, scratch, length, static_cast<off_t>(at));
            if (read < 8) {
                at = (at & ~std::uintptr_t{4095}) + 4096; // a page that cannot be read holds nothing
                continue;
            }
            const auto* end = scratch + read - 7;
            for (const std::uint8_t* p = scratch;
                 (p = static_cast<const std::uint8_t*>(std::memchr(p, first, end - p))); ++p) {
                bool match = true;
                for (std::size_t i = 1; i < 8 && match; ++i) match = p[i] == marker.at(i);
                if (match) found.push_back(at + static_cast<std::uintptr_t>(p - scratch));
                if (p + 1 >= end) break;
            }
            at += static_cast<std::uintptr_t>(read) - 7;
        }
    }
    close(memory);
    munmap(scratch, window);
    std::ranges::sort(found);
    const auto [first_duplicate, last] = std::ranges::unique(found);
    found.erase(first_duplicate, last);
    return found;
}

struct Transport {
    const char* name;
    bool tls;
};

class PageBytesInMemory : public ::testing::TestWithParam<Transport> {};

TEST_P(PageBytesInMemory, AreOnlyInTheBuffersThatHoldAPage) {
    ASSERT_TRUE(libraries_ready);
    // The dynamic linker saves the vector registers on the stack when it
    // binds a function at its first call, and they may hold a page's bytes
    // just copied: left on the stack, not in any library's buffer.
    ASSERT_NE(std::getenv("LD_BIND_NOW"), nullptr) << "run with LD_BIND_NOW=1, as ctest does";
    const Marker marker = Marker::random();
    std::optional<testing::TlsFiles> tls;
#ifdef INKWARDEN_TEST_CA_CERT
    if (GetParam().tls) tls = testing::TlsFiles{INKWARDEN_TEST_CA_CERT, INKWARDEN_TEST_CA_KEY};
#endif
    if (GetParam().tls && !tls) {
        GTEST_SKIP() << "built without the test authority";
    }
    if (GetParam().tls) {
        ASSERT_TRUE(tls_library_memory_wiped()) << "OpenSSL allocated before its functions were set";
    }
    std::atomic<int> wiped{0};
    testing::TestServer server(serve_pages(marker, wiped), tls);
    const ApiClient client{server.origin(), std::nullopt};

    // A reading: pages come and go, on one connection that stays open.
    for (int page = 1; page <= 4; ++page) {
        const auto answer = send(request(client, Method::Get, "/api/pdf/d/pages/" + std::to_string(page)));
        ASSERT_TRUE(answer && answer->complete);
        ASSERT_EQ(answer->body.size(), page_size);
    }
    const auto shown = send(request(client, Method::Get, "/api/pdf/d/pages/5"));
    ASSERT_TRUE(shown && shown->complete);
    const auto held_from = reinterpret_cast<std::uintptr_t>(shown->body.data());
    const auto held_to = held_from + shown->body.size();

    // Every answer the server wrote is wiped before the scan.
    for (int waited = 0; wiped.load() < 5 && waited < 10000; ++waited) usleep(1000);
    ASSERT_EQ(wiped.load(), 5);
    const auto found = find_marker(marker);

    // The page still held is seen, so the scan does see the heap.
    EXPECT_TRUE(std::ranges::any_of(found, [&](std::uintptr_t at) { return at >= held_from && at < held_to; }));
    std::vector<std::uintptr_t> elsewhere;
    std::ranges::copy_if(found, std::back_inserter(elsewhere),
                         [&](std::uintptr_t at) { return at < held_from || at + 8 > held_to; });
    std::ostringstream where;
    for (std::size_t i = 0; i < std::min<std::size_t>(elsewhere.size(), 8); ++i)
        where << std::hex << elsewhere[i] << ' ';
    EXPECT_TRUE(elsewhere.empty()) << elsewhere.size() << " copies of page bytes left, at " << where.str();
    EXPECT_EQ(server.accepted_connections(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Transports, PageBytesInMemory,
                         ::testing::Values(Transport{"http", false}, Transport{"https", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace inkwarden::client
