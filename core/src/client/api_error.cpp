/*
 * Builds each kind of ApiError with only the fields that kind uses, leaving status 0 and an empty
 * message for the rest, and turns an error into its text.
 */
#include "client/api_error.hpp"

#include <utility>

namespace inkwarden::client {

ApiError server_error(std::uint16_t status, std::string message) {
    return {ApiErrorKind::Server, status, std::move(message)};
}

ApiError unreachable() { return {ApiErrorKind::Unreachable, 0, {}}; }

ApiError bad_address(std::string reason) { return {ApiErrorKind::BadAddress, 0, std::move(reason)}; }

ApiError unexpected_answer() { return {ApiErrorKind::Unexpected, 0, {}}; }

ApiError too_large_answer() { return {ApiErrorKind::TooLarge, 0, {}}; }

std::string error_text(const ApiError& error) {
    switch (error.kind) {
    // Passed on unchanged and without the status, so an empty server message gives an empty text.
    case ApiErrorKind::Server: return error.message;
    case ApiErrorKind::Unreachable: return "could not reach the server";
    case ApiErrorKind::BadAddress: return "invalid server address: " + error.message;
    case ApiErrorKind::TooLarge: return "The server's answer is too large to read";
    // Leaves the switch for the final return, so a kind without a case of its own still yields a
    // text.
    case ApiErrorKind::Unexpected: break;
    }
    return "unexpected answer from the server";
}

} // namespace inkwarden::client
