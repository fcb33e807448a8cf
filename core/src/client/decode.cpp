/*
 * Turns an answer's text into a typed record in two steps: the text is parsed into a JSON value,
 * then the record is read from that value. Both steps fail with the same error type, so a caller
 * sees one result. Only the answer to opening a document needs a decoder of its own, because one
 * of its members decides which record it holds.
 */
#include "client/decode.hpp"

#include <string>
#include <utility>

#include "base/try.hpp"
#include "client/record_members.hpp"
#include "json/members.hpp"
#include "json/read_record.hpp"
#include "json/reader.hpp"

namespace inkwarden::client {
namespace {

using json::record_from;
using json::Value;

// Parses the whole text, then decodes the record from its value.
template <typename Decode>
auto decode_text(std::string_view text, Decode decode_value) -> decltype(decode_value(std::declval<const Value&>())) {
    // A parse error returns from here, so decode_value only ever sees a complete JSON value.
    const Value v = TRY(json::parse(text));
    return decode_value(v);
}

} // namespace

std::expected<SessionUser, DecodeError> decode_session_user(std::string_view text) {
    return decode_text(text, record_from<SessionUser>);
}

std::expected<LoginResponse, DecodeError> decode_login_response(std::string_view text) {
    return decode_text(text, record_from<LoginResponse>);
}

std::expected<LibraryPage, DecodeError> decode_library_page(std::string_view text) {
    return decode_text(text, record_from<LibraryPage>);
}

std::expected<DevicePage, DecodeError> decode_device_page(std::string_view text) {
    return decode_text(text, record_from<DevicePage>);
}

std::expected<DeviceInfo, DecodeError> decode_device_info(std::string_view text) {
    return decode_text(text, record_from<DeviceInfo>);
}

std::expected<OpenResponse, DecodeError> decode_open_response(std::string_view text) {
    // The return type is spelled out because the branches return different types, which could not
    // be deduced as one.
    return decode_text(text, [](const Value& v) -> std::expected<OpenResponse, DecodeError> {
        const std::string delivery = TRY(json::required_string(v, "delivery"));
        // For {"delivery":"FILE"} the result is an empty FileDelivery; no other member is looked
        // at.
        if (delivery == "FILE") {
            return FileDelivery{};
        }
        // The match is exact: "pages" in lower case ends here as unknown delivery "pages".
        if (delivery != "PAGES") {
            return std::unexpected(DecodeError{"unknown delivery \"" + delivery + "\""});
        }
        // Reads the session from the same object that carries "delivery", not from a nested one.
        return TRY(record_from<PagesSession>(v));
    });
}

} // namespace inkwarden::client
