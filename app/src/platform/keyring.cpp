#include "platform/keyring.hpp"

#include "base/try.hpp"
#include "platform/failure_text.hpp"
#include "platform/keyring_entry.hpp"

#include <utility>

namespace inkwarden::keyring {
namespace {

// Opening an entry fails only when the session bus cannot be reached; every
// failure of the provider itself (none running, a locked collection, a
// refused write) comes from the write, so a desktop without a Secret Service
// provider gets the keychain_error text.
template <typename Write>
std::expected<void, std::string> store(std::string_view name, Write&& write_secret) {
    KeyringEntry entry = TRY(keyring_entry(name));
    if (auto written = write_secret(entry); !written) return std::unexpected(keychain_error(written.error()));
    return {};
}

} // namespace

std::optional<std::string> load_token() {
    auto entry = keyring_entry(token_entry);
    if (!entry) return std::nullopt;
    auto text = read_text(*entry);
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::expected<void, std::string> store_token(std::string_view token) {
    return store(token_entry, [token](KeyringEntry& entry) { return write_text(entry, token); });
}

void clear_token() {
    if (auto entry = keyring_entry(token_entry)) (void)delete_entry(*entry);
}

std::expected<void, std::string> remove_token() {
    auto entry = keyring_entry(token_entry);
    if (!entry) return {};
    auto deleted = delete_entry(*entry, UnlockAsk::Always);
    if (deleted || deleted.error() == no_entry_text) return {};
    // Whether the failure left a token behind; a keyring that no longer
    // answers the search cannot be holding one for us now.
    auto remains = has_entry(*entry);
    if (!remains || !*remains) return {};
    return std::unexpected(std::move(deleted.error()));
}

std::expected<void, std::string> store_device_key(std::span<const std::uint8_t> key) {
    return store(device_key_entry, [key](KeyringEntry& entry) { return write_bytes(entry, key); });
}

std::string keychain_error(std::string_view description) {
    return std::string("Could not use the system keychain (")
        .append(description)
        .append(").")
        .append(
            " Inkwarden keeps your sign-in in the system keyring; install and start one "
            "(for example gnome-keyring or KWallet) and try again.");
}

} // namespace inkwarden::keyring
