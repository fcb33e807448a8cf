// A web process that ends (a crash, the memory limit, its replacement for a
// screen reader that came after it) leaves the view blank.
// The interface is loaded again and starts afresh, and the document it was
// reading is closed in the core too, its pages wiped.
#include "commands/bodies.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

namespace inkwarden::shell {

namespace {

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    Shell& s = shell();
    if (view != s.view || closing()) return;
    if (s.commands) {
        // The state lock is never waited for on the main thread.
        run_on_worker([&context = *s.commands] { commands::close_session(context); });
    }
    webkit_web_view_load_uri(view, kPageUri);
}

} // namespace

void recover_from_web_process_end(Shell& shell) {
    g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
}

} // namespace inkwarden::shell
