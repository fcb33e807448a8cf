// Strict decoders for the server's answers.
#pragma once

#include <expected>
#include <string_view>
#include <type_traits>

#include "client/records.hpp"
#include "json/value.hpp"

namespace inkwarden::client {

// Why an answer did not decode. Callers report every such failure as one
// fixed text; the reason is for tests and debugging.
using DecodeError = json::Error;

// Decoders from the whole answer text: strict JSON (see json::parse), member
// names matched with case, unknown members ignored, one bad element failing
// the whole answer.
std::expected<SessionUser, DecodeError> decode_session_user(std::string_view text);
std::expected<LoginResponse, DecodeError> decode_login_response(std::string_view text);
std::expected<LibraryPage, DecodeError> decode_library_page(std::string_view text);
std::expected<DevicePage, DecodeError> decode_device_page(std::string_view text);
std::expected<DeviceInfo, DecodeError> decode_device_info(std::string_view text);
std::expected<OpenResponse, DecodeError> decode_open_response(std::string_view text);

// The same, chosen by record type, for code that is generic over the answer.
template <typename T>
std::expected<T, DecodeError> decode(std::string_view text) {
    if constexpr (std::is_same_v<T, SessionUser>) {
        return decode_session_user(text);
    } else if constexpr (std::is_same_v<T, LoginResponse>) {
        return decode_login_response(text);
    } else if constexpr (std::is_same_v<T, LibraryPage>) {
        return decode_library_page(text);
    } else if constexpr (std::is_same_v<T, DevicePage>) {
        return decode_device_page(text);
    } else if constexpr (std::is_same_v<T, DeviceInfo>) {
        return decode_device_info(text);
    } else {
        static_assert(std::is_same_v<T, OpenResponse>, "not a record the server sends");
        return decode_open_response(text);
    }
}

} // namespace inkwarden::client
