// Reading a success answer as one of the server's records.
#pragma once

#include <expected>

#include "client/api_error.hpp"
#include "client/decode.hpp"
#include "client/send.hpp"

namespace inkwarden::client {

// The answer's body decoded strictly as T; a body past the size limit gives
// TooLarge, one that did not arrive in full or does not decode Unexpected.
template <typename T>
std::expected<T, ApiError> read_json(const Answer& answer) {
    if (answer.over_limit) return std::unexpected(too_large_answer());
    if (!answer.complete) return std::unexpected(unexpected_answer());
    auto record = decode<T>(wipe::as_text(answer.body));
    if (!record) return std::unexpected(unexpected_answer());
    return std::move(*record);
}

} // namespace inkwarden::client
