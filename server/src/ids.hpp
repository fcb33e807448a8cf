#pragma once
// Identifiers and secrets the server hands out: UUIDs, bearer tokens.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace devserver {

// Base64url without padding (RFC 4648, section 5).
std::string base64url(std::span<const unsigned char> bytes);

// 32 bytes from OpenSSL's generator as 43 Base64url characters; nothing when
// the generator fails.
std::optional<std::string> random_token();

// A version 4 UUID in lower-case hyphenated form; nothing when the generator fails.
std::optional<std::string> random_uuid();

// A stable UUID derived from a name (SHA-256, version bits set to 5), so that
// documents and users keep their ids across restarts.
std::string name_uuid(std::string_view name);

// The lower-case form of a 36-character hyphenated UUID in either case, or
// nothing for any other text.
std::optional<std::string> canonical_uuid(std::string_view text);

// Exactly 43 characters of the Base64url alphabet: the shape of sign-in state
// values and tokens.
bool is_base64url_43(std::string_view text);

} // namespace devserver
