#include "platform/connection.hpp"

#include "platform/failure_text.hpp"

#include <gio/gio.h>

#include <utility>

namespace inkwarden::keyring {
namespace {

constexpr const char* secrets_bus_name = "org.freedesktop.secrets";

struct Connection {
    std::mutex mutex;
    ServicePtr service;
    std::string owner; // the unique bus name the proxy was made for
    bool unlock_asked = false;
};

// Lives until the process ends; never destroyed, so that no proxy is torn
// down while another static's destructor might still use it.
Connection& connection() {
    static auto* instance = new Connection();
    return *instance;
}

// The unique name now owning the Secret Service's bus name, or "" when
// nobody does (a provider may still be started by activation).
std::string current_owner(GDBusConnection* bus) {
    glib::GErrorPtr ignored;
    const glib::GVariantPtr reply(
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetNameOwner", g_variant_new("(s)", secrets_bus_name), G_VARIANT_TYPE("(s)"),
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, glib::out(ignored)));
    if (!reply) return {};
    const gchar* name = nullptr;
    g_variant_get(reply.get(), "(&s)", &name);
    return name ? name : "";
}

std::string bus_failure(GError* error) {
    if (error == nullptr || error->message == nullptr) return no_access("the session bus cannot be reached");
    g_dbus_error_strip_remote_error(error);
    return no_access(error->message);
}

} // namespace

void open_connection() {
    auto lease = lease_connection();
    // And its transfer session, a key exchange that the first secret read
    // would otherwise make on its way.
    if (lease) (void)secret_service_ensure_session_sync(lease->service(), nullptr, nullptr);
}

bool Lease::take_unlock_turn() { return !std::exchange(*unlock_asked_, true); }

std::expected<Lease, std::string> lease_connection() {
    Connection& shared = connection();
    std::unique_lock hold(shared.mutex);

    glib::GErrorPtr error;
    // GIO's shared session connection, the one libsecret's proxies use.
    const auto bus =
        glib::Object<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, glib::out(error)));
    if (!bus) return std::unexpected(bus_failure(error.get()));

    std::string owner = current_owner(bus.get());
    if (!shared.service || owner.empty() || owner != shared.owner) {
        // A private proxy (secret_service_get would share libsecret's global
        // one) without a session yet: opening the session is the first call
        // that needs a provider, and its failure belongs to the operation.
        auto service = ServicePtr::adopt(
            secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, nullptr, glib::out(error)));
        if (!service) {
            shared.service = {};
            return std::unexpected(bus_failure(error.get()));
        }
        shared.service = std::move(service);
        shared.owner = std::move(owner);
    }
    return Lease(std::move(hold), shared.service.get(), shared.unlock_asked);
}

} // namespace inkwarden::keyring
