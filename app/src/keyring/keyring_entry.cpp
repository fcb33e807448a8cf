#include "keyring/keyring_entry.hpp"

#include "keyring/failure_text.hpp"
#include "keyring/keyring.hpp"
#include "keyring/secret_value.hpp"

#include <string>
#include <utility>

namespace inkwarden::keyring {
namespace {

SecretSchema make_entry_schema()
{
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
using ItemListPtr = glib::GObjectListPtr;

// The attributes point into `entry` and the service name (a string literal,
// so NUL-terminated); they live no longer than one call.
AttributesPtr attributes_of(const KeyringEntry& entry)
{
    AttributesPtr attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"),
                        const_cast<char*>(service_name.data()));
    g_hash_table_insert(attributes.get(), const_cast<char*>("username"),
                        const_cast<char*>(entry.name.c_str()));
    return attributes;
}

std::string failure_of(const GError* error, std::string_view fallback)
{
    return error ? describe(*error) : platform_failure(fallback);
}

// UTF-8 as the standard defines it, where U+0000 is a character; GLib's
// validator stops at a zero byte, so the text is checked piece by piece.
bool is_utf8(const char* text, std::size_t length)
{
    const char* end = text + length;
    while (text < end) {
        const gchar* stop = nullptr;
        if (g_utf8_validate_len(text, static_cast<gsize>(end - text), &stop))
            return true;
        if (*stop != '\0')
            return false;
        text = stop + 1;
    }
    return true;
}

std::expected<void, std::string> write(const KeyringEntry& entry, SecretValuePtr value)
{
    const auto attributes = attributes_of(entry);
    const std::string label = std::string(service_name) + " " + entry.name;
    g_autoptr(GError) error = nullptr;
    // A null collection is the user's default collection. An item with the
    // same attributes there is replaced.
    if (!secret_service_store_sync(entry.service.get(), &entry_schema(), attributes.get(),
                                   nullptr, label.c_str(), value.get(), nullptr, &error))
        return std::unexpected(failure_of(error, "the secret was not stored"));
    return {};
}

} // namespace

const SecretSchema& entry_schema()
{
    static const SecretSchema schema = make_entry_schema();
    return schema;
}

std::expected<KeyringEntry, std::string> keyring_entry(std::string_view name)
{
    g_autoptr(GError) error = nullptr;
    // A new proxy every time (secret_service_get would share a cached one),
    // and no session yet: opening the transfer session is the first call
    // that needs a provider, and it belongs to the operation.
    ServicePtr service(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE,
                                                nullptr, &error));
    if (!service) {
        if (error == nullptr || error->message == nullptr)
            return std::unexpected(no_access("the session bus cannot be reached"));
        g_dbus_error_strip_remote_error(error);
        return std::unexpected(no_access(error->message));
    }
    return KeyringEntry{std::string(name), std::move(service)};
}

std::expected<std::string, std::string> read_text(const KeyringEntry& entry)
{
    const auto attributes = attributes_of(entry);
    g_autoptr(GError) error = nullptr;
    // Unlocking may show the keyring's own prompt and waits for its answer.
    ItemListPtr items(secret_service_search_sync(
        entry.service.get(), &entry_schema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error));
    if (error)
        return std::unexpected(describe(*error));
    if (!items)
        return std::unexpected(std::string(no_entry_text));

    auto* item = static_cast<SecretItem*>(items->data);
    if (secret_item_get_locked(item))
        return std::unexpected(no_access("the secret's collection is locked"));
    SecretValuePtr value(secret_item_get_secret(item));
    if (!value)
        return std::unexpected(platform_failure("the secret was not loaded"));

    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (!is_utf8(bytes, length))
        return std::unexpected(std::string(not_utf8_text));
    return std::string(bytes, length);
}

std::expected<void, std::string> write_text(const KeyringEntry& entry, std::string_view text)
{
    return write(entry, make_secret_value(text, "text/plain"));
}

std::expected<void, std::string> write_bytes(const KeyringEntry& entry,
                                             std::span<const std::uint8_t> bytes)
{
    const std::span<const char> chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return write(entry, make_secret_value(chars, "application/octet-stream"));
}

std::expected<void, std::string> delete_entry(const KeyringEntry& entry)
{
    const auto attributes = attributes_of(entry);
    g_autoptr(GError) error = nullptr;
    ItemListPtr items(secret_service_search_sync(
        entry.service.get(), &entry_schema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), nullptr, &error));
    if (error)
        return std::unexpected(describe(*error));
    if (!items)
        return std::unexpected(std::string(no_entry_text));
    // A locked item refuses deletion with SECRET_ERROR_IS_LOCKED.
    for (GList* node = items.get(); node; node = node->next) {
        if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, &error))
            return std::unexpected(failure_of(error, "the secret was not deleted"));
    }
    return {};
}

} // namespace inkwarden::keyring
