// The desktop shell: the one window, its web view and what the commands
// borrow from them. Lives for the whole process.
#pragma once

#include "base/wipe.hpp"
#include "commands/app_state.hpp"
#include "commands/dispatcher.hpp"
#include "platform/owned.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace inkwarden::shell {

// The page's own origin and address; commands are accepted only from it.
inline constexpr const char* asset_scheme = "app";
inline constexpr const char* ipc_scheme = "ipc";
inline constexpr const char* page_origin = "app://localhost";
inline constexpr const char* page_uri = "app://localhost/index.html";

struct Shell {
    GtkApplication* application = nullptr;
    GtkWindow* window = nullptr; // the window labelled "main"; null once it is gone
    WebKitWebContext* web_context = nullptr;
    WebKitWebView* view = nullptr; // null once the window is gone
    bool automation = false;
    bool restart_requested = false;
    std::vector<std::string> arguments; // the command line, program path first
    std::unique_ptr<AppState> state;
    std::unique_ptr<commands::Context> commands;
};

Shell& shell();

// Whether a request or message comes from the application's own page in its
// own view.
bool is_own_page(WebKitWebView* view);

// window.cpp
void create_window(Shell& shell);
void bring_to_front(Shell& shell);

// view_policy.cpp: what the page may not do (navigate away, open windows,
// ask permissions, show the engine's own menus, download).
void restrict_view(WebKitWebView* view);
void refuse_downloads(WebKitWebContext* context);
// Trims the engine's context menu to what the program offers: nothing over
// pages and images, Cut, Copy, Paste and Select All over a text box. Returns
// whether anything is left to show.
bool trim_context_menu(WebKitContextMenu* menu, bool editable);

// sandbox.cpp: turns on the web process's sandbox where this system can
// make its namespaces, and says on standard error when it cannot. The
// check runs bubblewrap once, which takes several milliseconds: it begins
// ahead, while the toolkit starts, and the web context waits for its answer.
void begin_sandbox_check();
void enable_sandbox(WebKitWebContext* context);

// late_listeners.cpp: with the sandbox on, a web process that started before
// a screen reader is replaced once the reader registers its events, since the
// sandbox keeps the registry's news of them from it.
void follow_late_listeners(Shell& shell);

// web_process.cpp: a web process that ended is replaced by a fresh interface.
void recover_from_web_process_end(Shell& shell);

// schemes.cpp
void register_schemes(Shell& shell);
// Page bytes as the web view takes them, without a copy; wiped when the
// engine lets go of them.
glib::GBytesPtr page_bytes(wipe::Bytes bytes);

// ipc.cpp
void register_message_handler(Shell& shell, WebKitUserContentManager* manager);

// events.cpp
void emit_event(Shell& shell, const std::string& event, const std::string& payload_json);

// lifecycle.cpp
// Stops new work, abandons requests and starts closing the open document.
// Called on the main thread when the window goes or a restart is asked.
void begin_shutdown(Shell& shell);
// How long the end may wait for work off the main thread. Requests are
// abandoned at once, so only a task stuck outside them (a keyring call) can
// take this long; the process then ends without waiting for it.
inline constexpr std::chrono::milliseconds shutdown_budget{500};
// After the main loop: waits, at most `budget` from the beginning of the
// end, for the work off the main thread and the document's closing. False
// when something still runs.
bool finish_shutdown(Shell& shell, std::chrono::milliseconds budget = shutdown_budget);
// Ends the main loop; the program starts again once this process is done.
void request_restart(Shell& shell);
void restart_if_requested(Shell& shell);

} // namespace inkwarden::shell
