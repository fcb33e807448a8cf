// Sending a prepared request and judging the answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "client/api_error.hpp"
#include "client/request.hpp"

namespace inkwarden::client {

// One overall limit per request: connecting, TLS, sending, waiting, reading.
inline constexpr std::chrono::milliseconds request_time_limit{60'000};

// Bodies beyond this size are not held in memory; the read counts as failed.
inline constexpr std::size_t max_body_size = std::size_t{256} << 20;

inline constexpr const char* user_agent = "Inkwarden-Desktop/0.1.0";

// Tests shorten these; the program keeps the defaults.
struct SendOptions {
    std::chrono::milliseconds time_limit = request_time_limit;
    std::size_t max_body = max_body_size; // at most max_body_size
};

// A success answer: status 200-299.
struct Answer {
    std::uint16_t status = 0;
    std::vector<Header> headers; // in the order received
    std::string body;
    // False when the status line arrived but the body did not arrive in full
    // (time limit, connection cut, over the size limit); the body is then empty.
    bool complete = true;
};

// Sends the request. A status outside 200-299 gives a Server error with the
// answer's message; no answer (network, TLS, proxy, time limit, a request
// address that is not a URL) gives Unreachable.
std::expected<Answer, ApiError> send(const Request& request, const SendOptions& options = {});

// Ends every request in flight at once and makes every later one fail
// without being sent; both give Unreachable. For the end of the process:
// there is no way back.
void abandon_requests();

} // namespace inkwarden::client
