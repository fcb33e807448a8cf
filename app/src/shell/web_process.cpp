// A web process that ends (a crash, the memory limit, its replacement for a
// screen reader that came after it) leaves the view blank.
// The interface is loaded again, and the document it was reading is closed in
// the core too, its pages wiped. After a crash it starts afresh, since what it
// was showing may be what ended it; a web process this program ended itself
// (for the screen reader) is replaced by the page's own address, whose
// fragment says where the reader was, and the interface opens it there.
#include "commands/bodies.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell.hpp"

#include <string>
#include <string_view>

namespace inkwarden::shell {

namespace {

// The page's own address with its fragment, when the view shows the page; the
// bare page otherwise.
std::string address_to_reload(WebKitWebView* view) {
    const std::string page = page_uri;
    const char* shown = webkit_web_view_get_uri(view);
    if (shown != nullptr && std::string_view(shown).starts_with(page + "#")) return shown;
    return page;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    Shell& s = shell();
    if (view != s.view || closing()) return;
    if (s.commands) {
        // The state lock is never waited for on the main thread.
        run_on_worker([&context = *s.commands] { commands::close_session(context); });
    }
    const std::string address =
        reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? address_to_reload(view) : std::string(page_uri);
    webkit_web_view_load_uri(view, address.c_str());
}

} // namespace

void recover_from_web_process_end(Shell& shell) {
    g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
}

} // namespace inkwarden::shell
