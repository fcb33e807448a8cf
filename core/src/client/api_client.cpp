/*
 * Turns a configured address into a client value whose base can be prefixed to request paths.
 * from_address trims, parses and checks the address and leaves the token empty; api_client calls
 * it, turns a failure into text and adds the token.
 */
#include "client/api_client.hpp"

#include <array>
#include <utility>

#include "client/unicode_trim.hpp"
#include "url/url.hpp"

namespace inkwarden::client {
namespace {

// Hosts as the URL parser serialises them; "::1" is listed for completeness
// although the parser always brackets IPv6 addresses.
constexpr std::array<std::string_view, 4> local_hosts{"localhost", "127.0.0.1", "[::1]", "::1"};

bool is_local(const std::string& host) {
    for (auto local : local_hosts)
        if (host == local) return true;
    return false;
}

} // namespace

std::expected<ApiClient, ApiError> from_address(std::string_view address) {
    const auto parsed = url::parse(trim_unicode_white_space(address));
    if (!parsed) return std::unexpected(bad_address("not a URL"));
    if (!parsed->host) return std::unexpected(bad_address("no host"));
    const bool local = is_local(*parsed->host);
    // Plain http passes only for a local host, so a bearer token is not sent unencrypted over a
    // network.
    if (!(parsed->scheme == "https" || (parsed->scheme == "http" && local)))
        return std::unexpected(bad_address("use https"));
    if (!parsed->username.empty() || !parsed->password.empty())
        return std::unexpected(bad_address("no credentials in the address"));

    std::string base = url::href(*parsed);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return ApiClient{std::move(base), std::nullopt};
}

std::expected<ApiClient, std::string> api_client(std::optional<std::string_view> address,
                                                 std::optional<std::string> token) {
    if (!address || address->empty()) return std::unexpected(std::string("Set the server address first"));
    auto client = from_address(*address);
    if (!client) return std::unexpected(error_text(client.error()));
    client->token = std::move(token);
    return std::move(*client);
}

} // namespace inkwarden::client
