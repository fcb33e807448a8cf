// The sign-in token and the device key in the user's system keyring
// (freedesktop Secret Service). Every call is a synchronous D-Bus exchange on
// the calling thread over the process's one connection to the keyring
// (connection.hpp); no secret is cached between calls and nothing is logged.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace inkwarden::keyring {

// Every entry belongs to this service and is told apart by its entry name.
inline constexpr std::string_view service_name = "com.inkwarden.desktop";
inline constexpr std::string_view token_entry = "token";
inline constexpr std::string_view device_key_entry = "device-key";

// The stored bearer token, or nothing: nothing stored, keyring unreachable or
// locked, or a secret that is not UTF-8 all count as signed out.
std::optional<std::string> load_token();

// Stores the token as a text secret, replacing any earlier one. Fails with
// the keyring's own description when the keyring cannot be opened at all, and
// with keychain_error() of it when the write fails.
std::expected<void, std::string> store_token(std::string_view token);

// Deletes the stored token; every failure, a missing entry included, is
// ignored.
void clear_token();

// Deletes the stored token for a sign-out the user asked for: a locked
// token makes the keyring ask to unlock it even when this process has asked
// before. Fails, with the keyring's description, only when a token is known
// to stay stored (it stays locked, or the keyring refuses to delete it).
// Nothing stored, and a keyring that cannot be reached (where nothing can be
// stored), count as removed.
std::expected<void, std::string> remove_token();

// Stores the device's private key (PKCS#8 DER) as a secret of raw bytes,
// replacing any earlier one. Fails like store_token.
std::expected<void, std::string> store_device_key(std::span<const std::uint8_t> key);

// The sign-in failure text around a keyring's description of a failure.
std::string keychain_error(std::string_view description);

} // namespace inkwarden::keyring
