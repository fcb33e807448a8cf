// The document server's endpoints, one function each. Every function sends
// through `client` (its base address and bearer token) and reports failures
// as ApiError; `options` is for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

#include "base/ids.hpp"
#include "client/api_client.hpp"
#include "client/api_error.hpp"
#include "client/records.hpp"
#include "client/send.hpp"

namespace inkwarden::client {

// The largest answer read for any request but a page image: a JSON record
// or a page of a list; refusals, a page request's included, have the same
// limit (max_refusal_size). The server's records are small and its lists
// come a page at a time, so a real answer stays far below this; a larger one
// is not held in memory and counts as an unusable answer. Bounds what the
// program allocates and hands to the interface for whatever the server sends.
inline constexpr std::size_t max_record_answer_size = max_refusal_size;

// The largest library page read. A list page is the one record whose size
// grows with the server's choice of page length and with its texts: 3,000
// items with descriptions of 700 Persian letters (two bytes each in UTF-8)
// are 4.7 MB. 32 MiB holds 20,000 such items, or 10,000 with descriptions of
// 1,600 Persian letters; a larger page is refused in words of its own.
inline constexpr std::size_t max_library_answer_size = std::size_t{32} << 20;
inline constexpr std::string_view library_too_large_text = "The library page from the server is too large to show";

// The largest page answer read: a page larger than this is none a reader
// asks for. The largest honest page is one at 300 % of A3 (297 × 420 mm),
// rendered at 96 pixels to the inch and so 288 at 300 %: 3,368 × 4,763
// pixels, 16.04 million. Lossless WebP of the worst content, noise in every
// channel, takes libwebp 1.2 3.0 bytes a pixel opaque and 3.99 with alpha:
// 64.2 MB at most, 61.2 MiB; real pages of text are a few MiB at 300 %
// (the demo server's lossy pages about 1 MiB).
inline constexpr std::size_t max_page_answer_size = std::size_t{64} << 20;

// GET /api/auth/me
std::expected<SessionUser, ApiError> get_me(const ApiClient& client, const SendOptions& options = {});

// POST /api/auth/login with {"client":"desktop","email":...,"password":...}
std::expected<LoginResponse, ApiError> post_login(const ApiClient& client, std::string_view email,
                                                  std::string_view password, const SendOptions& options = {});

// POST /api/auth/logout without a body; the answer's body is not read.
std::expected<void, ApiError> post_logout(const ApiClient& client, const SendOptions& options = {});

// GET /api/library?page=N, read up to max_library_answer_size
std::expected<LibraryPage, ApiError> get_library(const ApiClient& client, std::uint32_t page,
                                                 const SendOptions& options = {});

// GET /api/devices?page=N&limit=100
std::expected<DevicePage, ApiError> list_devices(const ApiClient& client, std::uint32_t page,
                                                 const SendOptions& options = {});

inline constexpr std::uint32_t device_list_limit = 100;

// POST /api/devices/register with {"name":...,"platform":"linux","publicKey":...}
std::expected<DeviceInfo, ApiError> register_device(const ApiClient& client, std::string_view name,
                                                    std::string_view public_key_pem, const SendOptions& options = {});

// POST /api/pdf/{pdf_id}/open with {"deviceId":...}
std::expected<OpenResponse, ApiError> open_document(const ApiClient& client, const ids::DocumentId& pdf_id,
                                                    const ids::DeviceId& device_id, const SendOptions& options = {});

// GET /api/pdf/{document_id}/pages/{page}?deviceId=&sessionId=&scale=&focus=
// The answer is the page itself, read up to max_page_answer_size; the caller
// checks `complete` (and `over_limit`) before using the bytes.
std::expected<Answer, ApiError> fetch_page(const ApiClient& client, const ids::DocumentId& document_id,
                                           std::uint32_t page, const ids::DeviceId& device_id,
                                           const ids::SessionId& session_id, float scale, bool focus,
                                           const SendOptions& options = {});

// POST /api/pdf/{document_id}/seek with {"deviceId":...,"page":...,"sessionId":...};
// the answer's body is not read.
std::expected<void, ApiError> seek_page(const ApiClient& client, const ids::DocumentId& document_id,
                                        const ids::DeviceId& device_id, std::uint32_t page,
                                        const ids::SessionId& session_id, const SendOptions& options = {});

} // namespace inkwarden::client
