#pragma once
// Helpers shared by the routes: what a route answers and the one place that
// sends it, reading request bodies and query parameters, authorisation and
// the rate limit.

#include "refusal.hpp"
#include "server_context.hpp"
#include "try.hpp"
#include "users.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view too_many_requests = "Too many requests, please slow down";

// What a route answers when it does not refuse.
struct Answer {
    int status = 200;
    std::string content;
    std::string content_type; // empty: no body
    httplib::Headers headers;
};
// Texts from file names need not be UTF-8: they are replaced, not thrown on.
Answer json_answer(int status, const Json& body);
// The answer with "Cache-Control: no-store".
Answer no_store(Answer answer);

// What a route gives: its answer, or the refusal sent as {"message": …}.
using Outcome = std::expected<Answer, Refusal>;
void send(httplib::Response& res, Outcome outcome);
void send_refusal(httplib::Response& res, const Refusal& refusal);

// The token of an "Authorization: Bearer <token>" header.
std::optional<std::string> bearer_token(const httplib::Request& req);

// 127.0.0.0/8, ::1 and their IPv4-mapped forms.
bool is_loopback_address(std::string_view address);

// The body as a JSON object; malformed JSON or another JSON type is a 400.
std::expected<Json, Refusal> json_object_body(const httplib::Request& req);
std::expected<std::string, Refusal> string_member(const Json& object, const char* name);
// A JSON integer from 0 to 4294967295 (no fraction, no exponent).
std::expected<unsigned, Refusal> unsigned_member(const Json& object, const char* name);

// A query parameter given at most once: nothing when absent, 400 when repeated.
std::expected<std::optional<std::string>, Refusal> query_param(const httplib::Request& req, const char* name);
// Decimal digits only, 1 to 4294967295.
std::optional<unsigned> parse_positive(std::string_view text);

std::expected<std::string, Refusal> uuid_param(std::string_view text, const char* what);

using Route = std::function<Outcome(ServerContext& context, const httplib::Request& req)>;
using UserRoute = std::function<Outcome(ServerContext& context, const httplib::Request& req, const User& user)>;

// The handler that sends what `route` gives.
httplib::Server::Handler answered(ServerContext& context, Route route);
// Applies the rate limit (per token, or per address for callers without a
// valid one) and requires a valid bearer token.
httplib::Server::Handler with_user(ServerContext& context, UserRoute route);
// Applies the rate limit per address only.
httplib::Server::Handler rate_limited(ServerContext& context, Route route);

} // namespace devserver
