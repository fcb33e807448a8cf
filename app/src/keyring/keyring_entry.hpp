// One keyring entry, (service "com.inkwarden.desktop", entry name), and the
// operations on it. Failures are the keyring's own descriptions
// (failure_text.hpp).
#pragma once

#include "glib/owned.hpp"

#include <libsecret/secret.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace inkwarden::keyring {

using ServicePtr = glib::GObjectPtr<SecretService>;

// An open entry: a Secret Service proxy of its own, made for one operation
// and dropped after it, and the entry's name.
struct KeyringEntry {
    std::string name;
    ServicePtr service;
};

// The schema of every entry: attributes "service" and "username" (the entry
// name). Searches match exactly that pair and nothing else, so an entry is
// found again by it whatever wrote it.
const SecretSchema& entry_schema();

// Opens the entry. This connects to the session bus and makes the service
// proxy (starting a provider by activation when the bus can); it fails only
// when the bus itself cannot be reached, which is always an access failure.
// Whether a provider answers is found out by the operations below.
std::expected<KeyringEntry, std::string> keyring_entry(std::string_view name);

// The entry's secret as UTF-8 text.
std::expected<std::string, std::string> read_text(const KeyringEntry& entry);

// Writes the secret, replacing the entry's earlier secret: text is stored
// with content type "text/plain", bytes with "application/octet-stream".
std::expected<void, std::string> write_text(const KeyringEntry& entry, std::string_view text);
std::expected<void, std::string> write_bytes(const KeyringEntry& entry,
                                             std::span<const std::uint8_t> bytes);

// Deletes every secret stored under the entry.
std::expected<void, std::string> delete_entry(const KeyringEntry& entry);

} // namespace inkwarden::keyring
