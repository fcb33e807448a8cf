// The desktop shell: the one window, its web view and what the commands
// borrow from them. Lives for the whole process.
#pragma once

#include "commands/dispatcher.hpp"
#include "state/app_state.hpp"

#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace inkwarden::shell {

// The page's own origin and address; commands are accepted only from it.
inline constexpr const char* kAssetScheme = "app";
inline constexpr const char* kIpcScheme = "ipc";
inline constexpr const char* kPageOrigin = "app://localhost";
inline constexpr const char* kPageUri = "app://localhost/index.html";

struct Shell {
    GtkApplication* application = nullptr;
    GtkWindow* window = nullptr; // the window labelled "main"
    WebKitWebContext* web_context = nullptr;
    WebKitWebView* view = nullptr;
    bool automation = false;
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

// schemes.cpp
void register_schemes(Shell& shell);

// ipc.cpp
void register_message_handler(Shell& shell, WebKitUserContentManager* manager);

// events.cpp
void emit_event(Shell& shell, const std::string& event, const std::string& payload_json);

// restart.cpp
void restart(Shell& shell);

} // namespace inkwarden::shell
