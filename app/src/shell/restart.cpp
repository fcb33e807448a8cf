#include "desktop/identity.hpp"
#include "glib/owned.hpp"
#include "shell/shell.hpp"

#include <cstdlib>

namespace inkwarden::shell {

using glib::GCharPtr;
using glib::GErrorPtr;
using glib::GObjectPtr;

// Starts the same executable with the same arguments and ends this process.
// The single-instance name is given up first, so the new process becomes
// the running instance instead of handing over to this one.
void restart(Shell& shell) {
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(shell.application))) {
        GVariant* result = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "ReleaseName",
                                                       g_variant_new("(s)", desktop::kIdentifier), nullptr,
                                                       G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (result) g_variant_unref(result);
    }
    std::vector<char*> argv;
    std::string executable = "/proc/self/exe";
    argv.push_back(executable.data());
    for (std::size_t i = 1; i < shell.arguments.size(); ++i) argv.push_back(shell.arguments[i].data());
    argv.push_back(nullptr);
    g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
    std::exit(0);
}

} // namespace inkwarden::shell
