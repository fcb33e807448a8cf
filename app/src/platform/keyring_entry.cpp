#include "platform/keyring_entry.hpp"

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "platform/failure_text.hpp"
#include "platform/keyring.hpp"
#include "platform/secret_value.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inkwarden::keyring {
namespace {

SecretSchema make_entry_schema() {
    SecretSchema schema{};
    schema.name = "com.inkwarden.desktop.Entry";
    // libsecret records the schema name on every item it stores; without
    // this flag it would also search by it, and entries written by anything
    // but this schema would not be found.
    schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

using AttributesPtr = glib::GHashTablePtr;

// The attributes point into `entry` and the service name (a string literal,
// so NUL-terminated); they live no longer than one call.
AttributesPtr attributes_of(const KeyringEntry& entry) {
    AttributesPtr attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"), const_cast<char*>(service_name.data()));
    g_hash_table_insert(attributes.get(), const_cast<char*>("username"), const_cast<char*>(entry.name.c_str()));
    return attributes;
}

std::string failure_of(const GError* error, std::string_view fallback) {
    return error ? describe(*error) : platform_failure(fallback);
}

std::string locked_failure() { return no_access("the secret's collection is locked"); }

std::vector<std::string> strings_of(gchar** strings) {
    std::vector<std::string> out;
    for (gchar** at = strings; at && *at; ++at) out.emplace_back(*at);
    return out;
}

// The object paths of the entry's items, found by attributes alone. Items
// are addressed by path rather than as SecretItem proxies: a proxy costs a
// round trip of its own to load its properties.
struct Found {
    std::vector<std::string> unlocked;
    std::vector<std::string> locked;
};

std::expected<Found, std::string> find_items(KeyringEntry& entry) {
    const auto attributes = attributes_of(entry);
    glib::GErrorPtr error;
    glib::GStrvPtr unlocked;
    glib::GStrvPtr locked;
    const bool found =
        secret_service_search_for_dbus_paths_sync(entry.connection.service(), &entry_schema(), attributes.get(),
                                                  nullptr, glib::out(unlocked), glib::out(locked), glib::out(error));
    if (!found) return std::unexpected(failure_of(error.get(), "the search failed"));
    return Found{strings_of(unlocked.get()), strings_of(locked.get())};
}

// Asks the keyring to unlock the locked items: once per process (the first
// caller's turn), or whenever `ask` says so; gives back the paths that are
// unlocked afterwards.
std::expected<std::vector<std::string>, std::string> unlock(KeyringEntry& entry, const std::vector<std::string>& locked,
                                                            UnlockAsk ask) {
    if (locked.empty()) return std::vector<std::string>{};
    // The turn is used up either way, so that a later read does not prompt again.
    const bool first_turn = entry.connection.take_unlock_turn();
    if (!first_turn && ask != UnlockAsk::Always) return std::vector<std::string>{};
    std::vector<const gchar*> paths;
    for (const auto& path : locked) paths.push_back(path.c_str());
    paths.push_back(nullptr);
    glib::GErrorPtr error;
    glib::GStrvPtr unlocked;
    // May show the keyring's own prompt and waits for its answer; a
    // dismissed prompt unlocks nothing.
    secret_service_unlock_dbus_paths_sync(entry.connection.service(), paths.data(), nullptr, glib::out(unlocked),
                                          glib::out(error));
    if (error) return std::unexpected(describe(*error));
    return strings_of(unlocked.get());
}

std::expected<void, std::string> write(KeyringEntry& entry, SecretValuePtr value) {
    const auto attributes = attributes_of(entry);
    const std::string label = std::string(service_name) + " " + entry.name;
    glib::GErrorPtr error;
    // A null collection is the user's default collection. An item with the
    // same attributes there is replaced.
    const bool stored = secret_service_store_sync(entry.connection.service(), &entry_schema(), attributes.get(),
                                                  nullptr, label.c_str(), value.get(), nullptr, glib::out(error));
    if (!stored) return std::unexpected(failure_of(error.get(), "the secret was not stored"));
    return {};
}

} // namespace

const SecretSchema& entry_schema() {
    static const SecretSchema schema = make_entry_schema();
    return schema;
}

std::expected<KeyringEntry, std::string> keyring_entry(std::string_view name) {
    return KeyringEntry{std::string(name), TRY(lease_connection())};
}

std::expected<std::string, std::string> read_text(KeyringEntry& entry) {
    const Found found = TRY(find_items(entry));
    std::string path;
    if (!found.unlocked.empty()) {
        path = found.unlocked.front();
    } else if (!found.locked.empty()) {
        const auto unlocked = TRY(unlock(entry, found.locked, UnlockAsk::FirstTimeOnly));
        if (unlocked.empty()) return std::unexpected(locked_failure());
        path = unlocked.front();
    } else {
        return std::unexpected(std::string(no_entry_text));
    }

    glib::GErrorPtr error;
    const SecretValuePtr value(secret_service_get_secret_for_dbus_path_sync(entry.connection.service(), path.c_str(),
                                                                            nullptr, glib::out(error)));
    if (!value) return std::unexpected(failure_of(error.get(), "the secret was not loaded"));

    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (!text::is_valid(std::string_view(bytes, length))) return std::unexpected(std::string(not_utf8_text));
    return std::string(bytes, length);
}

std::expected<void, std::string> write_text(KeyringEntry& entry, std::string_view text) {
    return write(entry, make_secret_value(text, "text/plain"));
}

std::expected<void, std::string> write_bytes(KeyringEntry& entry, std::span<const std::uint8_t> bytes) {
    const std::span<const char> chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return write(entry, make_secret_value(chars, "application/octet-stream"));
}

std::expected<bool, std::string> has_entry(KeyringEntry& entry) {
    const Found found = TRY(find_items(entry));
    return !found.unlocked.empty() || !found.locked.empty();
}

std::expected<void, std::string> delete_entry(KeyringEntry& entry, UnlockAsk ask) {
    Found found = TRY(find_items(entry));
    if (found.unlocked.empty() && found.locked.empty()) return std::unexpected(std::string(no_entry_text));

    auto unlocked = unlock(entry, found.locked, ask);
    std::vector<std::string> deletable = std::move(found.unlocked);
    if (unlocked) deletable.insert(deletable.end(), unlocked->begin(), unlocked->end());
    for (const auto& path : deletable) {
        glib::GErrorPtr error;
        const bool deleted = secret_service_delete_item_dbus_path_sync(entry.connection.service(), path.c_str(),
                                                                       nullptr, glib::out(error));
        if (!deleted) return std::unexpected(failure_of(error.get(), "the secret was not deleted"));
    }
    if (!unlocked) return std::unexpected(std::move(unlocked.error()));
    if (unlocked->size() < found.locked.size()) return std::unexpected(locked_failure());
    return {};
}

} // namespace inkwarden::keyring
