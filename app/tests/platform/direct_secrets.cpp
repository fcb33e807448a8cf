/*
 * Gives tests a second way into the Secret Service, by libsecret for the entries and by plain
 * D-Bus calls for locking and for watching who owns the service name. Each entry helper builds the
 * same service and username attributes, opens its own proxy and makes one blocking call. Failures
 * are reported as gtest failures at the point where they happen, so the helpers have to be called
 * from within a running test.
 */
#include "direct_secrets.hpp"

#include "platform/keyring.hpp"
#include "platform/owned.hpp"
#include "platform/secret_value.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <gtest/gtest.h>

namespace inkwarden::keyring::testing {
namespace {

// DONT_MATCH_NAME leaves the schema name out of searches, so items stored under another schema are
// found by their two attributes. The zeroed rest of the attribute array marks the end of the list.
const SecretSchema& other_schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.example.KeyringTest";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return schema;
}

glib::GHashTablePtr attributes_for(const std::string& name) {
    // The table frees its keys and values with g_free, so both must be heap copies, the constant
    // keys included.
    glib::GHashTablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup("service"), g_strndup(service_name.data(), service_name.size()));
    g_hash_table_insert(table.get(), g_strdup("username"), g_strdup(name.c_str()));
    return table;
}

// A proxy of its own for every call: libsecret's shared one would keep a
// transfer session that a restarted keyring no longer knows.
glib::Object<SecretService> open_service() {
    glib::GErrorPtr error;
    auto service = glib::Object<SecretService>::adopt(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, glib::out(error)));
    // An empty result has already been recorded as a failure, so the callers simply return.
    EXPECT_TRUE(service) << error->message;
    return service;
}

} // namespace

std::optional<std::vector<std::uint8_t>> lookup_directly(std::string_view name) {
    auto attributes = attributes_for(std::string(name));
    auto service = open_service();
    if (!service) return std::nullopt;
    glib::GErrorPtr error;
    const SecretValuePtr value(
        secret_service_lookup_sync(service.get(), &other_schema(), attributes.get(), nullptr, glib::out(error)));
    EXPECT_EQ(error, nullptr) << error->message;
    // No value and no error means that nothing matched.
    if (!value) return std::nullopt;
    gsize length = 0;
    // The bytes belong to `value` and are copied out before it goes. The explicit length keeps
    // zero bytes inside a secret.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

std::size_t count_directly(std::string_view name) {
    auto attributes = attributes_for(std::string(name));
    auto service = open_service();
    if (!service) return 0;
    glib::GErrorPtr error;
    // Without SECRET_SEARCH_ALL the search would return one item at most and duplicates would go
    // unseen. No match gives an empty list, whose length is 0.
    glib::GObjectListPtr items(secret_service_search_sync(service.get(), &other_schema(), attributes.get(),
                                                          SECRET_SEARCH_ALL, nullptr, glib::out(error)));
    EXPECT_EQ(error, nullptr) << error->message;
    return g_list_length(items.get());
}

void store_directly(std::string_view name, const std::vector<std::uint8_t>& bytes, const char* content_type) {
    auto attributes = attributes_for(std::string(name));
    auto service = open_service();
    if (!service) return;
    // Passing the length, not -1, keeps libsecret from stopping at the first zero byte.
    const SecretValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(bytes.data()),
                                                static_cast<gssize>(bytes.size()), content_type));
    glib::GErrorPtr error;
    // The null collection stands for the default one.
    EXPECT_TRUE(secret_service_store_sync(service.get(), &other_schema(), attributes.get(), nullptr,
                                          "planted by a test", value.get(), nullptr, glib::out(error)));
    EXPECT_EQ(error, nullptr) << error->message;
}

void clear_directly(std::string_view name) {
    auto attributes = attributes_for(std::string(name));
    auto service = open_service();
    if (!service) return;
    glib::GErrorPtr error;
    // The result is not checked because false without an error only means that there was nothing
    // to remove; clearing a missing entry is fine.
    secret_service_clear_sync(service.get(), &other_schema(), attributes.get(), nullptr, glib::out(error));
    EXPECT_EQ(error, nullptr) << error->message;
}

// A failed ASSERT leaves only this function, and the calling test carries on unless it checks for
// fatal failures.
void lock_login_collection() {
    glib::GErrorPtr error;
    const auto bus =
        glib::Object<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, glib::out(error)));
    ASSERT_TRUE(bus) << error->message;
    const glib::GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
        g_variant_new_parsed("([objectpath '/org/freedesktop/secrets/collection/login'],)"), G_VARIANT_TYPE("(aoo)"),
        G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, glib::out(error)));
    ASSERT_NE(reply, nullptr) << error->message;
    // The reply holds the paths that were locked and a prompt path. One path was asked for, so
    // exactly one must come back; a keyring that wants a prompt first would leave it out.
    const glib::GVariantPtr locked(g_variant_get_child_value(reply.get(), 0));
    ASSERT_EQ(g_variant_n_children(locked.get()), 1u) << "the login collection was not locked";
}

namespace {

// Asks the bus itself, which does not start the service the way a call to the service could. When
// nobody owns the name the bus answers with an error, which becomes an empty string here.
std::string secrets_owner() {
    const auto bus = glib::Object<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    const glib::GVariantPtr reply(
        g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetNameOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    if (!reply) return {};
    const gchar* owner = nullptr;
    g_variant_get(reply.get(), "(&s)", &owner);
    // `owner` points into the reply; the returned string copies it before the reply is freed.
    return owner;
}

} // namespace

void restart_keyring_unlocked() {
    // Must be read before the new daemon starts, or there would be nothing to compare with.
    const std::string before = secrets_owner();
    // The same daemon and password as run_with_keyring.sh.
    const gchar* argv[] = {"sh", "-c",
                           "printf %s test-password | gnome-keyring-daemon --replace --unlock "
                           "--components=secrets --daemonize >/dev/null",
                           nullptr};
    gint status = 0;
    glib::GErrorPtr error;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             nullptr, nullptr, &status, glib::out(error)))
        << error->message;
    // The wrapper's timeout bounds the wait.
    std::string after = secrets_owner();
    // The bus does not reuse unique names, so a different one proves that a new process has taken
    // over. Empty covers the gap after the old daemon lets go.
    while (after.empty() || after == before) {
        g_usleep(20'000);
        after = secrets_owner();
    }
}

} // namespace inkwarden::keyring::testing
