// A screen reader started after the web process is not heard by it while the
// sandbox is on. The web process asks the accessibility registry which events
// assistive tools listen to once, when it starts, and sends only those; it
// learns of later listeners from the registry's EventListenerRegistered
// signal. The engine's D-Bus proxy of the accessibility bus lets that signal
// through with `--broadcast=org.a11y.atspi.Registry.EventListenerRegistered=@…`,
// which xdg-dbus-proxy reads as broadcasts from a bus name of that spelling,
// not from org.a11y.atspi.Registry, so it drops the registry's signal and the
// web process never sends the newcomer a focus or a name change.
//
// This process is outside the sandbox and hears the registry. When a listener
// arrives for an event that the running web process did not know of when it
// started, the web process is replaced (web_process.cpp loads the interface
// again), and the new one finds the listener in the registry. A replacement
// waits for the listener's burst of registrations to end, so that the new web
// process sees all of them; a tool that registers nothing new, such as a
// screen reader coming back, costs nothing.
#include "platform/owned.hpp"
#include "shell/listener_events.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace inkwarden::shell {

namespace {

constexpr const char* registry_name = "org.a11y.atspi.Registry";
constexpr const char* registry_path = "/org/a11y/atspi/registry";
constexpr const char* registry_interface = "org.a11y.atspi.Registry";
// Orca registers its thirty-odd events within a few milliseconds.
constexpr guint burst_end_ms = 1000;

struct Watch {
    glib::Object<GDBusConnection> bus;
    // What the registry listed when the running web process started.
    std::vector<ListenerEvent> known;
    // Arrived since then and not yet weighed against `known`.
    std::vector<ListenerEvent> arrived;
    guint burst_timer = 0;
};

Watch& watch() {
    static Watch instance;
    return instance;
}

void on_registered_events(GObject* source, GAsyncResult* result, gpointer) {
    glib::GErrorPtr error;
    const glib::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, glib::out(error)));
    std::vector<ListenerEvent> known;
    if (reply) {
        GVariantIter* listeners = nullptr;
        g_variant_get(reply.get(), "(a(ss))", &listeners);
        const char* event = nullptr;
        while (g_variant_iter_loop(listeners, "(&s&s)", nullptr, &event)) known.push_back(split_listener_event(event));
        g_variant_iter_free(listeners);
    }
    // Unanswered, the web process knew as little: any listener is news to it.
    watch().known = std::move(known);
}

// Asks what a web process starting now learns from the registry.
void take_registry_snapshot() {
    Watch& w = watch();
    if (!w.bus) return;
    w.known.clear();
    w.arrived.clear();
    g_dbus_connection_call(w.bus.get(), registry_name, registry_path, registry_interface, "GetRegisteredEvents",
                           nullptr, G_VARIANT_TYPE("(a(ss))"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
                           on_registered_events, nullptr);
}

void on_web_process_starting(WebKitWebContext*, gpointer) { take_registry_snapshot(); }

gboolean on_burst_end(gpointer) {
    Watch& w = watch();
    w.burst_timer = 0;
    bool news = false;
    for (const ListenerEvent& wanted : w.arrived) {
        bool known = false;
        for (const ListenerEvent& k : w.known) known = known || covers(k, wanted);
        news = news || !known;
    }
    w.arrived.clear();
    Shell& s = shell();
    if (news && s.view && !closing()) webkit_web_view_terminate_web_process(s.view);
    return G_SOURCE_REMOVE;
}

void on_listener_registered(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                            gpointer) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssas)"))) return;
    const char* event = nullptr;
    g_variant_get(parameters, "(&s&s@as)", nullptr, &event, nullptr);
    Watch& w = watch();
    w.arrived.push_back(split_listener_event(event));
    if (w.burst_timer) g_source_remove(w.burst_timer);
    w.burst_timer = g_timeout_add(burst_end_ms, on_burst_end, nullptr);
}

void on_bus_connected(GObject*, GAsyncResult* result, gpointer) {
    glib::GErrorPtr error;
    auto bus = glib::Object<GDBusConnection>::adopt(g_dbus_connection_new_for_address_finish(result, glib::out(error)));
    if (!bus) return; // no reader can reach the window either
    Watch& w = watch();
    w.bus = std::move(bus);
    g_dbus_connection_signal_subscribe(w.bus.get(), registry_name, registry_interface, "EventListenerRegistered",
                                       registry_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_listener_registered,
                                       nullptr, nullptr);
    // The web process may have started while this connected.
    take_registry_snapshot();
}

void on_bus_address(GObject* source, GAsyncResult* result, gpointer) {
    glib::GErrorPtr error;
    const glib::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, glib::out(error)));
    if (!reply) return; // the session has no accessibility bus
    const char* address = nullptr;
    g_variant_get(reply.get(), "(&s)", &address);
    g_dbus_connection_new_for_address(address,
                                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, nullptr, on_bus_connected, nullptr);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer) {
    glib::GErrorPtr error;
    const auto session = glib::Object<GDBusConnection>::adopt(g_bus_get_finish(result, glib::out(error)));
    if (!session) return;
    // Never starts the accessibility bus: a session without one has no reader to follow.
    g_dbus_connection_call(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                           G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, on_bus_address,
                           nullptr);
}

} // namespace

void follow_late_listeners(Shell& shell) {
    // Unsandboxed, the web process hears the registry itself; with the
    // toolkit's accessibility off, no reader sees the window at all.
    if (!webkit_web_context_get_sandbox_enabled(shell.web_context)) return;
    if (const char* off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0) return;
    g_signal_connect(shell.web_context, "initialize-web-extensions", G_CALLBACK(on_web_process_starting), nullptr);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, nullptr);
}

} // namespace inkwarden::shell
