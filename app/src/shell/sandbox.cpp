// The web process decodes what the server sends, so it runs in WebKit's
// bubblewrap sandbox: its own user, PID, network, IPC and mount namespaces,
// and a filtered D-Bus. Some systems forbid unprivileged namespaces; there
// the program still starts, without the sandbox, and says so.
#include "shell/shell.hpp"

#include <future>
#include <iostream>

namespace inkwarden::shell {

namespace {

// Where WebKitGTK looks for them on Debian (packages bubblewrap and
// xdg-dbus-proxy).
constexpr const char* bubblewrap_path = "/usr/bin/bwrap";
constexpr const char* dbus_proxy_path = "/usr/bin/xdg-dbus-proxy";

// Whether bubblewrap can make every namespace the sandbox uses here.
bool namespaces_available() {
    if (!g_file_test(bubblewrap_path, G_FILE_TEST_IS_EXECUTABLE) || !g_file_test(dbus_proxy_path, G_FILE_TEST_IS_EXECUTABLE)) {
        return false;
    }
    const char* argv[] = {bubblewrap_path, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/",
                          "/bin/true", nullptr};
    int wait_status = 0;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                      nullptr, nullptr, nullptr, &wait_status, nullptr)) {
        return false;
    }
    return g_spawn_check_wait_status(wait_status, nullptr);
}

// Started once, at the earliest; read once, when the window is made.
std::future<bool>& namespaces_check() {
    static std::future<bool> check;
    return check;
}

} // namespace

void begin_sandbox_check() {
    std::future<bool>& check = namespaces_check();
    if (!check.valid()) check = std::async(std::launch::async, namespaces_available);
}

void enable_sandbox(WebKitWebContext* context) {
    begin_sandbox_check(); // when nothing started it earlier
    if (namespaces_check().get()) {
        webkit_web_context_set_sandbox_enabled(context, TRUE);
        return;
    }
    std::cerr << "Inkwarden: the web process runs without its sandbox: this system cannot create the "
                 "namespaces it needs (bubblewrap, xdg-dbus-proxy and unprivileged user namespaces)"
              << std::endl;
}

} // namespace inkwarden::shell
