#include "secret_call_monitor.hpp"

#include "platform/owned.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace inkwarden::keyring::testing {
namespace {

// A ReadAlias call naming this alias marks a point in the process's own
// stream of calls: once the monitor has seen it, it has seen every call the
// process sent before it on the same connection.
constexpr const char* marker_alias = "inkwarden-test-marker";

} // namespace

SecretCallMonitor::SecretCallMonitor() {
    glib::GErrorPtr error;
    const glib::GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, glib::out(error)));
    if (!address) {
        ADD_FAILURE() << error->message;
        return;
    }
    // A connection of its own: a monitor may not send anything else.
    connection_ = glib::Object<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, glib::out(error)));
    if (!connection_) {
        ADD_FAILURE() << error->message;
        return;
    }
    filter_ = g_dbus_connection_add_filter(connection_.get(), &SecretCallMonitor::on_message, this, nullptr);

    const gchar* rules[] = {"type='method_call',interface='org.freedesktop.Secret.Collection',member='CreateItem'",
                            "type='method_call',interface='org.freedesktop.Secret.Service',member='Unlock'",
                            "type='method_call',interface='org.freedesktop.Secret.Service',member='ReadAlias',"
                            "arg0='inkwarden-test-marker'",
                            nullptr};
    const glib::GVariantPtr reply(g_dbus_connection_call_sync(
        connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
        "BecomeMonitor", g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        glib::out(error)));
    if (!reply) ADD_FAILURE() << error->message;
}

SecretCallMonitor::~SecretCallMonitor() {
    if (!connection_) return;
    g_dbus_connection_remove_filter(connection_.get(), filter_);
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

std::vector<std::string> SecretCallMonitor::content_types(std::string_view entry_name, std::size_t count) {
    std::vector<std::string> types;
    std::unique_lock lock(mutex_);
    // The monitored copy of a call can arrive after the call's own reply;
    // the wrapper script's timeout bounds the wait.
    seen_changed_.wait(lock, [&] {
        types.clear();
        for (const auto& seen : seen_)
            if (seen.member == "CreateItem" && seen.entry_name == entry_name && types.size() < count)
                types.push_back(seen.content_type);
        return types.size() == count;
    });
    return types;
}

std::size_t SecretCallMonitor::unlock_calls() {
    // The marker goes out on GIO's shared session connection, the one
    // libsecret sends the program's calls on, so it follows them in order.
    glib::GErrorPtr error;
    const auto bus =
        glib::Object<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, glib::out(error)));
    if (!bus) {
        ADD_FAILURE() << error->message;
        return 0;
    }
    const glib::GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
        g_variant_new("(s)", marker_alias), nullptr, G_DBUS_CALL_FLAGS_NONE, 10'000, nullptr, glib::out(error)));
    if (!reply) ADD_FAILURE() << error->message;

    std::unique_lock lock(mutex_);
    const std::size_t wanted = ++markers_sent_;
    seen_changed_.wait(lock, [&] {
        return static_cast<std::size_t>(std::ranges::count(seen_, std::string("ReadAlias"), &Seen::member)) >= wanted;
    });
    return static_cast<std::size_t>(std::ranges::count(seen_, std::string("Unlock"), &Seen::member));
}

// Runs on GDBus's worker thread. Monitored calls are dropped after reading,
// so that GDBus does not answer them itself; replies to this connection's
// own calls pass.
GDBusMessage* SecretCallMonitor::on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                            gpointer self) noexcept {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
    // A filter that drops a message gives back the reference GDBus lent it.
    const auto dropped = glib::Object<GDBusMessage>::adopt(message);
    try {
        static_cast<SecretCallMonitor*>(self)->record(dropped.get());
    } catch (...) {
        // Nothing may unwind into GDBus; a lost record makes the test wait and time out.
    }
    return nullptr;
}

void SecretCallMonitor::record(GDBusMessage* message) {
    const char* member = g_dbus_message_get_member(message);
    if (member == nullptr) return;
    Seen seen{member, {}, {}};
    if (seen.member == "CreateItem") {
        GVariant* body = g_dbus_message_get_body(message);
        if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(a{sv}(oayays)b)"))) return;
        const glib::GVariantPtr properties(g_variant_get_child_value(body, 0));
        const glib::GVariantPtr attributes(g_variant_lookup_value(
            properties.get(), "org.freedesktop.Secret.Item.Attributes", G_VARIANT_TYPE("a{ss}")));
        const gchar* username = nullptr;
        if (!attributes || !g_variant_lookup(attributes.get(), "username", "&s", &username)) return;
        const glib::GVariantPtr secret(g_variant_get_child_value(body, 1));
        const glib::GVariantPtr content_type(g_variant_get_child_value(secret.get(), 3));
        seen.entry_name = username;
        seen.content_type = g_variant_get_string(content_type.get(), nullptr);
    }
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(seen));
    seen_changed_.notify_all();
}

} // namespace inkwarden::keyring::testing
