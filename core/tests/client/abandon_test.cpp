// Abandoning requests at the end of the process: a request in flight ends at
// once, and nothing is sent afterwards. Its own program, since there is no
// way back for the process that abandons.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "client/send.hpp"
#include "test_server.hpp"

namespace inkwarden::client {
namespace {

using namespace std::chrono_literals;

// Holds every answer until released.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
    }
};

TEST(AbandonRequests, EndsTheRequestInFlightAndSendsNothingAfter) {
    Gate gate;
    testing::TestServer server([&gate](testing::Connection& connection) {
        if (!connection.read_request()) return;
        gate.wait();
        connection.write(testing::http_response(200, "{}"));
    });
    // Released on every way out, so that the server's threads can end.
    struct Release {
        Gate& gate;
        ~Release() { gate.release(); }
    } release{gate};

    const ApiClient client{server.origin(), std::nullopt};
    auto in_flight = std::async(std::launch::async, [&client] {
        return send(request(client, Method::Get, "/api/pdf/x/pages/3"), {.time_limit = 10min});
    });
    while (server.requests().empty()) std::this_thread::sleep_for(5ms);

    abandon_requests();
    // A safety net, not a measurement: the answer is held until the gate
    // opens, so only abandoning can end the request before it.
    ASSERT_EQ(in_flight.wait_for(2min), std::future_status::ready) << "abandoning did not end the request";
    const auto answer = in_flight.get();
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(error_text(answer.error()), "could not reach the server");

    const auto connections = server.accepted_connections();
    const auto later = send(request(client, Method::Post, "/api/pdf/x/seek"));
    ASSERT_FALSE(later.has_value());
    EXPECT_EQ(later.error(), unreachable());
    EXPECT_EQ(server.accepted_connections(), connections);
    EXPECT_EQ(server.requests().size(), 1u);
}

} // namespace
} // namespace inkwarden::client
