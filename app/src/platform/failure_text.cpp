/*
 * Turns keyring errors into text with one of two prefixes, depending on whether the keyring was
 * out of reach or failed otherwise. describe cleans the message, asks is_access_failure for the
 * class and lets no_access or platform_failure add the prefix.
 */
#include "platform/failure_text.hpp"

#include "platform/owned.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

namespace inkwarden::keyring {

std::string no_access(std::string_view detail) { return std::string(no_access_prefix).append(detail); }

std::string platform_failure(std::string_view detail) { return std::string(platform_failure_prefix).append(detail); }

bool is_access_failure(const GError& error) {
    // Error codes are numbered separately in each domain, so the domain has to be compared before
    // the code means anything.
    if (error.domain == SECRET_ERROR) return error.code == SECRET_ERROR_IS_LOCKED;
    if (error.domain == G_IO_ERROR) return error.code == G_IO_ERROR_CLOSED; // the bus connection went away
    if (error.domain != G_DBUS_ERROR) return false;
    switch (error.code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN: // no provider, none can be activated
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_ACCESS_DENIED:
    case G_DBUS_ERROR_AUTH_FAILED:
    // Activation found a provider but could not start it.
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
    case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY: return true;
    default: return false;
    }
}

std::string describe(const GError& error) {
    // Stripping rewrites the message in place, so it is done on a copy and the caller's error
    // stays intact. A SERVICE_UNKNOWN error reading "GDBus.Error:a.b: gone" becomes "Couldn't
    // access platform secure storage: gone".
    const glib::GErrorPtr copy(g_error_copy(&error));
    g_dbus_error_strip_remote_error(copy.get());
    const std::string_view message = copy->message ? copy->message : "";
    return is_access_failure(error) ? no_access(message) : platform_failure(message);
}

} // namespace inkwarden::keyring
