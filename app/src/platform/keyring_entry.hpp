// One keyring entry, (service "com.inkwarden.desktop", entry name), and the
// operations on it. Failures are the keyring's own descriptions
// (failure_text.hpp).
#pragma once

#include "platform/connection.hpp"

#include <libsecret/secret.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace inkwarden::keyring {

// An open entry: its name and the process's Secret Service connection, held
// for this entry alone until it is dropped. Open one entry at a time.
struct KeyringEntry {
    std::string name;
    Lease connection;
};

// The schema of every entry: attributes "service" and "username" (the entry
// name). Searches match exactly that pair and nothing else, so an entry is
// found again by it whatever wrote it.
const SecretSchema& entry_schema();

// Opens the entry. This connects to the session bus when the process has
// no connection to the keyring yet (starting a provider by activation when
// the bus can); it fails only when the bus itself cannot be reached, which
// is always an access failure. Whether a provider answers is found out by
// the operations below.
std::expected<KeyringEntry, std::string> keyring_entry(std::string_view name);

// The entry's secret as UTF-8 text. A locked secret is unlocked only by the
// first operation of the process that meets one (the keyring may prompt);
// after that, locked counts as unreachable.
std::expected<std::string, std::string> read_text(KeyringEntry& entry);

// Writes the secret, replacing the entry's earlier secret: text is stored
// with content type "text/plain", bytes with "application/octet-stream".
std::expected<void, std::string> write_text(KeyringEntry& entry, std::string_view text);
std::expected<void, std::string> write_bytes(KeyringEntry& entry, std::span<const std::uint8_t> bytes);

// Whether an operation that meets a locked secret may ask the keyring to
// unlock it: only on the process's first such meeting, or every time (for
// what the user asked for in person, such as signing out).
enum class UnlockAsk { FirstTimeOnly, Always };

// Whether any secret, locked or not, is stored under the entry.
std::expected<bool, std::string> has_entry(KeyringEntry& entry);

// Deletes every secret stored under the entry. Secrets that stay locked fail
// the deletion with an access failure, after the unlocked ones are gone.
std::expected<void, std::string> delete_entry(KeyringEntry& entry, UnlockAsk ask = UnlockAsk::FirstTimeOnly);

} // namespace inkwarden::keyring
