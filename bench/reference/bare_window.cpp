// The yardstick for the program in the same engine: a bare GTK 3 + WebKitGTK
// 4.1 window of the program's size with an echo message handler (with reply),
// a custom scheme serving the files of one folder from memory, and one page
// from that folder. The page reports through the "report" handler; its JSON
// is printed on standard output and the window quits after a "done" report.
//   inkwarden-bench-bare [--sandbox] [--net BASE CA_FILE TOKEN] DIR [PAGE]   (PAGE defaults to index.html)
// --sandbox runs the web process in WebKit's bubblewrap sandbox, as the
// program does. --net makes bare://app/net a way to the document server through
// one reused libcurl handle: the protocol's floor (see net_floor.cpp).
#include "desktop/identity.hpp"
#include "net_floor.hpp"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::map<std::string, GBytes*> files; // name -> bytes, read once at start
GtkWidget* window = nullptr;
bool net = false;

void load_folder(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        files[entry.path().filename().string()] = g_bytes_new(bytes.data(), bytes.size());
    }
}

const char* type_of(const std::string& name) {
    if (name.ends_with(".html")) return "text/html";
    if (name.ends_with(".js")) return "text/javascript";
    if (name.ends_with(".css")) return "text/css";
    if (name.ends_with(".webp")) return "image/webp";
    return "application/octet-stream";
}

// bare://app/NAME answers the file NAME from memory.
void on_scheme(WebKitURISchemeRequest* request, gpointer) {
    std::string name = webkit_uri_scheme_request_get_path(request);
    if (name.starts_with("/")) name.erase(0, 1);
    if (net && name == "net") {
        inkwarden::bench::on_net_request(request, nullptr);
        return;
    }
    const auto found = files.find(name);
    if (found == files.end()) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_bytes(found->second);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(found->second)));
    webkit_uri_scheme_response_set_content_type(response, type_of(name));
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
}

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* json = jsc_value_to_json(webkit_javascript_result_get_js_value(result), 0);
    std::printf("%s\n", json ? json : "null");
    std::fflush(stdout);
    const bool done = json && std::strstr(json, "\"done\":true") != nullptr;
    g_free(json);
    if (done) gtk_widget_destroy(window);
}

} // namespace

int main(int argc, char** argv) {
    // The renderer the program chooses for itself, so both draw the same way.
    if (!std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    gtk_init(&argc, &argv);
    bool sandbox = false;
    int next = 1;
    for (; next < argc; ++next) {
        const std::string arg = argv[next];
        if (arg == "--sandbox") {
            sandbox = true;
        } else if (arg == "--net" && next + 3 < argc) {
            inkwarden::bench::net_floor_init(argv[next + 1], argv[next + 2], argv[next + 3]);
            net = true;
            next += 3;
        } else {
            break;
        }
    }
    if (next >= argc) {
        std::fprintf(stderr, "usage: %s [--sandbox] [--net BASE CA_FILE TOKEN] DIR [PAGE]\n", argv[0]);
        return 2;
    }
    load_folder(argv[next]);
    const std::string page = next + 1 < argc ? argv[next + 1] : "index.html";

    WebKitWebContext* context = webkit_web_context_get_default();
    if (sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_web_context_register_uri_scheme(context, "bare", on_scheme, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "report");
    g_signal_connect(content, "script-message-received::report", G_CALLBACK(on_report), nullptr);
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref(content);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), inkwarden::desktop::kWindowWidth,
                                inkwarden::desktop::kWindowHeight);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), ("bare://app/" + page).c_str());
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
