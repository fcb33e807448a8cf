// The document server's JSON records: strict decoders for its answers,
// encoders for the records handed on to the interface, request bodies, and
// the text of the page scale in a query.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "json/value.hpp"

namespace inkwarden::client {

struct SessionUser {
    std::string id;
    std::string email;
    std::string name;
    std::string role;

    bool operator==(const SessionUser&) const = default;
};

struct LoginResponse {
    std::string token;
    SessionUser user;

    bool operator==(const LoginResponse&) const = default;
};

struct PageMeta {
    std::uint32_t page = 0;
    std::uint32_t limit = 0;
    std::uint32_t total = 0;
    std::uint32_t total_pages = 0;

    bool operator==(const PageMeta&) const = default;
};

struct LibraryItem {
    std::string id;
    std::string title;
    std::optional<std::string> description;
    std::string delivery; // "PAGES", "FILE" or whatever the server says; passed on as is
    bool allow_offline = false;
    std::string availability;
    std::optional<std::string> expires_at;

    bool operator==(const LibraryItem&) const = default;
};

struct Row {
    std::string id;
    std::string status;

    bool operator==(const Row&) const = default;
};

struct DeviceInfo {
    std::string id;
    std::string status;

    bool operator==(const DeviceInfo&) const = default;
};

template <typename T>
struct Paginated {
    std::vector<T> items;
    PageMeta meta;

    bool operator==(const Paginated&) const = default;
};

using LibraryPage = Paginated<LibraryItem>;
using DevicePage = Paginated<Row>;

struct PagesSession {
    std::string id;
    std::string title;
    std::string session_id;
    std::uint32_t page_count = 0;
    std::uint32_t window = 0;
    std::string watermark;

    bool operator==(const PagesSession&) const = default;
};

// An open answer with delivery "FILE": nothing else of it is read.
struct FileDelivery {
    bool operator==(const FileDelivery&) const = default;
};

// The answer of opening a document, by its "delivery" member.
using OpenResponse = std::variant<PagesSession, FileDelivery>;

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

// Compact JSON for the interface: the server's member names in the record's
// order, absent optional members as null.
std::string encode(const SessionUser& user);
std::string encode(const LibraryPage& page);
std::string encode(const PagesSession& session); // without "delivery"

// The records handed on to the interface as the interface's contract names
// them: each record's members in order, with their types ("string",
// "string | null", "u32", "boolean", a record's name, "T[]").
json::OrderedValue interface_records();

// Request bodies, members in ascending order of their names.
json::OrderedValue login_body(std::string_view email, std::string_view password);
json::OrderedValue open_body(std::string_view device_id);
json::OrderedValue seek_body(std::string_view device_id, std::uint32_t page, std::string_view session_id);
json::OrderedValue register_body(std::string_view name, std::string_view public_key_pem);

// The shortest decimal text that reads back as the same float, never with an
// exponent, and without a fraction for whole numbers ("1", "1.5", "0.1").
std::string format_scale(float scale);

} // namespace inkwarden::client
