// The client of the document server: a validated base address and the
// optional bearer token, made afresh for every command.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "client/api_error.hpp"

namespace inkwarden::client {

struct ApiClient {
    std::string base;                 // normalised address without trailing "/"
    std::optional<std::string> token; // bearer token; none before sign-in
};

// Validates and normalises a server address; the client has no token.
// Fails with a BadAddress error naming the reason.
std::expected<ApiClient, ApiError> from_address(std::string_view address);

// The signed-in client of a command: `address` is the build-time server
// address (none or empty when the build has none), `token` the stored token.
// Fails with the text the command reports.
std::expected<ApiClient, std::string> api_client(std::optional<std::string_view> address,
                                                 std::optional<std::string> token);

} // namespace inkwarden::client
