// The end of the program, without its window: a command holding the state
// lock across a request the server never answers, or a name lookup that
// never ends, ends at once, the commands behind it run, the open document's
// pages are wiped, and no new work starts.
// One process per case: the end has no way back.
#include "client/request.hpp"
#include "client/send.hpp"
#include "session/document_session.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

#include "release_log.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace inkwarden::shell {
namespace {

using namespace std::chrono_literals;

TEST(Shutdown, EndsWorkInFlightAndWipesTheOpenDocument) {
    testing::TestServer server(testing::stay_silent());
    Shell& s = shell();
    s.state = std::make_unique<AppState>("/nonexistent/settings.json");
    s.commands = std::make_unique<commands::Context>(commands::Context{*s.state, commands::Services{}});

    const std::vector<std::uint8_t> page(4096, 0xAB);
    const std::uint8_t* held = nullptr;
    {
        auto inner = s.state->inner.lock();
        inner->session =
            session::make_session(ids::DocumentId{"doc"}, ids::DeviceId{"device"}, ids::SessionId{"session"}, 10, 2);
        session::insert(inner->session->cache, 1, wipe::Bytes(page.begin(), page.end()));
        held = session::lookup(inner->session->cache, 1)->data();
    }

    // A page fetch holds the lock across its request; a close waits behind it.
    std::atomic<bool> fetch_ended{false}, waiter_ran{false};
    std::optional<client::ApiError> fetch_error;
    run_on_worker([&] {
        auto inner = s.state->inner.lock();
        const auto answer =
            client::send(client::request({server.origin(), std::nullopt}, client::Method::Get, "/api/pdf/doc/pages/2"),
                         {.time_limit = 10min});
        if (!answer) fetch_error = answer.error();
        fetch_ended = true;
    });
    while (server.requests().empty()) std::this_thread::sleep_for(5ms);
    run_on_worker([&] {
        auto inner = s.state->inner.lock();
        waiter_ran = true;
    });

    const session::testing::ReleaseLog log;
    begin_shutdown(s);
    // A safety net, not a measurement: the program's own budget is far shorter.
    ASSERT_TRUE(finish_shutdown(s, 2min)) << "work off the main thread did not end";

    EXPECT_TRUE(fetch_ended);
    EXPECT_EQ(fetch_error, client::unreachable());
    EXPECT_TRUE(waiter_ran);
    EXPECT_FALSE(s.state->inner.lock()->session.has_value());
    const auto* release = log.find(held);
    ASSERT_NE(release, nullptr) << "the page was not released";
    EXPECT_TRUE(release->zeroed);

    std::atomic<bool> late_ran{false};
    run_on_worker([&] { late_ran = true; });
    EXPECT_TRUE(closing());
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(late_ran);
}

// The process's own mount and network namespaces, where /etc/resolv.conf
// names one name server on loopback that takes every query and never
// answers, so that a lookup hangs for minutes. False where namespaces may
// not be made (not root, or a sandbox that forbids them).
struct SilentNameServer {
    int socket = -1;
    std::string why_not;

    SilentNameServer() {
        if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
            why_not = std::string("unshare: ") + std::strerror(errno);
            return;
        }
        // The new network namespace has its loopback down.
        const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        const bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags |= IFF_UP, ::ioctl(control, SIOCSIFFLAGS, &request) == 0);
        if (control >= 0) ::close(control);
        if (!up) {
            why_not = "cannot bring up loopback";
            return;
        }
        // Every query waits 30 seconds, five times over.
        const std::filesystem::path conf =
            std::filesystem::temp_directory_path() / ("inkwarden-resolv-" + std::to_string(::getpid()));
        std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n";
        const bool mounted = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             ::mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
        std::filesystem::remove(conf); // the mount keeps the file's contents
        if (!mounted) {
            why_not = std::string("bind mount: ") + std::strerror(errno);
            return;
        }
        socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            why_not = std::string("bind port 53: ") + std::strerror(errno);
    }
    ~SilentNameServer() {
        if (socket >= 0) ::close(socket);
    }
    bool ready() const { return why_not.empty(); }

    // Waits until a query arrives (and leaves it unanswered).
    bool query_arrived() const {
        pollfd fd{socket, POLLIN, 0};
        return ::poll(&fd, 1, 60'000) == 1;
    }
};

// A page fetch stuck in a name lookup holds the lock when the window closes:
// the request ends at once and does not wait for the lookup, and the open
// document's pages are wiped well within the time the shutdown allows.
TEST(Shutdown, EndsARequestStuckInANameLookup) {
    // First, while the process has one thread: namespaces are per thread
    // until then.
    const SilentNameServer name_server;
    if (!name_server.ready()) GTEST_SKIP() << "no private name server here: " << name_server.why_not;

    Shell& s = shell();
    s.state = std::make_unique<AppState>("/nonexistent/settings.json");
    s.commands = std::make_unique<commands::Context>(commands::Context{*s.state, commands::Services{}});
    const std::vector<std::uint8_t> page(4096, 0xCD);
    const std::uint8_t* held = nullptr;
    {
        auto inner = s.state->inner.lock();
        inner->session =
            session::make_session(ids::DocumentId{"doc"}, ids::DeviceId{"device"}, ids::SessionId{"session"}, 10, 2);
        session::insert(inner->session->cache, 1, wipe::Bytes(page.begin(), page.end()));
        held = session::lookup(inner->session->cache, 1)->data();
    }

    std::atomic<bool> fetch_ended{false};
    std::optional<client::ApiError> fetch_error;
    run_on_worker([&] {
        auto inner = s.state->inner.lock();
        const auto answer = client::send(client::request({"http://pages.inkwarden.test:8080", std::nullopt},
                                                         client::Method::Get, "/api/pdf/d/pages/2"),
                                         {.time_limit = 10min});
        if (!answer) fetch_error = answer.error();
        fetch_ended = true;
    });
    ASSERT_TRUE(name_server.query_arrived()) << "the lookup never asked the name server";

    const session::testing::ReleaseLog log;
    begin_shutdown(s);
    // Far below the minutes the lookup hangs for, and more than a loaded
    // machine needs to end the request and wipe the page.
    ASSERT_TRUE(finish_shutdown(s, 20s)) << "the shutdown waited for the name lookup";
    EXPECT_TRUE(fetch_ended);
    EXPECT_EQ(fetch_error, client::unreachable());
    EXPECT_FALSE(s.state->inner.lock()->session.has_value());
    const auto* release = log.find(held);
    ASSERT_NE(release, nullptr) << "the page was not released";
    EXPECT_TRUE(release->zeroed);
}

} // namespace
} // namespace inkwarden::shell
