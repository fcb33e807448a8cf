/*
 * Describes each server call as a request built from the client, sends it with a limit on the
 * answer's size, and reduces the answer to what the caller needs. Most calls go through exchange,
 * which decodes a record, or outcome_only, which keeps just success or failure. The library list
 * and page images set larger limits and so call send themselves. No state is kept between calls.
 */
#include "client/endpoints.hpp"

#include <algorithm>
#include <string>

#include "base/try.hpp"
#include "client/read_json.hpp"
#include "client/request.hpp"
#include "client/request_bodies.hpp"
#include "client/scale_text.hpp"

namespace inkwarden::client {
namespace {

// Only ever lowers the limit: with a limit of 64 MiB, options that ask for 1,000 bytes keep 1,000,
// while options that allow more are cut to 64 MiB. The options are taken by value, so the caller's
// own stay as they were.
SendOptions read_to(SendOptions options, std::size_t limit) {
    options.max_body = std::min(options.max_body, limit);
    return options;
}

SendOptions for_record(SendOptions options) { return read_to(options, max_record_answer_size); }

// A failed send returns its ApiError from inside TRY, so read_json runs only on an answer that
// send accepted.
template <typename T>
std::expected<T, ApiError> exchange(const Request& prepared, const SendOptions& options) {
    return read_json<T>(TRY(send(prepared, for_record(options))));
}

// The answer is dropped unparsed, so a success with an unexpected body still counts as success;
// the record limit applies to it all the same.
std::expected<void, ApiError> outcome_only(const Request& prepared, const SendOptions& options) {
    TRY(send(prepared, for_record(options)));
    return {};
}

// Joins the parts as they are, so rest has to bring its own leading slash: an id with the text
// "abc" and "/open" give "/api/pdf/abc/open".
std::string document_path(const ids::DocumentId& document_id, std::string_view rest) {
    std::string path = "/api/pdf/";
    path += document_id.text();
    path += rest;
    return path;
}

} // namespace

std::expected<SessionUser, ApiError> get_me(const ApiClient& client, const SendOptions& options) {
    return exchange<SessionUser>(request(client, Method::Get, "/api/auth/me"), options);
}

std::expected<LoginResponse, ApiError> post_login(const ApiClient& client, std::string_view email,
                                                  std::string_view password, const SendOptions& options) {
    return exchange<LoginResponse>(
        with_json(request(client, Method::Post, "/api/auth/login"), login_body(email, password)), options);
}

std::expected<void, ApiError> post_logout(const ApiClient& client, const SendOptions& options) {
    return outcome_only(request(client, Method::Post, "/api/auth/logout"), options);
}

std::expected<LibraryPage, ApiError> get_library(const ApiClient& client, std::uint32_t page,
                                                 const SendOptions& options) {
    const auto prepared = with_query(request(client, Method::Get, "/api/library"), {{"page", std::to_string(page)}});
    // Not sent through exchange, whose for_record would cut the limit down to
    // max_record_answer_size and refuse long library pages.
    return read_json<LibraryPage>(TRY(send(prepared, read_to(options, max_library_answer_size))));
}

std::expected<DevicePage, ApiError> list_devices(const ApiClient& client, std::uint32_t page,
                                                 const SendOptions& options) {
    // One call fetches one page, so page 2 is asked for as page=2 and limit=100; a caller that
    // needs more devices has to ask for further pages.
    return exchange<DevicePage>(
        with_query(request(client, Method::Get, "/api/devices"),
                   {{"page", std::to_string(page)}, {"limit", std::to_string(device_list_limit)}}),
        options);
}

std::expected<DeviceInfo, ApiError> register_device(const ApiClient& client, std::string_view name,
                                                    std::string_view public_key_pem, const SendOptions& options) {
    return exchange<DeviceInfo>(
        with_json(request(client, Method::Post, "/api/devices/register"), register_body(name, public_key_pem)),
        options);
}

std::expected<OpenResponse, ApiError> open_document(const ApiClient& client, const ids::DocumentId& pdf_id,
                                                    const ids::DeviceId& device_id, const SendOptions& options) {
    // The document is named in the path and the device in the body.
    return exchange<OpenResponse>(
        with_json(request(client, Method::Post, document_path(pdf_id, "/open")), open_body(device_id)), options);
}

std::expected<Answer, ApiError> fetch_page(const ApiClient& client, const ids::DocumentId& document_id,
                                           std::uint32_t page, const ids::DeviceId& device_id,
                                           const ids::SessionId& session_id, float scale, bool focus,
                                           const SendOptions& options) {
    // Page 7 gives the rest "/pages/7"; the number is passed on as received, with no range check
    // here.
    const std::string path = document_path(document_id, "/pages/" + std::to_string(page));
    // Returns the raw answer instead of decoding it, since the body is an image and not JSON. The
    // focus flag is spelled out as a word because std::to_string would turn a bool into 1 or 0.
    return send(with_query(request(client, Method::Get, path), {{"deviceId", device_id.text()},
                                                                {"sessionId", session_id.text()},
                                                                {"scale", format_scale(scale)},
                                                                {"focus", focus ? "true" : "false"}}),
                read_to(options, max_page_answer_size));
}

// The only request here marked as repeatable; the other POSTs, such as login and device
// registration, are sent without that mark.
std::expected<void, ApiError> seek_page(const ApiClient& client, const ids::DocumentId& document_id,
                                        const ids::DeviceId& device_id, std::uint32_t page,
                                        const ids::SessionId& session_id, const SendOptions& options) {
    // Setting the position twice sets it once: a seek may use a warm connection.
    return outcome_only(as_repeatable(with_json(request(client, Method::Post, document_path(document_id, "/seek")),
                                                seek_body(device_id, page, session_id))),
                        options);
}

} // namespace inkwarden::client
