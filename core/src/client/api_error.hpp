// The one error value of every exchange with the document server.
#pragma once

#include <cstdint>
#include <string>

namespace inkwarden::client {

enum class ApiErrorKind {
    Server,      // the server answered with a status outside 200-299
    Unreachable, // no answer arrived
    BadAddress,  // the configured server address was rejected
    Unexpected,  // a success answer that could not be read as the expected record
    TooLarge,    // a success answer longer than the request reads
};

struct ApiError {
    ApiErrorKind kind = ApiErrorKind::Unexpected;
    std::uint16_t status = 0; // Server only
    std::string message;      // Server: the server's message; BadAddress: the reason

    bool operator==(const ApiError&) const = default;
};

ApiError server_error(std::uint16_t status, std::string message);
ApiError unreachable();
ApiError bad_address(std::string reason);
ApiError unexpected_answer();
ApiError too_large_answer();

// The text a command hands to the interface for this error.
std::string error_text(const ApiError& error);

} // namespace inkwarden::client
