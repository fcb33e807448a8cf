// Sending a prepared request and judging the answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "base/wipe.hpp"
#include "client/api_error.hpp"
#include "client/request.hpp"

namespace inkwarden::client {

// Which requests may go out twice
// -------------------------------
// libcurl keeps the connections of finished requests open and sends the next
// request to the same server on one of them. When such a warm connection
// turns out to have been closed by the server before a byte of the answer
// arrived, libcurl sends the whole request again on a new connection, and
// the server may then have seen it twice. So:
//
// - A repeatable request (Request::repeatable) goes out on a warm connection
//   when there is one. It is repeatable when reaching the server twice has
//   the effect of reaching it once: every GET (me, library, devices, page
//   fetches: they read, and a focused page fetch sets the server's position
//   to the same page each time) and the seek (it sets the session's position
//   to a given page, whatever the position was).
// - Every other request goes out on a connection of its own, made for it,
//   which libcurl never resends on: the open (each one starts a new reading
//   session), device registration (each one registers a device), sign-in
//   (each one issues a token) and sign-out (it ends a token).
//
// A page turn therefore costs at most one seek and one page request, both on
// the connection already open; only the requests whose repetition would
// change something pay for a new connection.

// One overall limit per request: connecting, TLS, sending, waiting, reading.
inline constexpr std::chrono::milliseconds request_time_limit{60'000};

// Bodies beyond this size are not held in memory; the read counts as failed.
inline constexpr std::size_t max_body_size = std::size_t{256} << 20;

// A refusal (status outside 200-299) is read no further than this, whatever
// the request: its body only ever gives a message, so a page request's
// refusal gets no more room than any other answer that is not a page. The
// limit is chosen from the status as soon as it arrives; a longer body counts
// as one that could not be read, a refusal without a message.
inline constexpr std::size_t max_refusal_size = std::size_t{4} << 20;

inline constexpr const char* user_agent = "Inkwarden-Desktop/0.1.0";

// Tests shorten these; the program keeps the defaults.
struct SendOptions {
    std::chrono::milliseconds time_limit = request_time_limit;
    std::size_t max_body = max_body_size; // at most max_body_size; refusals also at most max_refusal_size
    // Off only to measure what resuming TLS sessions saves: every new
    // connection then pays a full handshake.
    bool resume_tls_sessions = true;
};

// A success answer: status 200-299.
struct Answer {
    std::uint16_t status = 0;
    std::vector<Header> headers; // in the order received
    // Wiped when released, as is all storage it held while it grew: a body
    // may be a page image, which is handed on in this buffer as it is.
    wipe::Bytes body;
    // False when the status line arrived but the body did not arrive in full
    // (time limit, connection cut, over the size limit); the body is then empty.
    bool complete = true;
    // The body went past the size limit, or its announced length did (then
    // none of it is read): the server sent more than the request is read to,
    // rather than too little. read_json gives ApiErrorKind::TooLarge.
    bool over_limit = false;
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
