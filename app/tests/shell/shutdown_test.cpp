// The end of the program, without its window: a command holding the state
// lock across a request the server never answers ends at once, the commands
// behind it run, the open document's pages are wiped, and no new work starts.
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
#include <thread>
#include <vector>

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
        inner->session = session::make_session("doc", "device", "session", 10, 2);
        session::insert(inner->session->cache, 1, session::SecureBytes(page));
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

} // namespace
} // namespace inkwarden::shell
