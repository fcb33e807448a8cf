/*
 * Turns requests into checked values and route results into HTTP responses. The wrappers at the
 * end build the handlers that httplib calls: they apply the rate limit and token lookup where
 * needed, run the route and pass its Outcome to send(), which writes either the answer or a JSON
 * refusal. The parsing helpers return a Refusal instead of throwing, so a route can hand it
 * straight back. The wrappers keep a reference to the ServerContext, which must outlive the
 * server's handlers.
 */
#include "http_support.hpp"

#include "ids.hpp"

#include <charconv>

namespace devserver {
namespace {

// Returning true means the 429 is already written to `res`, and the caller must return without
// touching it.
bool refuse_if_limited(ServerContext& context, const std::string& key, httplib::Response& res) {
    if (context.limiter.allow(key, RateLimiter::Clock::now())) return false;
    res.set_header("Retry-After", "1");
    send_refusal(res, Refusal{429, std::string(too_many_requests)});
    return true;
}

std::string type_error(const char* name, const char* wanted) {
    return std::string("\"") + name + "\" must be " + wanted;
}

} // namespace

Answer json_answer(int status, const Json& body) {
    // With the replace handler, invalid UTF-8 in a string comes out as U+FFFD; the default handler
    // would throw.
    return Answer{status, body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json", {}};
}

Answer no_store(Answer answer) {
    answer.headers.emplace("Cache-Control", "no-store");
    return answer;
}

void send(httplib::Response& res, Outcome outcome) {
    Answer answer =
        outcome ? std::move(*outcome) : json_answer(outcome.error().status, Json{{"message", outcome.error().message}});
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    // An empty content type marks an answer without a body, such as the 204 from logout.
    if (answer.content_type.empty()) return;
    // What set_content does, without copying a page's bytes once more.
    res.body = std::move(answer.content);
    // set_header adds to a multimap and does not overwrite, so without the erase a second
    // Content-Type could be sent.
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", answer.content_type);
}

void send_refusal(httplib::Response& res, const Refusal& refusal) { send(res, std::unexpected(refusal)); }

std::optional<std::string> bearer_token(const httplib::Request& req) {
    // Two Authorization headers count as none, so there is no question of which one applies.
    if (req.get_header_value_count("Authorization") != 1) return std::nullopt;
    const std::string value = req.get_header_value("Authorization");
    constexpr std::string_view scheme = "bearer ";
    // The scheme includes its space, and `<=` also turns away "Bearer " with nothing after it.
    // Case is ignored in the scheme only: "BEARER aBc" yields "aBc".
    if (value.size() <= scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = value[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) return std::nullopt;
    }
    return value.substr(scheme.size());
}

bool is_loopback_address(std::string_view address) {
    if (address.starts_with("::ffff:")) address.remove_prefix(7);
    return address == "::1" || address.starts_with("127.");
}

std::expected<Json, Refusal> json_object_body(const httplib::Request& req) {
    // The false turns exceptions off; a parse error gives a discarded value, tested next.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return std::unexpected(Refusal{400, "The request body is not valid JSON"});
    if (!body.is_object()) return std::unexpected(Refusal{400, "The request body must be a JSON object"});
    return body;
}

std::expected<std::string, Refusal> string_member(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) return std::unexpected(Refusal{400, std::string("\"") + name + "\" is missing"});
    if (!it->is_string()) return std::unexpected(Refusal{400, type_error(name, "a string")});
    return it->get<std::string>();
}

std::expected<unsigned, Refusal> unsigned_member(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) return std::unexpected(Refusal{400, std::string("\"") + name + "\" is missing"});
    // The parser stores 5 as unsigned and -1 as signed, so -1 fails in the second branch. 5.0 is a
    // float, matches neither branch and is refused.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value <= 0xFFFFFFFFu) return static_cast<unsigned>(value);
    } else if (it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        if (value >= 0 && value <= 0xFFFFFFFFll) return static_cast<unsigned>(value);
    }
    return std::unexpected(Refusal{400, type_error(name, "a whole number from 0 to 4294967295")});
}

std::expected<std::optional<std::string>, Refusal> query_param(const httplib::Request& req, const char* name) {
    const auto count = req.get_param_value_count(name);
    if (count == 0) return std::optional<std::string>{};
    if (count > 1) {
        return std::unexpected(Refusal{400, std::string("\"") + name + "\" is given more than once"});
    }
    return std::optional<std::string>{req.get_param_value(name)};
}

std::optional<unsigned> parse_positive(std::string_view text) {
    // Ten digits are enough for 4294967295 and cannot overflow the wider type below. Leading zeros
    // pass, so "007" is 7.
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    unsigned long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<unsigned>(value);
}

std::expected<std::string, Refusal> uuid_param(std::string_view text, const char* what) {
    auto id = canonical_uuid(text);
    if (!id) return std::unexpected(Refusal{400, std::string(what) + " is not a valid id"});
    // Callers get the canonical form and not the text as sent, so later lookups work with one
    // spelling.
    return *id;
}

httplib::Server::Handler answered(ServerContext& context, Route route) {
    return [&context, route = std::move(route)](const httplib::Request& req, httplib::Response& res) {
        send(res, route(context, req));
    };
}

httplib::Server::Handler with_user(ServerContext& context, UserRoute route) {
    return [&context, route = std::move(route)](const httplib::Request& req, httplib::Response& res) {
        const auto token = bearer_token(req);
        const auto user = token ? context.registry.user_for_token(*token) : std::nullopt;
        // A token that matches no user is counted by address, so changing it does not start a
        // fresh allowance. The prefixes keep the two kinds of key apart.
        const std::string key = user ? "token " + *token : "address " + req.remote_addr;
        // The limit comes before the 401, so calls without a valid token use up the allowance too.
        if (refuse_if_limited(context, key, res)) return;
        if (!user) {
            send_refusal(res, Refusal{401, "Unauthorized"});
            return;
        }
        send(res, route(context, req, *user));
    };
}

httplib::Server::Handler rate_limited(ServerContext& context, Route route) {
    return [&context, route = std::move(route)](const httplib::Request& req, httplib::Response& res) {
        // This is the key with_user uses for callers without a user, so logins and such calls from
        // one address share an allowance.
        if (refuse_if_limited(context, "address " + req.remote_addr, res)) return;
        send(res, route(context, req));
    };
}

} // namespace devserver
