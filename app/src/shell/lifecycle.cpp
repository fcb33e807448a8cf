// The end of the process, whether the window closed or a restart was asked:
// no new work, requests in flight abandoned, the open document closed with
// its pages wiped, the token of an unfinished device enrolment deleted, and
// nothing touching the shell or the state afterwards.
#include "client/send.hpp"
#include "commands/bodies.hpp"
#include "commands/sign_in.hpp"
#include "platform/identity.hpp"
#include "platform/owned.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace inkwarden::shell {

using glib::GVariantPtr;

namespace {

struct SessionClosing {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool started = false;
    int pending = 0; // closing steps still running
    std::chrono::steady_clock::time_point began;
};

SessionClosing& session_closing() {
    // Never destroyed: its thread may outlive a process that ends early.
    static SessionClosing* const instance = new SessionClosing;
    return *instance;
}

void mark_step_done() {
    SessionClosing& c = session_closing();
    {
        std::lock_guard lock(c.mutex);
        --c.pending;
    }
    c.done_changed.notify_all();
}

// Gives up the single-instance name, so that the new process becomes the
// running instance instead of handing over to this one, and starts it.
void relaunch(Shell& shell) {
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(shell.application))) {
        const GVariantPtr result(g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
            g_variant_new("(s)", desktop::identifier), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
    }
    std::vector<char*> argv;
    std::string executable = "/proc/self/exe";
    argv.push_back(executable.data());
    for (std::size_t i = 1; i < shell.arguments.size(); ++i) argv.push_back(shell.arguments[i].data());
    argv.push_back(nullptr);
    g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

void begin_shutdown(Shell& shell) {
    SessionClosing& c = session_closing();
    {
        std::lock_guard lock(c.mutex);
        if (c.started) return;
        c.started = true;
        c.began = std::chrono::steady_clock::now();
        c.pending = shell.commands ? 2 : 0;
    }
    stop_taking_tasks();
    client::abandon_requests();
    if (!shell.commands) return;
    // The main thread never waits for the state lock or the keyring, so each
    // step runs on a thread of its own, and neither waits for the other. The
    // session closes in turn behind the commands that hold the lock now;
    // their requests end at once.
    std::thread([&context = *shell.commands] {
        commands::close_session(context);
        mark_step_done();
    }).detach();
    // A sign-in may be making its key pair or stuck in a keyring call, which
    // the end does not wait for: its token goes now.
    std::thread([&context = *shell.commands] {
        commands::end_enrolments(context);
        mark_step_done();
    }).detach();
}

bool finish_shutdown(Shell& shell, std::chrono::milliseconds budget) {
    begin_shutdown(shell);
    SessionClosing& c = session_closing();
    std::chrono::steady_clock::time_point deadline;
    {
        std::lock_guard lock(c.mutex);
        deadline = c.began + budget;
    }
    const bool tasks_done = wait_for_tasks(deadline);
    std::unique_lock lock(c.mutex);
    const bool steps_done = c.done_changed.wait_until(lock, deadline, [&c] { return c.pending == 0; });
    return tasks_done && steps_done;
}

void request_restart(Shell& shell) {
    shell.restart_requested = true;
    begin_shutdown(shell);
    g_application_quit(G_APPLICATION(shell.application));
}

void restart_if_requested(Shell& shell) {
    if (shell.restart_requested) relaunch(shell);
}

} // namespace inkwarden::shell
